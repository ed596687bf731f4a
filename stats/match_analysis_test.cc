/*
 * Checks shot zone classification, zone counts and accuracy bands, then analyseMatch on one built
 * record and on empty or unreadable ones. The `record` and `action` helpers let a test write its
 * play-by-play oldest first and store it newest first, as analyseMatch expects.
 */
#include "stats/match_analysis.h"

#include <gtest/gtest.h>

namespace troka::stats {
namespace {

TEST(ShotZonesTest, EachShotFallsInItsZone) {
  // x, y in percent of the half court; the basket is at x 50, y 16.1.
  const struct {
    double x, y;
    bool three;
    const char* zone;
  } cases[] = {
      {50, 16.1, false, "ra"},          {50, 30, false, "ra"},           {40, 50, false, "paint"},
      {80, 10, false, "mid_base_d"},    {75, 45, false, "mid_wing_d"},  {50, 70, false, "mid_top"},
      {20, 40, false, "mid_wing_g"},    {10, 12, false, "mid_base_g"},  {98, 10, true, "three_corner_d"},
      {2, 10, true, "three_corner_g"},  {90, 60, true, "three_wing_d"}, {50, 95, true, "three_top"},
      {8, 60, true, "three_wing_g"},    {96, 33, true, "three_wing_d"},  // above the corner's height
  };
  for (const auto& c : cases) EXPECT_STREQ(zoneOf(c.x, c.y, c.three).id, c.zone) << c.x << "," << c.y;
}

TEST(ShotZonesTest, CountsAndAccuracyBands) {
  const std::vector<ZoneCount> counts =
      zoneCounts({{50, 20, true, false}, {50, 20, false, false}, {98, 10, true, true}, {NAN, 5, true, false}});
  ASSERT_EQ(counts.size(), shotZones().size()) << "every zone, shot at or not";
  EXPECT_EQ(counts[0].attempts, 2);
  EXPECT_EQ(counts[0].made, 1);
  int attempts = 0;
  for (const ZoneCount& c : counts) attempts += c.attempts;
  EXPECT_EQ(attempts, 3) << "a shot without a readable position is left out";

  const struct {
    int made, attempts;
    const char* band;
  } bands[] = {{0, 0, "none"}, {1, 5, "red"}, {1, 4, "orange"}, {2, 5, "yellow"}, {1, 2, "lime"}, {11, 20, "green"}};
  for (const auto& b : bands) EXPECT_EQ(accuracyBand(b.made, b.attempts), b.band) << b.made << "/" << b.attempts;
}

Json row(int id, const char* name, Json stats) {
  return {{"id", id}, {"name", name}, {"status", "court"}, {"stats", stats}};
}

// Play-by-play given oldest first; stored newest first.
Json record(std::vector<Json> oldestFirst) {
  Json pbp = Json::array();
  // Reversed into the stored newest-first order, which `chronological` undoes.
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) pbp.push_back(*it);
  // The third stint lists the first five in another order, so the two merge: 300 + 60 = 360 s, 4 +
  // 3 = +7, two stints. The "x-y" duo is expected to be dropped.
  return {
      {"scoreUs", 9},
      {"scoreOpp", 5},
      {"stats",
       {row(4, "Léo", {{"pts", 5}, {"pm2", 1}, {"pa2", 2}, {"pm3", 1}, {"pa3", 1}, {"oreb", 1}}),
        row(5, "Sami", {{"pts", 4}, {"pm2", 1}, {"pa2", 1}, {"ftm", 2}, {"fta", 2}, {"tov", 1}}),
        row(6, "Noé", Json::object())}},
      {"opp", {{"pts", 5}, {"pm2", 1}, {"pa2", 3}, {"pm3", 1}, {"pa3", 1}, {"dreb", 2}}},
      {"teamStats", {{"us", {{"oreb", 1}}}, {"opp", {{"tov", 2}}}}},
      {"pbp", pbp},
      {"lineups",
       {{{"players", {4, 5, 6, 7, 8}}, {"duration", 300}, {"pm", 4}},
        {{"players", {4, 5, 6, 7, 9}}, {"duration", 120}, {"pm", -3}},
        {{"players", {8, 7, 6, 5, 4}}, {"duration", 60}, {"pm", 3}}}},
      {"duos", {{"5-4", 1}, {"4-5", 2}, {"x-y", 3}}},
  };
}

Json action(const char* time, int us, int opp, Json data) {
  return {{"time", time}, {"scoreUs", us}, {"scoreOpp", opp}, {"actionData", data}};
}

// Trace: Q1 ends 2–4 (a 3 and a free throw); Q2 adds 3 then 4 for us, the EDIT from 5 to 3 adding
// nothing; the OT tag is expected to read as period 5. The 2PA changes no score, so the margin has
// seven entries. eFG is (3 made + 0.5 × 1 three) / 4 attempts; our oreb is the row's 1 plus the
// team's 1.
TEST(MatchAnalysisTest, ReadsTheMatchAsItWasPlayed) {
  const MatchAnalysis a = analyseMatch(record({
      action("[Q1 9:00]", 2, 0, {{"type", "2PM"}, {"playerId", 4}, {"phase", "placee"}, {"coords", {{"x", 50}, {"y", 20}}}}),
      action("[Q1 8:00]", 2, 3, {{"type", "OPP_SCORE"}, {"val", 3}, {"coords", {{"x", 98}, {"y", 10}}}}),
      action("[Q1 7:30]", 2, 4, {{"type", "OPP_SCORE"}, {"val", 1}, {"ft", true}, {"coords", {{"x", 50}, {"y", 40}}}}),
      action("[Q2 9:00]", 5, 4, {{"type", "3PM"}, {"playerId", 4}, {"phase", "contre_attaque"}, {"coords", {{"x", 2}, {"y", 10}}}}),
      action("[Q2 8:00]", 5, 4, {{"type", "2PA"}, {"playerId", 4}, {"phase", "placee"}}),
      action("[Q2 6:00]", 3, 4, {{"type", "EDIT"}}),  // a correction steps the score back
      action("[Q2 5:00]", 7, 4, {{"type", "2PM"}, {"playerId", 5}, {"phase", "placee"}}),
      action("[OT 4:00]", 9, 5, {{"type", "FTM"}, {"playerId", 5}}),
  }));
  ASSERT_EQ(a.periods.size(), 5u) << "Q1..Q4, and the overtime that was played";
  EXPECT_EQ(a.periods[0].us, 2);
  EXPECT_EQ(a.periods[0].opp, 4);
  EXPECT_EQ(a.periods[1].us, 3 + 4) << "only points scored count, not a correction stepping back";
  EXPECT_EQ(a.periods[2].us, 0);
  EXPECT_EQ(periodLabel(a.periods[4].period), "OT1");
  EXPECT_EQ(a.margin, (std::vector<int>{2, -1, -2, 1, -1, 3, 4}));

  EXPECT_EQ(a.halfCourt.points, 4);
  EXPECT_EQ(a.halfCourt.attempts, 3);
  EXPECT_EQ(a.fastBreak.points, 3);

  ASSERT_EQ(a.usShots.size(), 2u) << "shots with a position only";
  EXPECT_TRUE(a.usShots[1].three);
  ASSERT_EQ(a.oppShots.size(), 1u) << "an opponent free throw is no shot";
  EXPECT_TRUE(a.oppShots[0].three && a.oppShots[0].made);

  ASSERT_EQ(a.top.size(), 2u) << "scorers only";
  EXPECT_EQ(a.top[0].name, "Léo");

  // Four factors on the totals, team rebounds and turnovers included.
  EXPECT_EQ(a.us.totals.oreb, 2);
  EXPECT_EQ(a.opp.totals.tov, 2);
  EXPECT_TRUE(a.oppTracked);
  EXPECT_NEAR(*a.us.efg, 100.0 * (3 + 0.5) / 4, 0.05);
  EXPECT_NEAR(*a.us.orbPct, 100.0 * 2 / (2 + 2), 0.05);
  ASSERT_TRUE(a.netRating.has_value());

  ASSERT_EQ(a.lineups.size(), 2u) << "the same five twice is one lineup";
  EXPECT_EQ(a.lineups[0].seconds, 360);
  EXPECT_EQ(a.lineups[0].pm, 7);
  EXPECT_EQ(a.lineups[0].stints, 2);

  ASSERT_EQ(a.pairs.size(), 2u) << "a key that is not two numbers is left out";
  EXPECT_EQ(a.pairs[0].passer, 4);
  EXPECT_EQ(a.pairs[0].baskets, 2);

  const auto nine = std::find_if(a.onOff.begin(), a.onOff.end(), [](const OnOffRow& r) { return r.id == 9; });
  ASSERT_NE(nine, a.onOff.end());
  EXPECT_EQ(nine->onSeconds, 120);
  EXPECT_EQ(nine->onPm, -3);
  EXPECT_EQ(nine->offSeconds, 360);
  EXPECT_EQ(nine->offPm, 7);
}

// A null record, an empty object, and fields of the wrong types must all give the same empty
// figures.
TEST(MatchAnalysisTest, AMatchJustStartedOrUnreadableGivesEmptyFigures) {
  for (const Json& r : {Json(), Json::object(), Json{{"stats", "x"}, {"pbp", {1, "a", nullptr}}, {"lineups", {{{"players", "x"}}}}}}) {
    const MatchAnalysis a = analyseMatch(r);
    EXPECT_FALSE(a.oppTracked);
    EXPECT_FALSE(a.netRating.has_value());
    EXPECT_TRUE(a.margin.empty() && a.lineups.empty() && a.top.empty() && a.usShots.empty());
    EXPECT_EQ(a.periods.size(), 4u) << "the four periods, all at 0";
  }
}

}  // namespace
}  // namespace troka::stats
