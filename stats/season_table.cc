/*
 * Turns season rows into the table's text cells: the box score's columns with a games column after
 * the name and the fouls-drawn column only when someone drew one, one row per player in the order
 * given, then a total row. Each cell is chosen by key, shooting columns from seasonShots and other
 * stats from seasonFigure for the mode, with a dash wherever no value exists. The total row sums
 * the rows into one SeasonRow and reads it through the same cells in total mode.
 */
#include "stats/season_table.h"

#include <cmath>
#include <string_view>

#include "stats/display.h"

namespace troka::stats {
namespace {

using C = Counters;

constexpr const char* kDash = "-";

constexpr LabelText kNoTooltip{"", ""};
constexpr LabelText kGamesHeader{"nav.matches", "Matchs"};
constexpr LabelText kPer30PointsHeader{"", "PTS/30"};
constexpr LabelText kEvalTooltip{"h.dbf2bf91", "Évaluation classique"};
constexpr LabelText kTsTooltip{"h.1ade9954",
                               "True Shooting % — calculé sur matchs avec stats détaillées"};
constexpr LabelText kAstToTooltip{"h.b900cb7d", "Ratio Passes / Balles Perdues"};
constexpr LabelText kPer30Mark{"h.7c408ebe", "per 30"};
constexpr LabelText kTotalMark{"h.5a537e20", "total"};

LabelText tooltipOf(std::string_view key) {
  if (key == "eval") return kEvalTooltip;
  if (key == "ts") return kTsTooltip;
  if (key == "astto") return kAstToTooltip;
  return kNoTooltip;
}

// Shooting columns take made and attempted from seasonShots whatever the mode, so fg2 reads "5/9"
// in average and total alike.
std::optional<ShotFamily> shotFamilyOf(std::string_view key) {
  if (key == "fgpct") return ShotFamily::FieldGoals;
  if (key == "fg2" || key == "pct2") return ShotFamily::Twos;
  if (key == "fg3" || key == "pct3") return ShotFamily::Threes;
  if (key == "ft" || key == "pctft") return ShotFamily::FreeThrows;
  return std::nullopt;
}

bool isPercentColumn(std::string_view key) {
  return key == "fgpct" || key == "pct2" || key == "pct3" || key == "pctft";
}

// A count as the mode writes it: whole sums in total mode, one decimal otherwise.
std::string countText(double value, SeasonMode mode) {
  return mode == SeasonMode::Total ? formatNumber(value) : formatOneDecimal(value);
}

// Checks run in order: name, games, shooting columns, then any figure seasonFigure gives for the
// mode; the cell starts as a dash in the column's tone and keeps it when none applies.
BoxCell cellOf(const SeasonRow& row, const SeasonColumn& column, SeasonMode mode) {
  const std::string_view key = column.key;
  BoxCell cell{kDash, column.tone};
  if (key == "name") {
    BoxRow label;
    label.id = row.id;
    label.name = row.name;
    cell.text = boxRowLabel(label);
  } else if (key == "games") {
    cell.text = formatNumber(row.games);
  } else if (const auto family = shotFamilyOf(key)) {
    if (const auto shots = seasonShots(row, *family))
      cell.text = isPercentColumn(key) ? getPct(shots->made, shots->attempted)
                                       : formatNumber(shots->made) + "/" + formatNumber(shots->attempted);
  } else if (const auto figure = seasonFigure(row, key, mode)) {
    // ts gets a percent sign, and astto an infinity sign when assists meet no turnover, as 5
    // assists and 0 turnovers do.
    if (key == "ts") cell.text = formatOneDecimal(*figure) + "%";
    else if (key == "astto") cell.text = std::isinf(*figure) ? "∞" : formatOneDecimal(*figure);
    else cell.text = countText(*figure, mode);
    // Plus/minus carries its sign and tone: 7 over 2 detailed games reads "+3.5" in "win", a
    // negative one "loss", zero "muted".
    if (key == "pm") {
      if (*figure > 0) cell.text = "+" + cell.text;
      cell.tone = *figure > 0 ? "win" : *figure < 0 ? "loss" : "muted";
    }
  } else if (key == "pm") {
    cell.tone = "muted";
  }
  return cell;
}

// The displayed rows summed as one season row: its games are the matches counted, its detailed
// games the detailed matches, so the same cells read it.
SeasonRow totalRow(const SeasonRows& season) {
  SeasonRow total;
  // Games come from the matches counted, not the sum of player games, so two players in three
  // matches give 3.
  total.games = season.matchesCounted;
  total.detailedGames = season.detailedMatches;
  for (const SeasonRow& row : season.rows) {
    addCounters(total.totals, row.totals,
                {&C::min, &C::pts, &C::pf, &C::pm2, &C::pm3, &C::ftm, &C::pa2, &C::pa3, &C::fta,
                 &C::oreb, &C::dreb, &C::ast, &C::tov, &C::stl, &C::blk, &C::fd, &C::pm});
    addCounters(total.detailed, row.detailed, {&C::pts, &C::min, &C::pm2, &C::pm3, &C::ftm});
    total.eval += row.eval;
  }
  return total;
}

}  // namespace

// Keeps boxColumns' order, inserting games straight after name and dropping fd unless
// `foulsDrawnShown`.
std::vector<SeasonColumn> seasonColumns(SeasonMode mode, bool foulsDrawnShown) {
  std::vector<SeasonColumn> columns;
  for (const BoxColumn& box : boxColumns()) {
    const std::string_view key = box.key;
    if (key == "fd" && !foulsDrawnShown) continue;
    SeasonColumn column{box.key, {box.headerKey, box.header}, box.tone, tooltipOf(key)};
    if (key == "pts" && mode == SeasonMode::Per30) column.header = kPer30PointsHeader;
    columns.push_back(column);
    if (key == "name") columns.push_back({"games", kGamesHeader, "muted", kNoTooltip});
  }
  return columns;
}

bool seasonFoulsDrawnShown(const std::vector<SeasonRow>& rows) {
  for (const SeasonRow& row : rows)
    if (row.totals.fd > 0) return true;
  return false;
}

SeasonTable seasonTable(const SeasonRows& season, SeasonMode mode) {
  SeasonTable table;
  table.columns = seasonColumns(mode, seasonFoulsDrawnShown(season.rows));
  if (mode == SeasonMode::Total) table.pointsMark = kTotalMark;
  if (mode == SeasonMode::Per30) table.pointsMark = kPer30Mark;
  for (const SeasonRow& row : season.rows) {
    SeasonTableRow out{"player", row.id, {}};
    for (const SeasonColumn& column : table.columns) out.cells.push_back(cellOf(row, column, mode));
    table.rows.push_back(std::move(out));
  }
  // No total row when nobody has a game or no match was counted.
  if (table.rows.empty() || season.matchesCounted == 0) return table;

  // The total row reads as total mode but for its name, its evaluation (one decimal, as the
  // box score's total) and its plus/minus, which no sum describes.
  const SeasonRow total = totalRow(season);
  SeasonTableRow out{"total", 0, {}};
  for (const SeasonColumn& column : table.columns) {
    const std::string_view key = column.key;
    // Total mode whatever the table's mode, so a total row shows 42 points where the player row
    // reads 10.5.
    BoxCell cell = cellOf(total, column, SeasonMode::Total);
    if (key == "name") cell.text = std::string(kSeasonTotalLabel.fr);
    // Without a detailed match the evaluation keeps the dash cellOf gave.
    if (key == "eval" && total.isDetailed()) cell.text = formatOneDecimal(total.eval);
    if (key == "pm") cell = {kDash, "muted"};
    out.cells.push_back(std::move(cell));
  }
  table.rows.push_back(std::move(out));
  return table;
}

// Per-30 mode also gets "Moyenne".
LabelText seasonModeButton(SeasonMode mode) {
  return mode == SeasonMode::Total ? LabelText{"common.total", "Total"}
                                   : LabelText{"common.average", "Moyenne"};
}

}  // namespace troka::stats
