/*
 * Each rate reads the counters of a record, with a missing record read as kNone through orNone,
 * and builds a numerator and a denominator. quotient guards the denominator and scales and rounds
 * the result: percent gives × 100 to 1 decimal, and ratio gives 2 decimals. tsPct, orbPct and
 * rebPct make their own checks first.
 */
#include "stats/rates.h"

#include <cmath>

#include "stats/rounding.h"

namespace troka::stats::analytics {
namespace {

// num / den × scale rounded to `decimals`, or no value when den is not a positive finite number.
std::optional<double> quotient(double num, double den, double scale, int decimals) {
  if (!isPositiveFinite(den)) return std::nullopt;
  return roundHalfUp(num / den * scale, decimals);
}

std::optional<double> percent(double num, double den) { return quotient(num, den, 100, 1); }
std::optional<double> ratio(double num, double den) { return quotient(num, den, 1, 2); }

const Counters kNone;
const Counters& orNone(const MaybeCounters& t) { return t ? *t : kNone; }

}  // namespace

std::optional<double> tsPct(const MaybeCounters& t) {
  if (!t) return std::nullopt;
  const double d = t->fieldGoalAttempts() + 0.44 * t->fta;
  // Written as !(d >= 2) so that a NaN denominator is rejected too. 20 points on 15 FGA and 5 fta:
  // d = 17.2, and 20 / 34.4 gives 58.1.
  if (!(d >= 2)) return std::nullopt;
  return percent(t->pts, 2 * d);
}

std::optional<double> efgPct(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  // 18 made of 40 with 5 threes: 20.5 / 40 gives 51.3.
  return percent(c.fieldGoalsMade() + 0.5 * c.pm3, c.fieldGoalAttempts());
}

std::optional<double> tovPct(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return percent(c.tov, c.fieldGoalAttempts() + 0.44 * c.fta + c.tov);
}

std::optional<double> ftRate(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return percent(c.fta, c.fieldGoalAttempts());
}

std::optional<double> threeRate(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return percent(c.pa3, c.shotAttempts());
}

std::optional<double> orbPct(double oreb, std::optional<double> oppDreb) {
  if (!oppDreb || !std::isfinite(*oppDreb) || !std::isfinite(oreb)) return std::nullopt;
  // percent then guards the sum, so 0 plus 0 has no value.
  return percent(oreb, oreb + *oppDreb);
}

std::optional<double> drbPct(double dreb, std::optional<double> oppOreb) {
  return orbPct(dreb, oppOreb);
}

std::optional<double> rebPct(const MaybeCounters& us, const MaybeCounters& opp) {
  if (!us || !opp) return std::nullopt;
  return percent(us->rebounds(), us->rebounds() + opp->rebounds());
}

std::optional<double> astTovRatio(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return ratio(c.ast, c.tov);
}

std::optional<double> stlTovRatio(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return ratio(c.stl, c.tov);
}

std::optional<double> ppFTA(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return ratio(c.ftm, c.fta);
}

std::optional<double> pp2PA(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  // 5 of 10 twos: 10 / 10 gives 1.00.
  return ratio(2 * c.pm2, c.pa2);
}

std::optional<double> pp3PA(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return ratio(3 * c.pm3, c.pa3);
}

std::optional<double> pointsPerShot(const MaybeCounters& t) {
  const Counters& c = orNone(t);
  return ratio(c.pts, c.shotAttempts());
}

}  // namespace troka::stats::analytics
