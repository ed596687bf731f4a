/*
 * Derives a member's view of a club from their member document. This covers their role on a team,
 * their player number, the team to open, the teams they may see, and whether a player's statistics
 * are limited to themselves. Role, team and player lookups read the per-team "memberships" array
 * first and the top-level fields otherwise. Any admin role, at the top or on any membership,
 * grants admin everywhere. A cached role's freshness is judged from a stored millisecond timestamp
 * against kRoleCacheMillis.
 */
#include "core/accounts/member_resolution.h"

#include <algorithm>
#include <charconv>

#include "base/strings.h"
#include "core/club/club_refresh.h"

namespace troka::accounts {
namespace {

// Returns "" when the document is not an object, or the field is absent or not a string.
std::string text(const Json& doc, const char* field) {
  if (!doc.is_object()) return {};
  auto it = doc.find(field);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json& memberships(const Json& doc) {
  // A static empty array lets the function return a reference even when no list exists.
  static const Json kNone = Json::array();
  if (!doc.is_object()) return kNone;
  auto it = doc.find("memberships");
  return it != doc.end() && it->is_array() ? *it : kNone;
}

// Returns the first membership whose teamId matches, or nullptr.
const Json* membershipOf(const Json& doc, const std::string& teamId) {
  for (const Json& m : memberships(doc)) {
    if (m.is_object() && text(m, "teamId") == teamId) return &m;
  }
  return nullptr;
}

bool isAdmin(const Json& doc) {
  if (text(doc, "role") == "admin") return true;
  for (const Json& m : memberships(doc)) {
    if (m.is_object() && text(m, "role") == "admin") return true;
  }
  return false;
}

// Accepts integers, whole floats (7.0 gives 7, 7.5 gives nullopt) and fully numeric strings ("12"
// gives 12; "12a" and "" give nullopt).
std::optional<int> playerNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d == static_cast<int>(d)) return static_cast<int>(d);
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string s = value.get<std::string>();
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

}  // namespace

// Checks in order: admin anywhere gives "admin". With memberships, the team must be listed, or
// nullopt; for example, memberships for "u17" only make "seniors" nullopt. Without memberships,
// the top-level role applies to every team. An empty role means "player".
std::optional<std::string> activeRole(const Json& memberDoc, const std::string& teamId) {
  if (!memberDoc.is_object()) return std::nullopt;
  if (isAdmin(memberDoc)) return "admin";
  if (!memberships(memberDoc).empty()) {
    const Json* m = membershipOf(memberDoc, teamId);
    if (!m) return std::nullopt;
    const std::string role = text(*m, "role");
    return role.empty() ? "player" : role;
  }
  const std::string role = text(memberDoc, "role");
  return role.empty() ? "player" : role;
}

// The team's own playerId wins when it parses. Otherwise the top-level playerId is used, even when
// the team's value was present but unparsable.
std::optional<int> activePlayerId(const Json& memberDoc, const std::string& teamId) {
  if (!memberDoc.is_object()) return std::nullopt;
  if (const Json* m = membershipOf(memberDoc, teamId); m && m->contains("playerId")) {
    if (auto n = playerNumber((*m)["playerId"])) return n;
  }
  auto top = memberDoc.find("playerId");
  if (top != memberDoc.end()) return playerNumber(*top);
  return std::nullopt;
}

// Keeps the active team when the member has a role there; otherwise returns the first membership
// team that does. A document with no memberships always keeps the active team, since activeRole
// gives it a role on every team.
std::optional<std::string> teamToOpen(const Json& memberDoc, const std::string& activeTeamId) {
  if (activeRole(memberDoc, activeTeamId)) return activeTeamId;
  for (const Json& m : memberships(memberDoc)) {
    const std::string team = text(m, "teamId");
    if (!team.empty() && activeRole(memberDoc, team)) return team;
  }
  return std::nullopt;
}

// The stored value must be a whole decimal string. For example, a role stored at 1000 is fresh at
// time 1000 + kRoleCacheMillis − 1 and stale one millisecond later.
bool cachedRoleFresh(const std::optional<std::string>& storedMillis, std::int64_t nowMillis) {
  if (!storedMillis || storedMillis->empty()) return false;
  std::int64_t stored = 0;
  const std::string& s = *storedMillis;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), stored);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  return nowMillis - stored < kRoleCacheMillis;
}

// Only players are scoped, and only when "1" is not stored for seeing the team. A player with id 9
// gets "9"; a player without an id gets "".
std::optional<std::string> selfScopeId(const std::string& role, std::optional<int> playerId,
                                       const std::optional<std::string>& playerStatsSeeTeam) {
  if (role != "player" || playerStatsSeeTeam.value_or("") == "1") return std::nullopt;
  return playerId ? std::to_string(*playerId) : std::string();
}

bool isClubAdmin(const Json& clubDoc, const Json& memberDoc, const std::string& uid) {
  return isAdmin(memberDoc) || listedClubAdmin(clubDoc, uid);
}

std::vector<TeamEntry> visibleTeams(std::vector<TeamEntry> teams, const Json& clubDoc,
                                    const Json& memberDoc, const std::string& uid) {
  // Sorts by name, or by id when the name is empty, compared in ASCII lower case. The sort is
  // stable, so ties keep their incoming order.
  std::stable_sort(teams.begin(), teams.end(), [](const TeamEntry& a, const TeamEntry& b) {
    return asciiLower(a.name.empty() ? a.id : a.name) < asciiLower(b.name.empty() ? b.id : b.name);
  });
  if (isClubAdmin(clubDoc, memberDoc, uid)) return teams;
  // Admins were handled above; a missing member document means no team is visible.
  if (!memberDoc.is_object()) return {};  // no member of this club
  std::vector<std::string> allowed;
  for (const Json& m : memberships(memberDoc)) {
    if (!text(m, "teamId").empty()) allowed.push_back(text(m, "teamId"));
  }
  // The top-level teamIds list is consulted only when no membership names a team.
  if (allowed.empty() && memberDoc.is_object() && memberDoc.contains("teamIds") &&
      memberDoc["teamIds"].is_array()) {
    for (const Json& id : memberDoc["teamIds"]) {
      if (id.is_string()) allowed.push_back(id.get<std::string>());
    }
  }
  // A member with no team list at all sees every team.
  if (allowed.empty()) return teams;
  std::erase_if(teams, [&](const TeamEntry& t) {
    return std::find(allowed.begin(), allowed.end(), t.id) == allowed.end();
  });
  return teams;
}

}  // namespace troka::accounts
