/*
 * Checks boxScoreTable against hand-worked cells. It builds two player lines under the full "us"
 * preset, then adds the team row that team rebounds or turnovers bring and the total row worked
 * from summed counters. It also covers tables asked for with no total or with no player.
 */
#include "stats/box_score.h"

#include <gtest/gtest.h>

namespace troka::stats {
namespace {

// Finds a cell by its column key rather than its position, so the cases hold whatever the column
// order; "?" stands for a key the table lacks.
std::string cell(const BoxTable& t, std::size_t row, const std::string& key) {
  for (std::size_t i = 0; i < t.columns.size(); ++i)
    if (t.columns[i] == key) return t.rows.at(row).cells.at(i).text;
  return "?";
}

TEST(BoxScoreTest, CellsOfAPlayerLine) {
  BoxRow lea{4, "Léa Martin", std::nullopt, {}, true};
  lea.stats.pts = 12, lea.stats.pm2 = 3, lea.stats.pa2 = 5, lea.stats.pm3 = 1, lea.stats.pa3 = 3;
  lea.stats.ftm = 3, lea.stats.fta = 4, lea.stats.oreb = 1, lea.stats.dreb = 4, lea.stats.ast = 5;
  lea.stats.stl = 2, lea.stats.tov = 3, lea.stats.pm = -4, lea.stats.timePlayed = 1505;
  BoxRow zoe{9, "Zoé", std::nullopt, {}, false};
  zoe.stats.min = 3;  // an old record: whole minutes only
  // TS%: 12 / (2 × (8 + 0.44 × 4)) = 61.5 %.
  const BoxTable t = boxScoreTable({lea, zoe}, "us", {}, std::nullopt, "TOTAL", "ÉQUIPE");
  // Worked for Léa: 1505 s gives 25:05, fg 4 of 8, eval 24 − 2 − 2 − 1 − 3 = 16, ast/tov 5 / 3 =
  // 1.67. Zoé has no attempt, so she shows the style's dash, and her 3 whole minutes read 3:00.
  // The full preset has 23 columns; "opp" drops min and pm, leaving 21.
  ASSERT_EQ(t.columns.size(), 23u);
  const struct {
    const char* key;
    const char* lea;
    const char* zoe;
  } cases[] = {
      {"name", "● #4 Léa", "#9 Zoé"}, {"min", "25:05", "3:00"}, {"fgpct", "50%", "—"}, {"fg2", "3/5", "—"},
      {"pct3", "33%", "—"},           {"ft", "3/4", "—"},       {"reb", "5", "0"},      {"eval", "16", "0"},
      {"ts", "61.5%", "—"},           {"astto", "1.67", "—"},   {"pm", "-4", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell(t, 0, c.key), c.lea) << c.key;
    EXPECT_EQ(cell(t, 1, c.key), c.zoe) << c.key;
  }
  // The last cell is the plus/minus, and −4 takes the "loss" tone.
  EXPECT_EQ(t.rows[0].cells.back().tone, "loss");
  EXPECT_EQ(boxPreset("opp").size(), 21u);
}

TEST(BoxScoreTest, TeamRowAndTotalRow) {
  BoxRow a{4, "A", std::nullopt, {}, false};
  a.stats.pts = 10, a.stats.pm2 = 5, a.stats.pa2 = 8, a.stats.oreb = 2, a.stats.pm = 3;
  BoxRow b{5, "B", std::nullopt, {}, false};
  b.stats.pts = 3, b.stats.pm3 = 1, b.stats.pa3 = 4, b.stats.tov = 1;

  // A coach technical alone makes no team row.
  TeamBucket tech;
  tech.techCoach = 1;
  // Two player rows plus the total: a bucket holding only a coach technical brings no team row.
  EXPECT_EQ(boxScoreTable({a, b}, "us", {}, tech, "TOTAL", "ÉQUIPE").rows.size(), 3u);

  TeamBucket team;
  team.oreb = 1, team.tov = 2;
  const BoxTable t = boxScoreTable({a, b}, "us", {"name", "pts", "fgpct", "reb", "tov", "min", "pm"}, team, "TOTAL",
                                   "ÉQUIPE");
  // Totals: points 10 + 3, field goals 6 of 12, rebounds 2 + 0 + the team's 1, turnovers 1 + the
  // team's 2. Under the default style, min and pm have no total.
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[2].kind, "team");
  EXPECT_EQ(cell(t, 2, "reb"), "1");
  EXPECT_EQ(cell(t, 2, "pts"), "–");
  EXPECT_EQ(t.rows[3].kind, "total");
  EXPECT_EQ(cell(t, 3, "pts"), "13");
  EXPECT_EQ(cell(t, 3, "fgpct"), "50%") << "from the sums: 6 of 12";
  EXPECT_EQ(cell(t, 3, "reb"), "3") << "with the team's rebound";
  EXPECT_EQ(cell(t, 3, "tov"), "3");
  EXPECT_EQ(cell(t, 3, "min"), "–");
  EXPECT_EQ(cell(t, 3, "pm"), "–");

  EXPECT_EQ(boxScoreTable({a}, "us", {}, std::nullopt, std::nullopt, "").rows.size(), 1u) << "no total asked";
  EXPECT_TRUE(boxScoreTable({}, "us", {}, std::nullopt, "TOTAL", "").rows.empty());
}

}  // namespace
}  // namespace troka::stats
