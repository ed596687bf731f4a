#pragma once
// Which coaches work with which team, read from the club's member documents, and what the coaches
// dialog writes when a switch changes. Pure: member documents come in as JSON with their uid.
//
// A member says which teams he coaches in one of two ways. The newer member documents hold
// `memberships` (one per team with its role); older ones a plain list `teamIds`, or nothing at
// all, which means "every team". The application reads `memberships` first, so a change written
// only to `teamIds` would be shown as saved and change nothing: assignments write both.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::club {

struct Member {
  std::string uid;
  Json doc;  // the member document's fields
};

struct Coach {
  std::string uid;
  std::string email;
  bool admin = false;  // shown marked as an administrator
};

// Whether the member is staff of the club: top-level role "coach" or "admin", or a membership
// with one of those roles.
bool isStaffMember(const Json& memberDoc);

// Every staff member of the club, in the members' order.
std::vector<Coach> clubStaff(const std::vector<Member>& members);

// The staff members shown on `teamId`'s card, in the members' order: those whose memberships give
// them a coach or admin role in the team; without memberships, those whose `teamIds` names the
// team, or who have no `teamIds` at all.
std::vector<Coach> coachesOfTeam(const std::vector<Member>& members, const std::string& teamId);

// The dialog's switch for this member and team: on when the member is assigned to the team by
// name (a coach or admin membership of the team, else `teamIds` holding it). A member without
// `teamIds` coaches every team by default, yet his switches start off: turning one on narrows him
// to that team.
bool coachSwitchOn(const Json& memberDoc, const std::string& teamId);

// The fields to update on the member document so that its switch for `teamId` reads `on`:
// `teamIds` with the team added or removed, and, when the document has `memberships`, a coach
// membership of the team added, or its coach memberships removed (an admin membership is the
// club-wide role, not an assignment, and is left alone). nullopt when the switch already reads
// `on`: nothing to write.
std::optional<Json> coachAssignment(const Json& memberDoc, const std::string& teamId, bool on);

}  // namespace troka::club
