/*
 * Checks the play-time repair on a match of two 20-minute halves. One stint has clocks and one has
 * only a duration, a third player is in no stint, a second run must change nothing, and a match
 * without stints is left as it was.
 */
#include "match/past_match_repairs.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

// Builds a stat row whose `min` is truncated seconds, so 100 s gives 1 minute.
Json row(int id, int seconds) { return {{"id", id}, {"name", "P"}, {"stats", {{"timePlayed", seconds}, {"min", seconds / 60}}}}; }

TEST(PastMatchRepairsTest, TimeOnCourtComesFromTheStintsInTheMatchsOwnFormat) {
  // Two halves of 20 minutes; a stint from 5:00 of the first half to 15:00 of the second.
  Json m = {{"matchOpts", {{"quarters", 2}, {"minutes", 20}}},
            {"stats", {row(4, 100), row(5, 0), row(9, 42)}},
            {"lineups", {{{"players", {4, 5}}, {"startQ", 1}, {"startTime", 300}, {"endQ", 2}, {"endTime", 900}, {"duration", 1}},
                         {{"players", {5}}, {"duration", 60}}}}};
  ASSERT_TRUE(repairMatchPlayTime(m));
  // The first stint's clocks give 600 s even though its `duration` is 1.
  EXPECT_EQ(m["stats"][0]["stats"]["timePlayed"], 600);
  EXPECT_EQ(m["stats"][0]["stats"]["min"], 10);
  // 660 is the clocked 600 of the first stint plus the 60-second `duration` of the second stint,
  // which has no clocks.
  EXPECT_EQ(m["stats"][1]["stats"]["timePlayed"], 660) << "a stint without clocks counts its duration";
  EXPECT_EQ(m["stats"][2]["stats"]["timePlayed"], 42) << "a player in no stint keeps his time";
  // Every row now stores its summed time, so the equality check skips them all.
  EXPECT_FALSE(repairMatchPlayTime(m)) << "a repaired match has nothing more to change";

  Json noStints = {{"stats", {row(4, 100)}}};
  // With no `lineups` key the function returns before touching any row.
  EXPECT_FALSE(repairMatchPlayTime(noStints));
  EXPECT_EQ(noStints["stats"][0]["stats"]["timePlayed"], 100);
}

}  // namespace
}  // namespace troka::match
