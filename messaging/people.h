#pragma once
// Who reads and writes the team's messages: the signed-in person as messaging sees him, the key
// that marks what he has read, the name he signs with, and which accounts belong to which roster
// player. Pure.
//
// A roster player is reached through the accounts linked to him by the member documents (a
// membership of the team naming his jersey number, or the member's top-level playerId): the
// roster's own "uid" is his identity across seasons, not an account, so it never stands for one.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace troka::messaging {

struct Viewer {
  std::string uid;  // the account, "" without one
  bool staff = false;
  std::optional<int> playerId;  // the roster player the account is linked to
  std::string name;             // as myName() gives it
};

// The key of `viewer` in readBy and archivedBy: his account id; without one "__coach__" for staff,
// else "p" followed by his player id ("p0" without one).
std::string readerKey(const Viewer& viewer);

// The name `viewer` signs with: a linked player's roster name (else `storedName`), for staff
// "Coach" and the capitalised first letter of the configured coach name ("Coach" alone without
// one), otherwise "Membre".
std::string myName(bool staff, const std::string& rosterName, const std::string& storedName,
                   const std::string& coachName);

// One member document as the account map reads it.
struct MemberLink {
  std::string uid;
  std::string role;  // in the active team
  std::optional<int> playerId;
};

// Player id → the accounts linked to him, each listed once.
using AccountMap = std::map<int, std::vector<std::string>>;
AccountMap accountMap(const std::vector<MemberLink>& members);

}  // namespace troka::messaging
