/*
 * Gives the value a sort column compares for one row. A column either reads a counter, combines
 * counters, or divides detailed made figures by attempts.
 */
#include "stats/stat_sort.h"

#include "base/strings.h"
#include "stats/evaluation.h"
#include "stats/minutes.h"

namespace troka::stats {

std::string lowerName(std::string_view name) { return asciiLower(name); }

std::optional<double> plainSortValue(const SortSubject& row, std::string_view key) {
  // A row without counters reads as all zeros, so counter columns give 0 for it rather than no
  // value.
  static const Counters kZero;
  const Counters& c = row.line ? *row.line : kZero;
  const Counters* d = row.detailed;
  const auto ratio = [](double made, double attempts) -> std::optional<double> {
    if (attempts <= 0) return std::nullopt;
    return made / attempts;
  };
  if (key == "pts") return c.pts;
  if (key == "pf") return c.pf;
  if (key == "fd") return c.fd;
  if (key == "ast") return c.ast;
  if (key == "stl") return c.stl;
  if (key == "blk") return c.blk;
  if (key == "tov") return c.tov;
  if (key == "oreb") return c.oreb;
  if (key == "dreb") return c.dreb;
  if (key == "reb") return c.oreb + c.dreb;
  if (key == "min") return courtSeconds(c);
  if (key == "eff" || key == "eval") return calcEVAL(c);
  if (key == "pctfg" || key == "fgpct")
    return ratio(d ? d->pm2 + d->pm3 : c.pm2 + c.pm3, c.pa2 + c.pa3);
  if (key == "pct2") return ratio(d ? d->pm2 : c.pm2, c.pa2);
  if (key == "pct3") return ratio(d ? d->pm3 : c.pm3, c.pa3);
  if (key == "pctft") return ratio(d ? d->ftm : c.ftm, c.fta);
  if (key == "ts") {
    // For example, 10 twos, 5 threes and 10 free throws attempted give 2 × (15 + 4.4) = 38.8, and
    // 30 points give 0.773.
    const double denominator = 2 * (c.pa2 + c.pa3 + 0.44 * c.fta);
    return denominator > 0 ? (d ? d->pts : c.pts) / denominator : 0.0;
  }
  if (key == "astto") return c.tov > 0 ? c.ast / c.tov : 100 * c.ast;
  if (key == "pm") return c.pm;
  if (key == "pa2" || key == "fg2") return c.pa2;
  if (key == "pa3" || key == "fg3") return c.pa3;
  if (key == "fta" || key == "ft") return c.fta;
  // An unknown key has no value, so every row of it sorts last.
  return std::nullopt;
}

}  // namespace troka::stats
