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

// A document's text field, "" when absent or not text.
std::string fieldText(const Json& doc, const char* key);
// A jersey number stored as a number or as text ("7"), else nullopt.
std::optional<int> jerseyNumber(const Json& v);

// The player's optional fields of the invitation and edit calls, as the service takes them: the
// licence trimmed (else null), a height from 100 to 250 cm (else null), a canonical position (else null).
void putPlayerFields(Json& body, const std::string& license, const std::string& height, const std::string& position);

// The tabs the staff may hide from players (the team's "hiddenPlayerTabs"), with their French
// labels, in the order the visibility page shows them.
const std::vector<std::pair<const char*, const char*>>& hideablePlayerTabs();

// The name shown for an e-mail address without any other: its local part, ".", "_" and "-" read
// as spaces, each word capitalised ("jean.dupont@x.fr" → "Jean Dupont").
std::string nameFromEmail(const std::string& email);
// The first letters of the first two words in capitals, else "?".
std::string initialsOf(const std::string& name);

// A coach's function (subRole) or an administrator's function in the club (clubRole), with its
// label, in the order the dialogs offer them.
struct FunctionLabel {
  const char* value;
  const char* key;
  const char* french;
};
const std::vector<FunctionLabel>& coachFunctions();
const std::vector<FunctionLabel>& clubFunctions();
bool isCoachFunction(const std::string& value);
bool isClubFunction(const std::string& value);

// What an invitation needs before it is sent: the first missing field's message, else nullopt.
struct InviteForm {
  std::string role = "player";  // "player" | "coach" | "admin"
  std::string email, firstName, lastName, birthDate;
  std::string playerMode = "existing";  // player: "existing" (a roster entry) | "new" (added to it)
  std::string playerId;                // player, existing: a roster jersey number
  std::string jersey, nickname;        // player, new: his number and the name the roster shows
  std::string license, height, position;  // player
  std::vector<std::string> teamIds;    // coach
  std::string subRole = "head";        // coach
  std::string clubRole = "president";  // admin
};
// `rosterNumbers`: the numbers the team's roster already holds.
std::optional<std::pair<std::string, std::string>> inviteProblem(const InviteForm& form,
                                                                 const std::vector<int>& rosterNumbers = {});  // {key, French}
// The body of the inviteMember call.
Json inviteBody(const InviteForm& form, const std::string& clubId, const std::string& teamId);

}  // namespace troka::members
