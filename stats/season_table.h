#pragma once
// The season statistics table as text: its columns, one row of cells per player and the TOTAL
// row, in average, total or per-30 mode. Pure: the view turns it into markup, translating the
// headers, tooltips and marks through their keys.
//
// The rows come in already sorted (season_sort.h); the table keeps their order.

#include <optional>
#include <string>
#include <vector>

#include "stats/box_score.h"
#include "stats/label_text.h"
#include "stats/season_figures.h"
#include "stats/season_rows.h"

namespace troka::stats {

struct SeasonColumn {
  const char* key;    // "name", "games", then the box score's column keys
  LabelText header;   // a key of "" when the header reads the same in every language
  const char* tone;   // as the box score's columns
  LabelText tooltip;  // a key and text of "" when the column has none
};

// The table's columns in display order; the points header reads "PTS/30" in per-30 mode and the
// fouls-drawn column is left out unless `foulsDrawnShown`.
std::vector<SeasonColumn> seasonColumns(SeasonMode mode, bool foulsDrawnShown);

// Whether the fouls-drawn column is shown: some row drew a foul.
bool seasonFoulsDrawnShown(const std::vector<SeasonRow>& rows);

struct SeasonTableRow {
  std::string kind;  // "player" | "total"
  int id = 0;        // the player's jersey number; 0 on the total row
  std::vector<BoxCell> cells;  // one per column; the +/- tone is "win", "loss" or "muted"
};

struct SeasonTable {
  std::vector<SeasonColumn> columns;
  // One row per player in the order given, then TOTAL when a match was counted (its name cell
  // holds kSeasonTotalLabel's French text). Empty when no player has a game: the view shows
  // kNoSeasonStats.
  std::vector<SeasonTableRow> rows;
  // The small mark beside the points in total and per-30 modes.
  std::optional<LabelText> pointsMark;
};

SeasonTable seasonTable(const SeasonRows& season, SeasonMode mode);

// The mode button's label: "Total" in total mode, "Moyenne" otherwise.
LabelText seasonModeButton(SeasonMode mode);

inline constexpr LabelText kNoSeasonStats{"h.fb9df154", "Aucune stat enregistrée."};
inline constexpr LabelText kSeasonTotalLabel{"x.5c6505ae", "TOTAL"};

}  // namespace troka::stats
