/*
 * Turns a season row into one figure per key, as a total, a per-game average or a per-30-minutes
 * rate. Counters kept in every match use all games and total minutes. Counters kept only in
 * detailed matches divide by detailedGames and take per-30 on the detailed minutes.
 * SeasonModeToggles holds the two exclusive switches that pick the mode, and seasonShots pairs
 * makes with attempts for one shot family.
 */
#include "stats/season_figures.h"

#include <limits>

#include "stats/rates.h"
#include "stats/rounding.h"

namespace troka::stats {
namespace {

using C = Counters;

// The counters only detailed matches add to.
std::optional<Counter> detailedCounter(std::string_view key) {
  // Each key maps to a pointer to a Counters member; any other key gives nullopt.
  static constexpr struct {
    std::string_view key;
    Counter counter;
  } kCounters[] = {{"oreb", &C::oreb}, {"dreb", &C::dreb}, {"ast", &C::ast}, {"stl", &C::stl},
                   {"blk", &C::blk},   {"tov", &C::tov},   {"fd", &C::fd}};
  for (const auto& c : kCounters)
    if (c.key == key) return c.counter;
  return std::nullopt;
}

double detailedSum(const SeasonRow& row, std::string_view key) {
  if (key == "reb") return row.totals.rebounds();
  // Callers check the key with detailedCounter first; an unknown key would dereference an empty
  // optional.
  return row.totals.*(*detailedCounter(key));
}

// Not rounded: 12 points in 24 minutes gives 15.
std::optional<double> per30(double sum, double minutes) {
  if (!isPositiveFinite(minutes)) return std::nullopt;
  return sum / minutes * 30;
}

// Counters every match adds to: the sum in total mode, per game otherwise.
double perGame(const SeasonRow& row, double sum, SeasonMode mode) {
  // Any mode other than Total divides by games, so min and pf in Per30 mode also get a per-game
  // figure.
  return mode == SeasonMode::Total ? sum : sum / row.games;
}

}  // namespace

void SeasonModeToggles::toggleTotal() {
  total = !total;
  // The switches exclude each other: turning one on turns the other off, and turning one off
  // leaves both off, which reads as Average.
  if (total) per30 = false;
}

void SeasonModeToggles::togglePer30() {
  per30 = !per30;
  if (per30) total = false;
}

SeasonMode SeasonModeToggles::mode() const {
  if (total) return SeasonMode::Total;
  return per30 ? SeasonMode::Per30 : SeasonMode::Average;
}

std::optional<ShotSplit> seasonShots(const SeasonRow& row, ShotFamily family) {
  if (!row.isDetailed()) return std::nullopt;
  // Makes come from the detailed counters and attempts from the totals.
  const Counters& made = row.detailed;
  const Counters& att = row.totals;
  ShotSplit split;
  switch (family) {
    case ShotFamily::FieldGoals: split = {made.pm2 + made.pm3, att.pa2 + att.pa3}; break;
    case ShotFamily::Twos: split = {made.pm2, att.pa2}; break;
    case ShotFamily::Threes: split = {made.pm3, att.pa3}; break;
    case ShotFamily::FreeThrows: split = {made.ftm, att.fta}; break;
  }
  if (!isPositiveFinite(split.attempted)) return std::nullopt;
  return split;
}

std::optional<double> seasonFigure(const SeasonRow& row, std::string_view key, SeasonMode mode) {
  // No games means no value, before any division.
  if (row.games == 0) return std::nullopt;
  if (key == "pts") {
    if (mode == SeasonMode::Per30) return per30(row.totals.pts, row.totals.min);
    return perGame(row, row.totals.pts, mode);
  }
  if (key == "min") return perGame(row, row.totals.min, mode);
  if (key == "pf") return perGame(row, row.totals.pf, mode);

  // Everything below was only recorded in detailed matches.
  if (!row.isDetailed()) return std::nullopt;
  const double d = row.detailedGames;
  if (key == "reb" || detailedCounter(key)) {
    const double sum = detailedSum(row, key);
    if (mode == SeasonMode::Per30) return per30(sum, row.detailed.min);
    return mode == SeasonMode::Total ? sum : sum / d;
  }
  if (key == "eval" || key == "eff")
    return mode == SeasonMode::Total ? roundHalfUp(row.eval) : row.eval / d;
  if (key == "pm") return mode == SeasonMode::Total ? row.totals.pm : row.totals.pm / d;
  if (key == "ts") {
    // True shooting takes the detailed points over the attempts from the totals.
    Counters shooting;
    shooting.pts = row.detailed.pts;
    shooting.pa2 = row.totals.pa2;
    shooting.pa3 = row.totals.pa3;
    shooting.fta = row.totals.fta;
    return analytics::tsPct(shooting);
  }
  if (key == "astto") {
    const double ast = row.totals.ast, tov = row.totals.tov;
    if (tov > 0) return ast / tov;
    // Assists with no turnover give infinity; with neither, there is no value.
    if (ast > 0) return std::numeric_limits<double>::infinity();
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace troka::stats
