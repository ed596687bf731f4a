#pragma once
// The administrator's edit of one member: the form filled from his member document and the
// roster, the first fault that stops a save, and the body of the updateMember call. Pure.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace troka::members {

// One team the member belongs to, in one role ("player" or "coach").
struct MembershipRow {
  std::string teamId, role;
  bool operator==(const MembershipRow&) const = default;
};

struct EditForm {
  std::string uid;
  std::string role = "player";  // the tab: "player" | "coach" | "admin"
  std::string firstName, lastName, birthDate, displayName;
  std::string playerId, license, height, position;  // player
  std::vector<std::string> teamIds;                 // coach, single-role form
  std::string subRole = "head";                     // coach
  std::string clubRole = "president";               // admin
  bool unfolded = false;                            // the membership editor is the source of truth
  std::vector<MembershipRow> rows;
};

// The form for member `uid` with document `doc`, seen from team `teamId` where his role is
// `teamRole`. The player fields come first from his roster entry (by `identityUid` = roster
// `uid`, else by jersey number), then from the document. `roster`: the team's players as stored
// ({id, uid, name, licenseNumber, height, position}).
EditForm editFormFrom(const std::string& uid, const Json& doc, const Json& roster, const std::string& teamId,
                      const std::string& teamRole);

// The rows the editor keeps: complete ones, each team-and-role once.
std::vector<MembershipRow> keptRows(const std::vector<MembershipRow>& rows);

// The first fault of the form as {locale key, French}, else nullopt.
std::optional<std::pair<std::string, std::string>> editProblem(const EditForm& form);

// The body of the updateMember call; `teamId` is the active team (the single-role player's team).
Json editBody(const EditForm& form, const std::string& clubId, const std::string& teamId);

}  // namespace troka::members
