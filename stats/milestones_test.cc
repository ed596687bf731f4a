/*
 * Drives milestonesOf with small records built by row and match, then looks for an expected event
 * with has(). has() matches type, stat, value and previous together. A detailed match is given one
 * play-by-play action; a score sheet gets an empty play-by-play.
 */
#include "stats/milestones.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace troka::stats {
namespace {

// The default court status lets a row qualify even without points or minutes.
Json row(int id, Json stats, const char* status = "court") {
  return {{"id", id}, {"name", "Léa"}, {"status", status}, {"stats", std::move(stats)}};
}
// A match with a play-by-play (detailed) or without (a score sheet).
Json match(std::vector<Json> rows, bool detailed) {
  Json pbp = detailed ? Json::array({{{"id", "1"}}}) : Json::array();
  return {{"stats", rows}, {"pbp", pbp}};
}

bool has(const std::vector<MilestoneEvent>& events, const std::string& type, const std::string& stat, double value,
         double previous) {
  return std::any_of(events.begin(), events.end(), [&](const MilestoneEvent& e) {
    return e.type == type && e.stat == stat && e.value == value && e.previous == previous;
  });
}

TEST(MilestonesTest, MatchRecordsBeatTheBestOfEveryMatchAndTheEvaluationCountsDetailedOnes) {
  const Json season = Json::array({match({row(4, {{"pts", 18}, {"ast", 2}})}, true),
                                   // a score sheet's points count; its evaluation does not
                                   match({row(4, {{"pts", 28}})}, false)});
  const Json archived = Json::array({match({row(4, {{"pts", 30}})}, false)});
  // All 31 points come from made shots (14 twos, 1 three), so the evaluation is 31 + 3 assists =
  // 34. The earlier best is the detailed 18 + 2 = 20.
  const Json now = match({row(4, {{"pts", 31}, {"ast", 3}, {"pm3", 1}, {"pa3", 1}, {"pm2", 14}, {"pa2", 14}})}, true);
  const auto events = milestonesOf(now, season, archived);
  EXPECT_TRUE(has(events, "match_record", "pts", 31, 30));
  EXPECT_TRUE(has(events, "match_record", "ast", 3, 2));
  EXPECT_TRUE(has(events, "match_record", "pm3", 1, 0));
  EXPECT_TRUE(has(events, "match_record", "eff", 34, 20)) << "against the detailed match's 18 + 2, not 28";

  // A score sheet of ours sets no evaluation record, and a player who did not play nothing at all.
  const Json sheet = match({row(4, {{"pts", 40}}), row(5, {{"pts", 0}}, "bench")}, false);
  const auto fromSheet = milestonesOf(sheet, season, archived);
  EXPECT_TRUE(std::none_of(fromSheet.begin(), fromSheet.end(), [](const auto& e) { return e.stat == "eff"; }));
  EXPECT_TRUE(std::none_of(fromSheet.begin(), fromSheet.end(), [](const auto& e) { return e.playerId == "5"; }));
}

TEST(MilestonesTest, SeasonAndCareerTotalsCrossingAThreshold) {
  Json season = Json::array();
  // Totals before the new match are 4 × 12 = 48 this season and 48 + 5 × 10 = 98 over the career.
  // Adding 55 gives 103 and 153, and 9 earlier games become 10.
  for (int i = 0; i < 4; ++i) season.push_back(match({row(4, {{"pts", 12}, {"ast", 1}})}, true));  // 48 pts
  Json archived = Json::array();
  for (int i = 0; i < 5; ++i) archived.push_back(match({row(4, {{"pts", 10}})}, false));  // 50 pts, 9 games
  const Json now = match({row(4, {{"pts", 55}})}, false);
  const auto events = milestonesOf(now, season, archived);
  EXPECT_TRUE(has(events, "season_milestone", "pts", 50, 103));
  EXPECT_TRUE(has(events, "season_milestone", "pts", 100, 103)) << "every threshold crossed at once";
  EXPECT_FALSE(has(events, "season_milestone", "pts", 150, 103));
  EXPECT_TRUE(has(events, "career_milestone", "pts", 100, 153));
  EXPECT_TRUE(has(events, "career_milestone", "games", 10, 10));
  for (const auto& e : events) {
    EXPECT_NE(e.stat, "eff") << "the evaluation of a score sheet does not count";
    EXPECT_EQ(e.broadcast, e.type == "career_milestone");
  }
  // events.front() may be a record or a milestone, so the key checked depends on its type.
  const Json stored = milestoneEventToJson(events.front(), "SAINT-JEAN", "2026-12-17T10:00:00.000Z");
  EXPECT_EQ(stored["processed"], false);
  EXPECT_TRUE(stored.contains(events.front().type == "match_record" ? "oldRecord" : "currentTotal"));
}

}  // namespace
}  // namespace troka::stats
