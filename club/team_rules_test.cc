// The figures of a team card, the coaches of a team and what the coaches dialog writes, the
// categories and names of new teams, and which team is active.
#include <gtest/gtest.h>

#include "club/team_coaches.h"
#include "club/team_rules.h"
#include "club/team_summary.h"

namespace troka::club {
namespace {

TEST(TeamSummaryTest, CountsPlayersOfTheRosterDocument) {
  // Only the length of players counts, not what its entries hold; a players value that is not an
  // array, or a roster that is not an object (a null Json), gives 0.
  EXPECT_EQ(playerCount({{"players", Json::array({{{"id", 4}}, {{"id", 5}}})}}), 2);
  EXPECT_EQ(playerCount(Json::object()), 0);
  EXPECT_EQ(playerCount({{"players", "abc"}}), 0);
  EXPECT_EQ(playerCount(Json()), 0);
}

TEST(TeamSummaryTest, ADrawCountsAsADefeat) {
  // Four matches: 80-70 is a win, 65-65 is a draw and so a loss, 60-72 is a loss, and scoreZOLT 90
  // against 50 is a win because scoreUs is absent.
  const std::vector<Json> history = {
      {{"scoreUs", 80}, {"scoreOpp", 70}},
      {{"scoreUs", 65}, {"scoreOpp", 65}},
      {{"scoreUs", 60}, {"scoreOpp", 72}},
      {{"scoreZOLT", 90}, {"scoreOpp", 50}},
  };
  EXPECT_EQ(winLoss(history), (WinLoss{2, 2}));
}

TEST(TeamSummaryTest, MissingScoresReadAsZero) {
  const struct {
    const char* name;
    Json match;
    WinLoss expected;
  } kCases[] = {
      {"our score only", {{"scoreUs", 3}}, {1, 0}},
      {"their score only", {{"scoreOpp", 3}}, {0, 1}},
      {"no score at all", Json::object(), {0, 1}},
      {"scoreUs before scoreZOLT", {{"scoreUs", 40}, {"scoreZOLT", 90}, {"scoreOpp", 50}}, {0, 1}},
      {"a score typed as text is no score", {{"scoreUs", "80"}, {"scoreOpp", 70}}, {0, 1}},
  };
  // scoreUs 40 takes precedence over scoreZOLT 90, so 40 against 50 is a loss; the text "80" reads
  // as no score, so 0 against 70 is a loss.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winLoss({c.match}), c.expected);
  }
}

TEST(TeamSummaryTest, TheNextMatchMayHaveStartedWithinTheHour) {
  // A fixed clock in milliseconds keeps the test independent of real time; kMinute is 60,000 ms.
  constexpr std::int64_t kNow = 1'780'000'000'000;
  constexpr std::int64_t kMinute = 60'000;
  const Json calendar = {
      {"matches",
       {{{"opponent", "Tomorrow"}, {"timestamp", kNow + 24 * 60 * kMinute}, {"date", "02/06/2026"}},
        {{"opponent", "Started"}, {"timestamp", kNow - 30 * kMinute}, {"dateStr", "01/06/2026"}},
        {{"opponent", "Over"}, {"timestamp", kNow - 120 * kMinute}},
        {{"opponent", "Undated"}},
        {{"opponent", "Exactly an hour ago"}, {"timestamp", kNow - 60 * kMinute}}}}};

  // "Exactly an hour ago" is excluded because the cutoff is strict, "Over" and "Undated" are
  // skipped, and "Started", 30 minutes ago, beats "Tomorrow" as the smaller timestamp.
  const auto next = nextMatch(calendar, kNow);

  ASSERT_TRUE(next);
  EXPECT_EQ(next->opponent, "Started");
  // "Started" has no date field, so its dateStr supplies the text.
  EXPECT_EQ(next->date, "01/06/2026");
  // An empty matches array and a missing matches field both give nullopt.
  EXPECT_FALSE(nextMatch({{"matches", Json::array()}}, kNow));
  EXPECT_FALSE(nextMatch(Json::object(), kNow));
}

Json coach(Json fields) {
  // Keeps a role given in fields, else makes the member a coach.
  fields["role"] = fields.value("role", "coach");
  return fields;
}

std::vector<std::string> emails(const std::vector<Coach>& coaches) {
  std::vector<std::string> out;
  // An asterisk marks an admin, so one string checks both the email and the admin flag.
  for (const Coach& c : coaches) out.push_back(c.email + (c.admin ? "*" : ""));
  return out;
}

TEST(TeamCoachesTest, CardsListTheStaffAssignedToTheTeam) {
  const std::vector<Member> members = {
      {"a", coach({{"email", "all@club.fr"}})},  // no teamIds: every team
      {"b", coach({{"email", "u17@club.fr"}, {"teamIds", {"u17"}}})},
      {"c", coach({{"email", "none@club.fr"}, {"teamIds", Json::array()}})},
      {"d", {{"email", "player@club.fr"}, {"role", "player"}}},
      {"e", {{"email", "boss@club.fr"}, {"role", "admin"}, {"teamIds", {"seniors"}}}},
      // Memberships come first: the legacy list is not read.
      {"f", {{"email", "multi@club.fr"},
             {"teamIds", {"seniors"}},
             {"memberships", {{{"teamId", "u17"}, {"role", "coach"}}, {{"teamId", "u15"}, {"role", "player"}}}}}},
  };

  // For u17: a has no teamIds, b lists u17, and f has a coach membership of u17. c has an empty
  // list, d is not staff, and e lists seniors only.
  EXPECT_EQ(emails(coachesOfTeam(members, "u17")),
            (std::vector<std::string>{"all@club.fr", "u17@club.fr", "multi@club.fr"}));
  // f lists seniors in teamIds, yet its memberships decide and none is for seniors; e is an admin,
  // hence the asterisk.
  EXPECT_EQ(emails(coachesOfTeam(members, "seniors")),
            (std::vector<std::string>{"all@club.fr", "boss@club.fr*"}));
  // f's u15 membership carries the player role, which is not staff.
  EXPECT_EQ(emails(coachesOfTeam(members, "u15")), (std::vector<std::string>{"all@club.fr"}));
  // Every member except d, the player.
  EXPECT_EQ(emails(clubStaff(members)).size(), 5u);
}

TEST(TeamCoachesTest, AMemberWithoutTeamIdsHasEverySwitchOff) {
  const Json everywhere = coach({{"email", "all@club.fr"}});
  // a appears on every card, yet the switch reads teamIds only.
  EXPECT_FALSE(coachSwitchOn(everywhere, "u17"));

  const auto fields = coachAssignment(everywhere, "u17", true);

  ASSERT_TRUE(fields);
  // The document has no memberships array, so only teamIds is written.
  EXPECT_EQ(*fields, (Json{{"teamIds", {"u17"}}}));
  EXPECT_FALSE(coachAssignment(everywhere, "u17", false)) << "already off: nothing to write";
}

TEST(TeamCoachesTest, AssignmentsKeepTeamIdsAndMembershipsTogether) {
  const struct {
    const char* name;
    Json member;
    bool on;
    Json expected;
  } kCases[] = {
      {"legacy list, removed",
       coach({{"teamIds", {"u17", "seniors", "u17"}}}), false, {{"teamIds", {"seniors"}}}},
      {"legacy list, added",
       coach({{"teamIds", {"seniors"}}}), true, {{"teamIds", {"seniors", "u17"}}}},
      {"memberships, added beside a player membership of the team",
       {{"memberships", {{{"teamId", "u17"}, {"role", "player"}, {"playerId", "7"}}}}},
       true,
       {{"teamIds", {"u17"}},
        {"memberships",
         {{{"teamId", "u17"}, {"role", "player"}, {"playerId", "7"}}, {{"teamId", "u17"}, {"role", "coach"}}}}}},
      {"memberships, removed, other teams kept",
       {{"teamIds", {"u17", "u15"}},
        {"memberships", {{{"teamId", "u17"}, {"role", "coach"}}, {{"teamId", "u15"}, {"role", "coach"}}}}},
       false,
       {{"teamIds", {"u15"}}, {"memberships", {{{"teamId", "u15"}, {"role", "coach"}}}}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // In each case the requested state differs from the current switch, so each must return
    // fields.
    const auto fields = coachAssignment(c.member, "u17", c.on);
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, c.expected);
  }
}

TEST(TeamRulesTest, NewTeamNamesAreTrimmedAndBounded) {
  EXPECT_EQ(checkTeamName("  U17 Filles ").name, "U17 Filles");
  EXPECT_EQ(checkTeamName("  ").problem, NameProblem::kMissing);
  // Exactly 80 characters is the bound and passes; 81 fails.
  EXPECT_EQ(checkTeamName(std::string(80, 'a')).problem, NameProblem::kNone);
  EXPECT_EQ(checkTeamName(std::string(81, 'a')).problem, NameProblem::kTooLong);
  std::string accented;
  // Each "é" is two bytes in UTF-8, so passing shows the limit is counted in code points, not
  // bytes.
  for (int i = 0; i < 80; ++i) accented += "é";  // 160 bytes, 80 letters
  EXPECT_EQ(checkTeamName(accented).problem, NameProblem::kNone);
}

TEST(TeamRulesTest, CategoriesAreTheOfferedValuesOnly) {
  for (const char* value : {"seniors", "u20", "u9", "veterans", "loisir", "feminines", "autre"}) {
    EXPECT_TRUE(isTeamCategory(value)) << value;
  }
  // Matching is exact: an empty value, the label Seniors and unknown values are refused.
  for (const char* value : {"", "Seniors", "u21", "<b>"}) EXPECT_FALSE(isTeamCategory(value)) << value;
  EXPECT_STREQ(teamCategories().front().value, "seniors");
}

TEST(TeamRulesTest, ActiveTeamAndDeletion) {
  const std::vector<std::string> teams = {"seniors", "u17", "u15"};
  EXPECT_EQ(activeTeamOf("u17", teams), "u17");
  EXPECT_EQ(activeTeamOf("gone", teams), "seniors");
  EXPECT_EQ(activeTeamOf(std::nullopt, teams), "seniors");
  EXPECT_FALSE(activeTeamOf("u17", {}));

  // Deleting the active team moves to the first remaining one: seniors after u17, u17 after
  // seniors.
  EXPECT_EQ(activeAfterDelete(teams, "u17", "u17"), "seniors");
  EXPECT_EQ(activeAfterDelete(teams, "seniors", "seniors"), "u17");
  // Deleting another team keeps the current one active.
  EXPECT_EQ(activeAfterDelete(teams, "u15", "u17"), "u17");

  EXPECT_TRUE(mayDeleteTeam(teams, "u15"));
  // A club's only team cannot be deleted, nor can a team that is not in the list.
  EXPECT_FALSE(mayDeleteTeam({"seniors"}, "seniors"));
  EXPECT_FALSE(mayDeleteTeam(teams, "elsewhere"));
}

}  // namespace
}  // namespace troka::club
