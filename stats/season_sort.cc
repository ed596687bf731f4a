/*
 * Gives a season row the value a column sorts on for each key and mode, and sorts rows by that
 * value or by name through stat_sort's helpers. Outside total mode the value is mostly the
 * seasonFigure the cell shows, with fixed fallbacks where none exists.
 */
#include "stats/season_sort.h"

#include <algorithm>

#include "stats/stat_sort.h"

namespace troka::stats {
namespace {

bool isPercentKey(std::string_view key) {
  return key == "pctfg" || key == "fgpct" || key == "pct2" || key == "pct3" || key == "pctft";
}

bool isDetailedCount(std::string_view key) {
  return key == "reb" || key == "oreb" || key == "dreb" || key == "ast" || key == "stl" ||
         key == "blk" || key == "tov" || key == "fd";
}

// Where a player without a detailed game sorts on +/-: below any real average.
constexpr double kNoPlusMinus = -999;

}  // namespace

std::optional<double> seasonSortValue(const SeasonRow& row, std::string_view key, SeasonMode mode) {
  const SortSubject plain{&row.totals, &row.detailed};
  if (key == "games") return row.games;
  if (mode == SeasonMode::Total) {
    if (key == "eval" || key == "eff") return row.eval;
    return plainSortValue(plain, key);
  }
  // Counts fall back to 0, not to no value, so a player without detail sorts among the zeros
  // instead of last.
  if (key == "pts" || isDetailedCount(key)) return seasonFigure(row, key, mode).value_or(0);
  if (key == "min" || key == "pf") return seasonFigure(row, key, mode);
  if (key == "eval" || key == "eff") return seasonFigure(row, key, SeasonMode::Average).value_or(0);
  if (isPercentKey(key)) return row.isDetailed() ? plainSortValue(plain, key) : std::nullopt;
  if (key == "ts") return seasonFigure(row, key, mode);
  if (key == "pm") return seasonFigure(row, key, SeasonMode::Average).value_or(kNoPlusMinus);
  if (key == "astto") return plainSortValue(plain, key);
  const std::optional<double> sum = plainSortValue(plain, key);
  if (!sum) return std::nullopt;
  // Remaining keys, the attempt columns, are divided by detailed games floored at 1: 10 two-point
  // attempts over 2 detailed games give 5, and a row with none keeps its raw sum.
  return *sum / std::max(row.detailedGames, 1);
}

void sortSeasonRows(std::vector<SeasonRow>& rows, std::string_view key, bool desc, SeasonMode mode) {
  if (key == "name") {
    sortByName(rows, [](const SeasonRow& row) { return row.name; }, desc);
    return;
  }
  sortByValue(rows, [&](const SeasonRow& row) { return seasonSortValue(row, key, mode); }, desc);
}

}  // namespace troka::stats
