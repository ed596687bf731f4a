/*
 * Turns player rows into a display table. Columns are chosen by key from a fixed catalogue,
 * falling back to a side's preset. Each player line is formatted by `cellOf`. An optional team
 * line shows rebounds and turnovers not credited to a player. An optional total line formats the
 * summed counters through the same `cellOf` path. BoxStyle switches the on-court marker,
 * evaluation display, pair display and total-row exceptions.
 */
#include "stats/box_score.h"

#include <cmath>

#include "stats/display.h"
#include "stats/evaluation.h"
#include "stats/rates.h"
#include "stats/rounding.h"

namespace troka::stats {

namespace {

std::string pct(double made, double attempts, const char* dash) {
  // No attempts gives the dash instead of a 0/0 percentage.
  return attempts > 0 ? getPct(made, attempts) : dash;
}
std::string pair(double made, double attempts, const char* dash, bool always = false) {
  // With `always` set, 0/0 is written out instead of the dash.
  return attempts > 0 || always ? formatNumber(made) + "/" + formatNumber(attempts) : dash;
}

std::string firstWord(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  // Skips leading spaces and stops at the next space. "  Jean Paul" gives "Jean"; with no further
  // space npos makes it run to the end; empty or all-space text gives "".
  return text.substr(start, text.find(' ', start) - start);
}

// The cell of one column for a line (players and total alike).
BoxCell cellOf(const std::string& key, const Counters& c, const char* tone, const BoxStyle& style) {
  const char* kDash = style.dash;
  // A key not matched below keeps empty text with the column's tone.
  BoxCell cell{"", tone};
  if (key == "pts") cell.text = formatNumber(c.pts);
  else if (key == "min") {
    // Seconds on court are preferred, else 60 × minutes. For example, timePlayed 0 and min 12
    // gives 720 seconds.
    const double seconds = c.timePlayed > 0 ? c.timePlayed : 60 * c.min;
    cell.text = seconds > 0 ? formatCourtTime(seconds) : kDash;
  } else if (key == "fgpct") cell.text = pct(c.fieldGoalsMade(), c.fieldGoalAttempts(), kDash);
  else if (key == "fg2") cell.text = pair(c.pm2, c.pa2, kDash, style.pairsAlways);
  else if (key == "pct2") cell.text = pct(c.pm2, c.pa2, kDash);
  else if (key == "fg3") cell.text = pair(c.pm3, c.pa3, kDash, style.pairsAlways);
  else if (key == "pct3") cell.text = pct(c.pm3, c.pa3, kDash);
  else if (key == "ft") cell.text = pair(c.ftm, c.fta, kDash, style.pairsAlways);
  else if (key == "pctft") cell.text = pct(c.ftm, c.fta, kDash);
  else if (key == "reb") cell.text = formatNumber(c.rebounds());
  else if (key == "oreb") cell.text = formatNumber(c.oreb);
  else if (key == "dreb") cell.text = formatNumber(c.dreb);
  else if (key == "ast") cell.text = formatNumber(c.ast);
  else if (key == "stl") cell.text = formatNumber(c.stl);
  else if (key == "blk") cell.text = formatNumber(c.blk);
  else if (key == "tov") cell.text = formatNumber(c.tov);
  else if (key == "pf") cell.text = formatNumber(c.pf);
  else if (key == "fd") cell.text = formatNumber(c.fd);
  else if (key == "eval") {
    const double e = calcEVAL(c);
    // The dash when evaluation is hidden. Otherwise it is either formatted with one decimal, or
    // rounded half-up to one decimal and written by `formatNumber`.
    cell.text = !style.evalShown ? kDash : style.evalOneDecimal ? formatOneDecimal(e) : formatNumber(roundHalfUp(e, 1));
  }
  else if (key == "ts") {
    const auto ts = analytics::tsPct(c);
    // A missing true-shooting value shows the dash.
    cell.text = ts ? formatNumber(*ts) + "%" : kDash;
  } else if (key == "astto") {
    const auto r = analytics::astTovRatio(c);
    cell.text = r ? formatNumber(*r) : kDash;
  } else if (key == "pm") {
    cell.text = formatPM(c.pm);
    // Plus-minus is the only cell whose tone depends on its value: positive shows as a win,
    // negative as a loss, zero as muted.
    cell.tone = c.pm > 0 ? "win" : c.pm < 0 ? "loss" : "muted";
  }
  return cell;
}

}  // namespace

// Linear search of the static catalogue. The pointer stays valid for the whole program; an unknown
// key gives null.
const BoxColumn* findBoxColumn(const std::string& key) {
  for (const BoxColumn& c : boxColumns())
    if (key == c.key) return &c;
  return nullptr;
}

const std::vector<BoxColumn>& boxColumns() {
  // Built once on first use. The order here is the default column order that `boxPreset` returns.
  static const std::vector<BoxColumn> columns = {
      {"name", "role.player", "Joueur", "name"}, {"pts", "abbr.points", "PTS", "pts"},
      {"min", "abbr.minutes", "MIN", "muted"},   {"fgpct", "", "FG%", ""},
      {"fg2", "", "2PTS", ""},                   {"pct2", "", "2PTS%", "muted"},
      {"fg3", "", "3PTS", ""},                   {"pct3", "", "3PTS%", "muted"},
      {"ft", "abbr.freeThrows", "LF", ""},       {"pctft", "z.ftPctShort", "LF %", "muted"},
      {"reb", "abbr.rebounds", "RT", ""},        {"oreb", "abbr.offRebounds", "RO", "muted"},
      {"dreb", "abbr.defRebounds", "RD", "muted"}, {"ast", "abbr.assists", "PD", ""},
      {"stl", "abbr.steals", "INT", ""},         {"blk", "abbr.blocks", "CT", "blk"},
      {"tov", "abbr.turnovers", "BP", "tov"},    {"pf", "abbr.fouls", "FP", ""},
      {"fd", "abbr.foulsDrawn", "FPP", ""},      {"eval", "stat.evalShort", "Éval", "eval"},
      {"ts", "", "TS%", "ts"},                   {"astto", "", "AST/TO", "astto"},
      {"pm", "", "+/-", "pm"},
  };
  return columns;
}

std::vector<std::string> boxPreset(const std::string& side) {
  std::vector<std::string> out;
  for (const BoxColumn& c : boxColumns())
    if (side != "opp" || (std::string(c.key) != "min" && std::string(c.key) != "pm")) out.push_back(c.key);
  return out;
}

// The team line appears only when at least one team counter is non-zero.
bool teamRowShown(const TeamBucket& team) { return team.oreb != 0 || team.dreb != 0 || team.tov != 0; }

std::string boxRowLabel(const BoxRow& row) {
  // An explicit label wins. Otherwise, for example, id 7 on court named "Jean Dupont" gives "● #7
  // Jean".
  if (row.label) return *row.label;
  return std::string(row.onCourt ? "● " : "") + "#" + std::to_string(row.id) + " " + firstWord(row.name);
}

BoxRow boxRowOf(const Json& p) {
  BoxRow row;
  if (!p.is_object()) return row;
  const Json id = p.value("id", Json());
  // Only numbers with magnitude below 1e6 are kept, truncated toward zero (12.7 gives 12);
  // anything else gives 0.
  row.id = id.is_number() && std::fabs(id.get<double>()) < 1e6 ? static_cast<int>(id.get<double>()) : 0;
  const Json name = p.value("name", Json());
  row.name = name.is_string() ? name.get<std::string>() : "";
  // Missing or unreadable stats give all-zero counters.
  row.stats = readCounters(p.value("stats", Json())).value_or(Counters{});
  // On court only when status is exactly the string "court".
  row.onCourt = p.value("status", Json()) == "court";
  return row;
}

BoxTable boxScoreTable(const std::vector<BoxRow>& rows, const std::string& side, std::vector<std::string> columns,
                       const std::optional<TeamBucket>& team, const std::optional<std::string>& totalLabel,
                       const std::string& teamLabel, const BoxStyle& style) {
  BoxTable table;
  // An empty list uses the side's preset. Unknown keys are dropped; repeated keys stay.
  for (const std::string& key : columns.empty() ? boxPreset(side) : columns)
    if (findBoxColumn(key)) table.columns.push_back(key);
  const auto lineRow = [&](const std::string& kind, const std::string& label, const Counters& c, bool onCourt) {
    BoxTableRow out{kind, {}, onCourt};
    for (const std::string& key : table.columns) {
      // Every key in `table.columns` passed the lookup above, so this lookup always finds it.
      const BoxColumn& col = *findBoxColumn(key);
      out.cells.push_back(key == "name" ? BoxCell{label, "name"} : cellOf(key, c, col.tone, style));
    }
    return out;
  };
  Counters total;
  double evalOfRows = 0;
  for (const BoxRow& r : rows) {
    BoxRow labelled = r;
    // The dot appears only when the style asks for it, but the row's own on-court flag keeps the
    // real status.
    labelled.onCourt = r.onCourt && style.markOnCourt;
    table.rows.push_back(lineRow("player", boxRowLabel(labelled), r.stats, r.onCourt));
    // The sum of per-row evaluations is kept apart from the summed counters, so the total line can
    // show it instead of the evaluation computed from the total.
    evalOfRows += calcEVAL(r.stats);
    // Only the listed fields are summed into the total line.
    addCounters(total, r.stats,
                {&Counters::pts, &Counters::pm2, &Counters::pa2, &Counters::pm3, &Counters::pa3, &Counters::ftm,
                 &Counters::fta, &Counters::oreb, &Counters::dreb, &Counters::ast, &Counters::stl, &Counters::blk,
                 &Counters::tov, &Counters::pf, &Counters::fd, &Counters::pm, &Counters::timePlayed, &Counters::min});
  }
  const bool teamShown = team && teamRowShown(*team);
  if (teamShown) {
    BoxTableRow out{"team", {}, false};
    for (const std::string& key : table.columns) {
      const BoxColumn& col = *findBoxColumn(key);
      // Team cells show an en dash, except the name and the rebound and turnover columns.
      BoxCell cell{"–", col.tone};
      if (key == "name") cell = {teamLabel, "name"};
      if (key == "reb") cell.text = formatNumber(team->oreb + team->dreb);
      if (key == "oreb") cell.text = formatNumber(team->oreb);
      if (key == "dreb") cell.text = formatNumber(team->dreb);
      if (key == "tov") cell.text = formatNumber(team->tov);
      out.cells.push_back(cell);
    }
    table.rows.push_back(out);
    // Team counters go into the total after the team line is built, so they count in the total but
    // not in `evalOfRows`.
    total.oreb += team->oreb;
    total.dreb += team->dreb;
    total.tov += team->tov;
  }
  // A total line needs a label and at least one player row.
  if (totalLabel && !rows.empty()) {
    BoxTableRow out = lineRow("total", *totalLabel, total, false);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const std::string& key = table.columns[i];
      // Plus-minus is always dashed in the total. Time is dashed unless `totalTime` is set.
      if (key == "pm" || (key == "min" && !style.totalTime)) out.cells[i] = {"–", "muted"};
      // The summed row evaluations replace the total's evaluation only when both flags are on.
      if (key == "eval" && style.totalEvalOfRows && style.evalShown) out.cells[i].text = formatOneDecimal(evalOfRows);
    }
    table.rows.push_back(out);
  }
  return table;
}

}  // namespace troka::stats
