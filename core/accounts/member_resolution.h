#pragma once
// How a member document decides what an account is in the active team: its role, the roster
// player it is linked to, and which team it should open. Pure: documents come in as JSON, time
// as milliseconds.
//
// A membership belongs to one team. Only an administrator's role (top-level, or an "admin"
// membership) reaches across the club; a coach of the U17 is nobody in the seniors, and a player
// linked to #7 in one team is not #7 in another. So nothing is ever taken from the membership of
// another team: an account without a membership for the active team opens one of its own teams.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::accounts {

// The role `memberDoc` gives in `teamId`: "admin", "coach", "player" or "demo".
//   - a top-level or membership role "admin" is club-wide;
//   - with memberships: the role of the membership of `teamId`; nullopt when there is none (the
//     account does not belong to this team);
//   - without memberships: the top-level role, else "player".
std::optional<std::string> activeRole(const Json& memberDoc, const std::string& teamId);

// The jersey number the account is linked to in `teamId`: the playerId of that team's
// membership, else the top-level playerId. Numbers stored as text are read; anything that is not
// a whole number gives nullopt.
std::optional<int> activePlayerId(const Json& memberDoc, const std::string& teamId);

// The team the account should open: `activeTeamId` when the account has a role there, else the
// first team of its memberships where it has one. nullopt when it has none.
std::optional<std::string> teamToOpen(const Json& memberDoc, const std::string& activeTeamId);

// A role cached on this device unlocks offline for 24 hours after it was stored.
inline constexpr std::int64_t kRoleCacheMillis = 86'400'000;
bool cachedRoleFresh(const std::optional<std::string>& storedMillis, std::int64_t nowMillis);

// The player whose rows statistics views must keep: for a player account whose team did not open
// the team's statistics ("playerStatsSeeTeam" not "1"), its jersey number as text — "" when the
// account is linked to no player, which matches no row. nullopt: no restriction.
std::optional<std::string> selfScopeId(const std::string& role, std::optional<int> playerId,
                                       const std::optional<std::string>& playerStatsSeeTeam);

// Whether the account administers the club: its uid is in the club document's adminUids or equals
// adminUid, or its member document gives it the role "admin" at the top level or in a membership.
bool isClubAdmin(const Json& clubDoc, const Json& memberDoc, const std::string& uid);

struct TeamEntry {
  std::string id;
  std::string name;
};

// The teams the account may switch to, sorted by name (else id) without regard to case.
// Administrators (isClubAdmin) see every team; others the teams of their
// memberships, else of their legacy teamIds; a member document naming none sees every team, and
// no member document (null) none.
std::vector<TeamEntry> visibleTeams(std::vector<TeamEntry> teams, const Json& clubDoc,
                                    const Json& memberDoc, const std::string& uid);

}  // namespace troka::accounts
