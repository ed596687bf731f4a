/*
 * Checks member_resolution with a table of cases: each row gives a member document and an active
 * team, and asserts the role, the linked jersey number and the team to open that the three
 * resolvers must answer. The other tests pin the 24-hour window of a cached role, the self-scope
 * of statistics views, and which teams visibleTeams lists and in what order.
 */
#include "core/accounts/member_resolution.h"

#include <gtest/gtest.h>

namespace troka::accounts {
namespace {

// Two memberships: a player linked to #7 in u17, with the number stored as text, and a coach in
// seniors. Several cases reuse it to show that one team's membership never answers for another.
const Json kTwoTeams = Json::parse(R"({"memberships":[
    {"teamId":"u17","role":"player","playerId":"7"},{"teamId":"seniors","role":"coach"}]})");

TEST(MemberResolutionTest, TheActiveTeamsMembershipDecidesAndNothingIsBorrowed) {
  // Each case holds the expected role, player and team to open; nullopt means the resolver must
  // answer nothing for that document and team.
  const struct {
    const char* name;
    Json doc;
    const char* team;
    std::optional<std::string> role;
    std::optional<int> player;
    std::optional<std::string> open;
  } kCases[] = {
      {"coach in seniors", kTwoTeams, "seniors", "coach", std::nullopt, "seniors"},
      {"player #7 in u17", kTwoTeams, "u17", "player", 7, "u17"},
      {"no membership in u15: opens u17", kTwoTeams, "u15", std::nullopt, std::nullopt, "u17"},
      {"legacy coach", {{"role", "coach"}}, "seniors", "coach", std::nullopt, "seniors"},
      {"admin with empty memberships", {{"memberships", Json::array()}, {"role", "admin"}},
       "seniors", "admin", std::nullopt, "seniors"},
      {"admin membership is club-wide",
       Json::parse(R"({"memberships":[{"teamId":"u17","role":"admin"}]})"), "seniors", "admin",
       std::nullopt, "seniors"},
      {"document without role", Json::object(), "seniors", "player", std::nullopt, "seniors"},
      {"legacy numeric player", {{"role", "player"}, {"playerId", 12}}, "seniors", "player", 12,
       "seniors"},
      {"player id not a number", {{"role", "player"}, {"playerId", "abc"}}, "seniors", "player",
       std::nullopt, "seniors"},
      {"no document", Json(), "seniors", std::nullopt, std::nullopt, std::nullopt},
  };
  // SCOPED_TRACE names the failing row. For example, in "no membership in u15: opens u17" the role
  // and player are nullopt because u15 has no membership, and teamToOpen falls back to u17, the
  // first membership with a role.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(activeRole(c.doc, c.team), c.role);
    EXPECT_EQ(activePlayerId(c.doc, c.team), c.player);
    EXPECT_EQ(teamToOpen(c.doc, c.team), c.open);
  }
}

// `now` is a fixed instant and `hour` is 3,600,000 ms, so 23 hours back is inside kRoleCacheMillis
// (86,400,000) and 25 hours back is outside. A missing timestamp and one that is not a number both
// count as stale.
TEST(MemberResolutionTest, ACachedRoleUnlocksFor24Hours) {
  const std::int64_t now = 1'750'000'000'000;
  const std::int64_t hour = 3'600'000;
  EXPECT_TRUE(cachedRoleFresh(std::to_string(now - 23 * hour), now));
  EXPECT_FALSE(cachedRoleFresh(std::to_string(now - 25 * hour), now));
  EXPECT_FALSE(cachedRoleFresh(std::nullopt, now));
  EXPECT_FALSE(cachedRoleFresh("hier", now));
}

// Only a player account is restricted, and only while playerStatsSeeTeam is not "1"; an absent
// setting restricts like "0".
TEST(MemberResolutionTest, SelfScope) {
  EXPECT_EQ(selfScopeId("player", 7, "0"), "7");
  EXPECT_EQ(selfScopeId("player", 7, std::nullopt), "7");
  EXPECT_EQ(selfScopeId("player", 7, "1"), std::nullopt);
  EXPECT_EQ(selfScopeId("coach", 7, "0"), std::nullopt);
  // An account linked to no roster player sees nobody's lines, not everybody's.
  EXPECT_EQ(selfScopeId("player", std::nullopt, "0"), "");
}

// Names are in mixed case on purpose: "b-team" sorts before "Seniors" and "U17" only because the
// sort ignores case.
TEST(MemberResolutionTest, VisibleTeams) {
  const std::vector<TeamEntry> teams = {{"u17", "U17"}, {"seniors", "Seniors"}, {"b", "b-team"}};
  auto ids = [](const std::vector<TeamEntry>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  };
  const std::vector<std::string> all = {"b", "seniors", "u17"};
  // An empty member document names no team, so every team is visible.
  EXPECT_EQ(ids(visibleTeams(teams, Json::object(), Json::object(), "u1")), all);
  EXPECT_EQ(ids(visibleTeams(teams, Json::object(), {{"teamIds", {"u17"}}}, "u1")),
            std::vector<std::string>{"u17"});
  // Being in adminUids outweighs the teamIds restriction.
  EXPECT_EQ(ids(visibleTeams(teams, {{"adminUids", {"u1"}}}, {{"teamIds", {"u17"}}}, "u1")), all);
  EXPECT_EQ(ids(visibleTeams(teams, {{"adminUid", "u1"}}, kTwoTeams, "u1")), all);
  // A non-admin with memberships sees only the teams of its memberships, sorted by name.
  EXPECT_EQ(ids(visibleTeams(teams, Json::object(), kTwoTeams, "u1")),
            (std::vector<std::string>{"seniors", "u17"}));
  // An admin membership is club-wide, as for the role; no member document, no team.
  const Json teamAdmin = {{"memberships", {{{"teamId", "u17"}, {"role", "admin"}}}}};
  EXPECT_EQ(ids(visibleTeams(teams, Json::object(), teamAdmin, "u1")), all);
  EXPECT_TRUE(visibleTeams(teams, Json::object(), Json(), "u1").empty());
  // An administrator named in the club document sees every team, even without a member document.
  EXPECT_EQ(ids(visibleTeams(teams, {{"adminUids", {"u1"}}}, Json(), "u1")), all);
}

}  // namespace
}  // namespace troka::accounts
