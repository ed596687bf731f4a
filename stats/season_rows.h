#pragma once
// A season's figures per player: the sums behind the season table and behind the distribution
// charts. A match line belongs to the roster player who is the same person (jersey numbers change
// during a season, names get corrected), else to the row of its own jersey number.
//
// Pure: the matches (see season_model.h) and the roster come in; nothing is kept.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "stats/counters.h"
#include "stats/season_model.h"

namespace troka::stats {

// One player's season in the statistics table.
struct SeasonRow {
  int id = 0;  // jersey number: the roster's, else the one the lines carried
  std::string name;
  int games = 0;          // matches played
  int detailedGames = 0;  // of which recorded in detail
  // Over every match played: min, pts, pf, pm2, pm3, ftm. Over detailed matches only: pa2, pa3,
  // fta, oreb, dreb, ast, tov, stl, blk, fd, pm. Made shots are counted in score-sheet matches
  // too, attempts only where misses were recorded, so percentages read `detailed`.
  Counters totals;
  // The `det_` sums: pts, pm2, pm3, ftm and min over detailed matches only.
  Counters detailed;
  // The classic evaluation summed over detailed matches (the table's `eval` and `eff`).
  double eval = 0;

  bool isDetailed() const { return detailedGames > 0; }
};

// What the season table counts.
struct SeasonTableScope {
  // 0 for the whole match, else a quarter 1 to 4: only matches with a play-by-play count, with
  // the lines rebuilt for that quarter (quarter_lines.h).
  int period = 0;
  // The player's own scope: only that jersey number's row is kept.
  std::optional<int> selfScopeId;
};

struct SeasonRows {
  // Players with at least one game: the roster's in roster order, then the others in the order
  // they first appear.
  std::vector<SeasonRow> rows;
  int matchesCounted = 0;   // for a quarter, only matches with a play-by-play count
  int detailedMatches = 0;  // of the counted ones, by the quick detail test on the whole match
};

// The season table's rows over `matches` (forfeits already left out) for `roster`. A line counts
// as a game when it passes the season table's appearance test.
SeasonRows aggregateSeasonRows(const MatchList& matches, const Json& roster,
                               const SeasonTableScope& scope = {});

// One player's season sums for the distribution charts.
struct PlayerSeasonSums {
  int id = 0;
  std::string name;
  int games = 0;  // lines that pass the distribution charts' appearance test
  // min, pts, pm2, pm3, ftm, oreb, dreb, ast, stl, blk, tov, pf, pa2, pa3, fta of every line;
  // pm of the lines counted as games.
  Counters totals;
};

// The distribution charts' sums over `matches` for `roster`: roster players first, then the others
// by first appearance; players without minutes, points, made shots, assists or rebounds left out.
std::vector<PlayerSeasonSums> aggregateSeasonByPlayer(const MatchList& matches, const Json& roster);

}  // namespace troka::stats
