#pragma once
// How the season table sorts when a header is clicked. In average and per-30 modes a column
// compares the figure it shows (per game, per detailed game or per 30 minutes); in total mode the
// plain rules of every stat table apply (stat_sort.h), but for the evaluation, which compares the
// summed evaluation the column shows. Rows without a value come last in either direction; ties
// keep their order. Pure.

#include <optional>
#include <string_view>
#include <vector>

#include "stats/season_figures.h"
#include "stats/season_rows.h"

namespace troka::stats {

// The value `key` compares in `mode` (the name column compares apart):
//   average and per 30: `pts` as its cell, 0 without minutes in per 30; `min`, `pf` per game;
//   rebounds, assists, steals, blocks, turnovers, fouls drawn as their cells, 0 without a value;
//   `eval`/`eff` the evaluation per detailed game (0 without one); the percentages made /
//   attempted, none without a detailed game or an attempt; `ts` as its cell; `pm` per detailed
//   game, −999 without one; `astto` and `games` as in total mode; any other key (the attempt columns) per detailed game.
//   total: `games`; `eval`/`eff` the summed evaluation; otherwise plainSortValue().
std::optional<double> seasonSortValue(const SeasonRow& row, std::string_view key, SeasonMode mode);

// Sorts `rows` by `key` ("name" compares names in lower case), descending when `desc`.
void sortSeasonRows(std::vector<SeasonRow>& rows, std::string_view key, bool desc, SeasonMode mode);

}  // namespace troka::stats
