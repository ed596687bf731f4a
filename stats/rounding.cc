/*
 * Half-up rounding that nudges values sitting just below a tie back onto it, with an
 * optional-value overload and the positive-finite guard used on denominators.
 */
#include "stats/rounding.h"

#include <algorithm>
#include <cmath>

namespace troka::stats {

double roundHalfUp(double x, int decimals) {
  if (!std::isfinite(x)) return x;
  const double scale = std::pow(10.0, decimals);
  const double v = x * scale;
  // The nudge scales with |v|: for 23/40 to 2 decimals, 57.4999… + 0.5 + about 5.75e-8 floors to
  // 58, giving 0.58.
  const double nudge = 1e-9 * std::max(1.0, std::fabs(v));
  // Adding 0.0 turns a rounded -0 into 0, so "-0.0" is never printed.
  return std::floor(v + 0.5 + nudge) / scale + 0.0;
}

std::optional<double> roundHalfUp(std::optional<double> x, int decimals) {
  if (!x) return std::nullopt;
  return roundHalfUp(*x, decimals);
}

bool isPositiveFinite(double x) { return std::isfinite(x) && x > 0; }

}  // namespace troka::stats
