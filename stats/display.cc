/*
 * Turns figures into text: plain numbers, percentages, a signed plus/minus, court time and
 * one-decimal values. Percentages and one-decimal values are rounded half up first.
 */
#include "stats/display.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "stats/rounding.h"

namespace troka::stats {

std::string formatNumber(double value) {
  // −0.0 + 0.0 is +0.0, so a value that comes out as negative zero prints "0".
  value += 0.0;  // no "-0"
  char buf[64];
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
  }
  // Fractions, very large values and non-finite values take to_chars's shortest form, e.g. 2.5 →
  // "2.5".
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

std::string getPct(double made, double attempts) {
  if (!isPositiveFinite(attempts)) return "-";
  // For 1 made of 3: 33.33 rounds to 33, giving "33%".
  return formatNumber(roundHalfUp(made / attempts * 100)) + "%";
}

std::string formatPM(double value) {
  if (value > 0) return "+" + formatNumber(value);
  return formatNumber(value);
}

std::string formatCourtTime(double seconds) {
  const long long total =
      isPositiveFinite(seconds) ? static_cast<long long>(std::min(seconds, 1e15)) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 60, total % 60);
  return buf;
}

std::string formatOneDecimal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", roundHalfUp(value, 1));
  return buf;
}

}  // namespace troka::stats
