#pragma once
// The figures of a season row in each display mode, before they are written out: what the season
// table's cells show and what its sort compares, so both read them from one place.
//
// With g the games and d the detailed games: the average mode divides by g what every match
// counts (points, minutes, fouls) and by d what only detailed matches count; the per-30 mode
// scales points by all minutes and the detailed-only counters by detailed minutes. Shooting,
// TS% and AST/TO read the same in every mode.

#include <optional>
#include <string_view>

#include "stats/counters.h"
#include "stats/season_rows.h"

namespace troka::stats {

enum class SeasonMode { Average, Total, Per30 };

// The view's two toggles. They exclude each other: switching one on switches the other off.
struct SeasonModeToggles {
  bool total = false;
  bool per30 = false;

  void toggleTotal();
  void togglePer30();
  SeasonMode mode() const;
};

// Made and attempted shots of one kind from the detailed sums (`det_` made over the attempts
// recorded in detailed matches).
struct ShotSplit {
  double made = 0;
  double attempted = 0;
};

// The shot families of the table: "fg" (two and three points), "2", "3", "ft".
enum class ShotFamily { FieldGoals, Twos, Threes, FreeThrows };

// nullopt for a player without detailed games or without an attempt of that family.
std::optional<ShotSplit> seasonShots(const SeasonRow& row, ShotFamily family);

// The figure of `key` in `mode`; nullopt where the cell reads "-":
//   pts      average pts/g; total pts; per 30 pts/min × 30 (none without minutes)
//   min, pf  total the sum; otherwise the sum / g
//   reb oreb dreb ast stl blk tov fd
//            detailed only: average sum/d; total the sum; per 30 sum / detailed minutes × 30
//            (none without detailed minutes)
//   eval eff detailed only: total round(eval); otherwise eval/d
//   pm       detailed only: total the sum; otherwise pm/d
//   ts       detailed only: analytics::tsPct of det_pts over pa2, pa3 and fta (so none below
//            one full attempt, as everywhere else TS% is shown)
//   astto    detailed only: ast/tov; +infinity without a turnover but with an assist; none with
//            neither
// nullopt for any other key.
std::optional<double> seasonFigure(const SeasonRow& row, std::string_view key, SeasonMode mode);

}  // namespace troka::stats
