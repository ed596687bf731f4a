/*
 * Builds a three-player match from actions listed oldest first, then checks the rebuilt lines of
 * each period, the time-tag parsing and the stat sort order.
 */
#include "stats/quarter_lines.h"

#include <gtest/gtest.h>

#include "stats/stat_sort.h"

namespace troka::stats {
namespace {

// Stored points of 99 show that a rebuilt line never carries the stored stats over.
Json row(int id, const char* name) { return {{"id", id}, {"name", name}, {"status", "bench"}, {"stats", {{"pts", 99}}}}; }

// Play-by-play written oldest first here; stored newest first.
Json match(std::vector<Json> oldestFirst, Json opts = Json()) {
  Json pbp = Json::array();
  // Reversing reproduces the stored newest-first order that quarterLines undoes.
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) pbp.push_back(*it);
  return {{"stats", {row(4, "Hugo"), row(5, "Léo"), row(12, "Yanis")}}, {"pbp", pbp}, {"matchOpts", opts}};
}

Json action(const char* time, Json data) { return {{"time", time}, {"actionData", data}}; }

Json line(const Json& lines, int id) {
  for (const Json& r : lines)
    if (r["id"] == id) return r["stats"];
  // A null result for an absent id makes every comparison on it fail.
  return Json();
}

// Q2 trace: the Q2 tag credits nothing to Q1's leftover time. 9:00 credits 60 s to 4 and to 5, who
// was on court as Q1's passer. 5:00 adds 240 s to 4 before he leaves. 4:00 adds 60 s to 12. The OT
// tag breaks, and the final credit adds 240 s, giving 300 s each.
TEST(QuarterLinesTest, CountsThePeriodsActionsAndItsTimeOnCourt) {
  const Json m = match({
      action("[Q1 9:30]", {{"type", "2PM"}, {"playerId", 4}, {"assistId", 5}}),
      action("[Q2 9:00]", {{"type", "PF"}, {"playerId", 4}, {"tovType", "offensive"}}),
      action("[Q2 5:00]", {{"type", "SUB_OUT"}, {"playerId", 4}}),
      action("[Q2 5:00]", {{"type", "SUB_IN"}, {"playerId", 12}}),
      action("[Q2 4:00]", {{"type", "FTM"}, {"playerId", 12}, {"drawnById", 12}}),
      action("[OT 4:00]", {{"type", "3PM"}, {"playerId", 12}}),
  });
  EXPECT_EQ(quarterLines(m, 0), m["stats"]) << "the whole match reads the stored rows";

  const Json q1 = quarterLines(m, 1);
  EXPECT_EQ(line(q1, 4)["pts"], 2);
  EXPECT_EQ(line(q1, 5)["ast"], 1);
  EXPECT_EQ(line(q1, 4)["timePlayed"], 600) << "a starter is on court the whole period";
  EXPECT_EQ(line(q1, 12)["timePlayed"], 0);

  const Json q2 = quarterLines(m, 2);
  EXPECT_EQ(line(q2, 4)["pf"], 1);
  EXPECT_EQ(line(q2, 4)["tov"], 1) << "an offensive foul is a turnover as well";
  EXPECT_EQ(line(q2, 4)["timePlayed"], 300);
  EXPECT_EQ(line(q2, 12)["timePlayed"], 300) << "in at 5:00 and on court to the end";
  EXPECT_EQ(line(q2, 12)["min"], 5);
  EXPECT_EQ(line(q2, 12)["pts"], 1) << "the overtime basket counts in no period";
  EXPECT_EQ(line(q2, 12)["fd"], 1);
  EXPECT_EQ(line(q2, 4)["pm"], 0);
  EXPECT_EQ(line(quarterLines(m, 3), 12)["pts"], 0);
}

// Player 4 first appears at Q1 7:00 and is credited 60 s. The Q2 tag credits the remaining 420 s,
// for 480 in all. In Q2 he leaves at 8:00 with nothing elapsed.
TEST(QuarterLinesTest, TimeFollowsTheMatchsOwnPeriodLength) {
  // Eight-minute quarters: a starter who plays all of Q1 has 480 seconds, not 600.
  const Json m = match({action("[Q1 7:00]", {{"type", "2PA"}, {"playerId", 4}}),
                        action("[Q2 8:00]", {{"type", "SUB_OUT"}, {"playerId", 4}})},
                       {{"minutes", 8}});
  EXPECT_EQ(line(quarterLines(m, 1), 4)["timePlayed"], 480);
  EXPECT_EQ(line(quarterLines(m, 2), 4)["timePlayed"], 0);
}

TEST(QuarterLinesTest, ReadsTimeTags) {
  const struct {
    const char* tag;
    int period, seconds;
  } cases[] = {{"[Q2 7:32]", 2, 452}, {"[OT 3:10]", 5, 190}, {"[OT2 0:05]", 6, 5}, {"no tag", 0, -1}, {"[Q3 x:10]", 3, -1}};
  for (const auto& c : cases) {
    const TimeTag t = readTimeTag(c.tag);
    EXPECT_EQ(t.period, c.period) << c.tag;
    EXPECT_EQ(t.seconds, c.seconds) << c.tag;
  }
}

// Sorting by field-goal percentage, B and D tie at 50 % and keep their input order, C has 0 %, and
// A has no attempt, so no value, and comes last in both directions.
TEST(StatSortTest, RowsWithoutAValueComeLastAndTiesKeepTheirOrder) {
  struct R {
    const char* name;
    Counters c;
  };
  Counters shooter, noShot, sameAsShooter, misser;
  shooter.pm2 = 1, shooter.pa2 = 2;
  sameAsShooter.pm2 = 2, sameAsShooter.pa2 = 4;
  misser.pa2 = 3;
  for (bool desc : {true, false}) {
    std::vector<R> rows = {{"A", noShot}, {"B", shooter}, {"C", misser}, {"D", sameAsShooter}};
    sortByValue(rows, [](const R& r) { return plainSortValue({&r.c}, "pctfg"); }, desc);
    std::string order;
    for (const R& r : rows) order += r.name;
    EXPECT_EQ(order, desc ? "BDCA" : "CBDA");
  }
  SortState s;
  s.click("pts");
  EXPECT_FALSE(s.desc) << "the same key reverses";
  s.click("ast");
  EXPECT_TRUE(s.desc) << "a new key sorts descending";
  EXPECT_EQ(s.key, "ast");
}

}  // namespace
}  // namespace troka::stats
