/*
 * Derives court time and per-game, per-30-minute and per-40-minute rates; each rate is empty when
 * its divisor is not a positive finite number. fibaMinutes turns seconds into a whole-minute
 * figure.
 */
#include "stats/minutes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "stats/rounding.h"

namespace troka::stats {
namespace {

std::optional<double> scaled(double value, double over, double scale) {
  if (!isPositiveFinite(over)) return std::nullopt;
  return value / over * scale;
}

}  // namespace

double courtSeconds(const Counters& line) {
  // timePlayed in seconds wins when positive; otherwise min 3 gives 180.
  return line.timePlayed > 0 ? line.timePlayed : 60 * line.min;
}

std::optional<double> perGame(double value, double games) { return scaled(value, games, 1); }
std::optional<double> per30(double value, double minutes) { return scaled(value, minutes, 30); }
// 2400 seconds is 40 minutes.
std::optional<double> per40(double value, double seconds) { return scaled(value, seconds, 2400); }

namespace analytics {

int fibaMinutes(double seconds, int gameMinutes) {
  if (!isPositiveFinite(seconds)) return 0;
  const double s = seconds < 1 ? 1 : roundHalfUp(seconds);
  double m = std::max(1.0, roundHalfUp(s / 60));
  // With a 40-minute game, 2390 s rounds to 40 minutes but falls short of 2400 s, so it shows 39.
  // Any positive time shows at least 1.
  if (gameMinutes > 0 && m >= gameMinutes && s < 60.0 * gameMinutes)
    m = std::max(1, gameMinutes - 1);
  // The value is clamped before the cast so huge inputs stay within int.
  return static_cast<int>(std::min(m, static_cast<double>(INT_MAX)));
}

}  // namespace analytics
}  // namespace troka::stats
