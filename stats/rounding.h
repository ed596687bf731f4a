#pragma once
// The one rounding rule of every statistic: half upwards, towards positive infinity (2.5 gives 3,
// -2.5 gives -2), to 0, 1 or 2 decimals.
//
// The figures are quotients of small counters, and a double often lands a hair below an exact tie
// (23/40 = 0.575 is stored as 0.57499999…), which a plain floor(x·100 + 0.5) would round down. A
// relative nudge of 1e-9 puts such values back on the tie; no real quotient of counters sits that
// close to a tie without being one.

#include <optional>

namespace troka::stats {

// `x` rounded half upwards to `decimals` decimals; a value that is not finite comes back as is.
double roundHalfUp(double x, int decimals = 0);

// The same on a value that may be absent.
std::optional<double> roundHalfUp(std::optional<double> x, int decimals);

// Whether `x` is a finite number above 0, the guard of every denominator.
bool isPositiveFinite(double x);

}  // namespace troka::stats
