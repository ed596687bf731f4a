/*
 * Checks sorting on three hand-built rows that cover a detailed player, a score-sheet player with
 * no minutes or detailed game, and a one-game detailed player, first as expected orders per mode
 * and key, then as the raw values of the score-sheet player.
 */
#include "stats/season_sort.h"

#include <gtest/gtest.h>

namespace troka::stats {
namespace {

SeasonRow player(int id, const char* name, int games, int detailedGames) {
  SeasonRow r;
  r.id = id;
  r.name = name;
  r.games = games;
  r.detailedGames = detailedGames;
  return r;
}

// 1: two detailed games. 2: four score-sheet games without minutes. 3: one detailed game.
std::vector<SeasonRow> threePlayers() {
  // Player 1: 20 points over 2 games give 10 a game and 15 per 30 minutes; 5 of 10 two-pointers
  // give 50 %.
  SeasonRow a = player(1, "zoé", 2, 2);
  a.totals.pts = a.detailed.pts = 20;
  a.totals.min = a.detailed.min = 40;
  a.totals.dreb = 10;
  a.totals.pm = 6;
  a.totals.pa2 = 10;
  a.totals.pm2 = a.detailed.pm2 = 5;
  a.eval = 20;

  // Player 2: 40 points over 4 games also give 10 a game, but without minutes per 30 reads 0, and
  // with nothing detailed there is no percentage.
  SeasonRow b = player(2, "Anna", 4, 0);
  b.totals.pts = 40;
  b.totals.pm2 = 20;

  // Player 3: 12 points in 10 minutes give 36 per 30; 3 of 4 two-pointers give 75 %.
  SeasonRow c = player(3, "bea", 1, 1);
  c.totals.pts = c.detailed.pts = 12;
  c.totals.min = c.detailed.min = 10;
  c.totals.dreb = 2;
  c.totals.pm = -4;
  c.totals.pa2 = 4;
  c.totals.pm2 = c.detailed.pm2 = 3;
  c.eval = 8;
  return {a, b, c};
}

const char* modeName(SeasonMode mode) {
  return mode == SeasonMode::Average ? "average" : mode == SeasonMode::Total ? "total" : "per 30";
}

TEST(SortSeasonRowsTest, EachModeComparesWhatItShows) {
  using M = SeasonMode;
  const struct {
    M mode;
    const char* key;
    bool desc;
    std::vector<int> expected;
  } kCases[] = {
      {M::Average, "pts", true, {3, 1, 2}},    // 12, 10, 10: the tie keeps its order
      {M::Average, "pts", false, {1, 2, 3}},
      {M::Per30, "pts", true, {3, 1, 2}},      // 36, 15, and 0 without minutes
      {M::Per30, "pts", false, {2, 1, 3}},
      {M::Average, "pct2", true, {3, 1, 2}},   // 75 %, 50 %, no value last...
      {M::Average, "pct2", false, {1, 3, 2}},  // ...in both directions
      {M::Average, "pm", true, {1, 3, 2}},     // +3, -4, and -999 without a detailed game
      {M::Average, "reb", true, {1, 3, 2}},    // 5, 2, 0
      {M::Per30, "reb", true, {1, 3, 2}},      // 7.5, 6, 0
      {M::Average, "eval", true, {1, 3, 2}},   // 10, 8, 0
      {M::Average, "fg2", true, {1, 3, 2}},    // attempts per detailed game: 5, 4, 0
      {M::Average, "games", true, {2, 1, 3}},
      {M::Average, "name", false, {2, 3, 1}},  // Anna, bea, zoé
      {M::Total, "pts", true, {2, 1, 3}},
      {M::Total, "eval", true, {1, 3, 2}},     // the summed evaluation, not the EVAL of the sums
      {M::Total, "pct2", false, {1, 3, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << modeName(c.mode) << " " << c.key << (c.desc ? " desc" : " asc"));
    // Fresh rows for every case, since sortSeasonRows reorders the vector in place.
    std::vector<SeasonRow> rows = threePlayers();

    sortSeasonRows(rows, c.key, c.desc, c.mode);

    std::vector<int> ids;
    for (const SeasonRow& r : rows) ids.push_back(r.id);
    EXPECT_EQ(ids, c.expected);
  }
}

TEST(SortSeasonRowsTest, ValuesOfAPlayerWithoutDetailedGameOrMinutes) {
  const SeasonRow b = threePlayers()[1];
  EXPECT_EQ(seasonSortValue(b, "pm", SeasonMode::Average), -999);
  EXPECT_EQ(seasonSortValue(b, "pts", SeasonMode::Per30), 0);
  // 40 points over 4 games; the average needs no detailed game.
  EXPECT_EQ(seasonSortValue(b, "pts", SeasonMode::Average), 10);
  for (const char* key : {"pctfg", "fgpct", "pct2", "pct3", "pctft", "ts"}) {
    SCOPED_TRACE(key);
    // No value at all, so these columns put the player last whichever way they sort.
    EXPECT_FALSE(seasonSortValue(b, key, SeasonMode::Average));
  }
}

}  // namespace
}  // namespace troka::stats
