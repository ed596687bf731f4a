/*
 * calcPossessions gives the rounded whole-number split shown on the tiles. The analytics functions
 * stay unrounded until the rating: offRating uses counted possessions when it gets usable ones and
 * estPossessions otherwise, defRating is offRating applied to the opponent, and netRating
 * subtracts the two ratings.
 */
#include "stats/possessions.h"

#include <algorithm>
#include <cmath>

#include "stats/rounding.h"

namespace troka::stats {

PossessionSplit calcPossessions(const Counters& t) {
  const double freeThrowTrips = 0.44 * t.fta;
  // Without a free-throw attempt the made share is 0 rather than a division by zero.
  const double madeShare = t.fta > 0 ? t.ftm / t.fta : 0.0;
  PossessionSplit p;
  // With pa2 30, pa3 20, fta 10, oreb 8 and tov 12: 50 + 4.4 − 8 + 12 = 58.4, which rounds to 58.
  p.total = std::max(0.0, roundHalfUp(t.shotAttempts() + freeThrowTrips - t.oreb + t.tov));
  // With 22 field goals made and 7 of 10 free throws: 22 + 4.4 × 0.7 = 25.08, which gives 25, so
  // failed is 33.
  p.successful = std::min(p.total, roundHalfUp(t.fieldGoalsMade() + freeThrowTrips * madeShare));
  p.failed = std::max(0.0, p.total - p.successful);
  return p;
}

namespace analytics {

double estPossessions(const MaybeCounters& t) {
  if (!t) return 0;
  return t->fieldGoalAttempts() - t->oreb + t->tov + 0.44 * t->fta;
}

double endedPossessions(const MaybeCounters& t) {
  if (!t) return 0;
  return t->fieldGoalAttempts() + 0.44 * t->fta + t->tov;
}

std::optional<double> offRating(const MaybeCounters& t, std::optional<double> poss) {
  if (!t) return std::nullopt;
  // A nullopt, zero, negative or non-finite count falls back on the estimate; 80 points in 75
  // possessions gives 106.7.
  const double p = poss && isPositiveFinite(*poss) ? *poss : estPossessions(t);
  if (!isPositiveFinite(p)) return std::nullopt;
  return roundHalfUp(100 * t->pts / p, 1);
}

std::optional<double> defRating(const MaybeCounters& oppTotals, std::optional<double> oppPoss) {
  return offRating(oppTotals, oppPoss);
}

std::optional<double> netRating(std::optional<double> oer, std::optional<double> der) {
  if (!oer || !der || !std::isfinite(*oer) || !std::isfinite(*der)) return std::nullopt;
  return roundHalfUp(*oer - *der, 1);
}

}  // namespace analytics
}  // namespace troka::stats
