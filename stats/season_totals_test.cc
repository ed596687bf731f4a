/*
 * Tests which matches feed which season records, and how player lines sum per player. Each match
 * is built as JSON and passed as pointers into that JSON. Each expectation follows from the
 * matches' contents traced through the totals.
 */
#include "stats/season_totals.h"

#include <gtest/gtest.h>

#include "stats/season_rows.h"

namespace troka::stats {
namespace {

// A player line on the bench whose stats object is the given counters.
Json line(int id, const char* name, Json stats) {
  return {{"id", id}, {"name", name}, {"status", "bench"}, {"stats", std::move(stats)}};
}

// The list holds pointers into `matches`, so the JSON must outlive it. The temporaries passed
// below last until the end of the full expression that uses them.
MatchList viewsOf(const Json& matches) {
  MatchList out;
  for (const Json& m : matches) out.push_back(&m);
  return out;
}

TEST(SeasonTeamTotalsTest, WhichMatchesFeedWhichTotals) {
  // Detailed (a miss and a rebound), opponent rebounds recorded but not their shots.
  const Json rebOnly = {{"scoreUs", 50},
                        {"scoreOpp", 48},
                        {"stats", Json::array({line(4, "Léa", {{"pts", 6}, {"pm2", 3}, {"pa2", 7}, {"dreb", 4}})})},
                        {"teamStats", {{"us", {{"oreb", 1}, {"tov", 2}}}}},
                        {"opp", {{"pts", 48}, {"oreb", 3}, {"dreb", 9}, {"tov", 5}}}};
  // Detailed, every opponent family recorded.
  Json everything = rebOnly;
  // Giving the opponent twos adds shot data to the rebounds and turnovers already there, so this
  // match alone feeds the derived records.
  everything["opp"]["pa2"] = 30;
  everything["opp"]["pm2"] = 12;
  // Entered for the team as a whole from a score sheet: not detailed.
  const Json teamEntry = {{"scoreUs", 40},
                          {"scoreOpp", 41},
                          {"entry", "team"},
                          {"stats", Json::array()},
                          {"usTeam", {{"pts", 40}, {"pm2", 14}, {"pa2", 14}}}};
  // The test expects this 20–0 match to be skipped as a forfeit, since `played` below is 3 of 4.
  const Json forfeit = {{"scoreUs", 20}, {"scoreOpp", 0}, {"stats", Json::array({line(4, "Léa", {{"pts", 20}})})}};

  const SeasonTeamTotals one = seasonTeamTotals(viewsOf(Json::array({rebOnly})));
  EXPECT_EQ(one.rebGames, 1);
  EXPECT_EQ(one.derGames, 0);
  EXPECT_FALSE(one.usDer);
  EXPECT_FALSE(one.oppDer);
  ASSERT_TRUE(one.usReb);
  // Léa has no oreb of her own, so the 1 comes only from `teamStats.us`.
  EXPECT_EQ(one.usReb->oreb, 1) << "the team bucket counts on our side";
  EXPECT_EQ(one.usReb->tov, 2);
  EXPECT_EQ(one.oppReb->dreb, 9);

  const SeasonTeamTotals all =
      seasonTeamTotals(viewsOf(Json::array({rebOnly, everything, teamEntry, forfeit})));
  EXPECT_EQ(all.played, 3);
  EXPECT_EQ(all.detailed, 2);
  EXPECT_EQ(all.oppMatches, 2);
  EXPECT_EQ(all.rebGames, 2);
  EXPECT_EQ(all.derGames, 1);
  EXPECT_EQ(all.us.pts, 52) << "6 + 6 + 40, the forfeit left out";
  EXPECT_EQ(all.usDet.pts, 12);
  // 48 + 48, one per detailed match with opponent totals. The team entry carries none.
  EXPECT_EQ(all.opp->pts, 96);
  EXPECT_EQ(all.oppDer->pa2, 30);

  // A team-entry match is not detailed, so no opponent or paired record is fed and all stay
  // nullopt.
  const SeasonTeamTotals none = seasonTeamTotals(viewsOf(Json::array({teamEntry})));
  EXPECT_FALSE(none.opp);
  EXPECT_FALSE(none.usReb);
  EXPECT_FALSE(none.oppReb);
}

// Léa plays both games (600 seconds, then 5 minutes), so her +/- is 3 − 1 = 2. Zoé's first line
// has no time and no points, so it adds to her sums but not her games or +/-.
TEST(AggregateSeasonByPlayerTest, SumsEveryLineAndCountsTheGamesPlayed) {
  const Json roster = Json::array({{{"id", 4}, {"name", "Léa"}},
                                   {{"id", 5}, {"name", "Inès"}},  // never on court
                                   {{"id", 6}, {"name", "Zoé"}}});
  const Json matches = Json::array({
      {{"stats", Json::array({line(4, "Léa", {{"timePlayed", 600}, {"pts", 4}, {"pm", 3}}),
                              line(5, "Inès", {{"pf", 1}}),
                              // fouled out in no time, never scored: not a game, still counted
                              line(6, "Zoé", {{"pa2", 2}, {"pf", 2}, {"pm", -4}})})}},
      {{"stats", Json::array({line(4, "Léa", {{"min", 5}, {"dreb", 2}, {"pm", -1}}),
                              line(6, "Zoé", {{"pts", 2}, {"pm2", 1}, {"pa2", 1}, {"pm", 2}})})}},
  });

  const std::vector<PlayerSeasonSums> players = aggregateSeasonByPlayer(viewsOf(matches), roster);

  ASSERT_EQ(players.size(), 2u) << "Inès has nothing but a foul";
  EXPECT_EQ(players[0].name, "Léa");
  EXPECT_EQ(players[0].games, 2);
  EXPECT_EQ(players[0].totals.pm, 2);
  EXPECT_EQ(players[0].totals.dreb, 2);
  EXPECT_EQ(players[1].name, "Zoé");
  EXPECT_EQ(players[1].games, 1);
  EXPECT_EQ(players[1].totals.pm, 2) << "only the game played";
  EXPECT_EQ(players[1].totals.pa2, 3) << "every line";
  EXPECT_EQ(players[1].totals.pf, 2);
}

}  // namespace
}  // namespace troka::stats
