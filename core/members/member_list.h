#pragma once
// The member list an administrator manages: which members belong to the active team, in which
// order, and how each is named. Pure: the member documents and the roster come in.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::members {

struct MemberCard {
  std::string uid;
  std::string email;
  std::string role;  // the role in the active team: "admin", "coach" or "player"
  std::optional<int> playerId;
  std::string displayName;
  std::string photo;
  std::string initials;
  bool self = false;
};

// `docs`: (uid, member document) pairs; `roster`: the active team's players ({id, name, photo}).
// Keeps the club's administrators and the members of `teamId` (by membership, else by teamIds,
// else everyone when the club does not scope its members); administrators first, then coaches,
// then players, each by jersey number (jersey 0 first, none last).
std::vector<MemberCard> memberCards(const std::vector<std::pair<std::string, Json>>& docs, const Json& roster,
                                    const std::string& teamId, const std::string& selfUid);

// The tabs the staff may hide from players (the team's "hiddenPlayerTabs"), with their French
// labels, in the order the visibility page shows them.
const std::vector<std::pair<const char*, const char*>>& hideablePlayerTabs();

// The name shown for an e-mail address without any other: its local part, ".", "_" and "-" read
// as spaces, each word capitalised ("jean.dupont@x.fr" → "Jean Dupont").
std::string nameFromEmail(const std::string& email);
// The first letters of the first two words in capitals, else "?".
std::string initialsOf(const std::string& name);

// What an invitation needs before it is sent: the first missing field's message, else nullopt.
struct InviteForm {
  std::string role = "player";  // "player" | "coach" | "admin"
  std::string email, firstName, lastName, birthDate;
  std::string playerId;                // player: a roster jersey number
  std::vector<std::string> teamIds;    // coach
  std::string subRole = "head";        // coach
  std::string clubRole = "president";  // admin
};
std::optional<std::pair<std::string, std::string>> inviteProblem(const InviteForm& form);  // {key, French}
// The body of the inviteMember call.
Json inviteBody(const InviteForm& form, const std::string& clubId, const std::string& teamId);

}  // namespace troka::members
