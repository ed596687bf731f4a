/*
 * Computes the MVP weighting from a player's season sums. Each sum is divided by matches played or
 * detailed matches, falling back to 1 when a count is not a positive finite number. The result is
 * then scaled by the share of the season's matches played.
 */
#include "stats/awards.h"

#include "stats/rounding.h"

namespace troka::stats::awards {
namespace {

// Zero, negative, NaN or infinite counts give 1, so no division by zero occurs.
double atLeastOne(double games) { return isPositiveFinite(games) ? games : 1; }

}  // namespace

double mvpBase(const std::optional<AwardAggregate>& a) {
  if (!a) return 0;
  const double g = atLeastOne(a->games);
  const double d = atLeastOne(a->detailedGames);
  // Example: games 10, detailedGames 8, eff 80, pts 150, ast 40, reb 48, stl+blk 16. This gives
  // 0.40×10 + 0.25×15 + 0.15×5 + 0.10×6 + 0.10×2 = 9.3.
  return 0.40 * a->eff / d + 0.25 * a->pts / g + 0.15 * a->ast / d + 0.10 * a->reb / d +
         0.10 * (a->stl + a->blk) / d;
}

double mvpScore(const std::optional<AwardAggregate>& a, double totalMatches) {
  if (!a) return 0;
  // Continuing the example with 20 season matches: 9.3 × 10 / 20 = 4.65.
  return mvpBase(a) * a->games / atLeastOne(totalMatches);
}

}  // namespace troka::stats::awards
