/*
 * Each share first checks the records, the playing times and its own denominator, then passes a
 * numerator and a denominator to the local percent, which rounds to one decimal. courtShare scales
 * the team's figures down to the player's time on court: with 20 of the team's 200 minutes, S = 20
 * / (200 / 5) = 0.5, so he is measured against half the team's ended possessions.
 */
#include "stats/player_shares.h"

#include <cmath>

#include "stats/possessions.h"
#include "stats/rounding.h"

namespace troka::stats::analytics {
namespace {

// Whether the playing times allow a share at all.
bool ratedTime(double min, double teamMin) {
  // isfinite rejects a NaN or infinite `min`; under kMinRateMinutes a share has no value.
  return std::isfinite(min) && min >= kMinRateMinutes && isPositiveFinite(teamMin);
}

// The player's fraction of the team's time on court.
double courtShare(double min, double teamMin) { return min / (teamMin / 5); }

std::optional<double> percent(double num, double den) {
  if (!isPositiveFinite(den)) return std::nullopt;
  return roundHalfUp(100 * num / den, 1);
}

}  // namespace

std::optional<double> usagePct(const MaybeCounters& p, const MaybeCounters& team, double min,
                               double teamMin) {
  if (!p || !team || !ratedTime(min, teamMin)) return std::nullopt;
  const double teamEnded = endedPossessions(team);
  if (!isPositiveFinite(teamEnded)) return std::nullopt;
  return percent(endedPossessions(p), courtShare(min, teamMin) * teamEnded);
}

std::optional<double> astPct(const MaybeCounters& p, const MaybeCounters& team, double min,
                             double teamMin) {
  if (!p || !team || !ratedTime(min, teamMin)) return std::nullopt;
  // His own made field goals are taken out because he cannot assist himself; a zero or negative
  // remainder gives no value through percent.
  return percent(p->ast, courtShare(min, teamMin) * team->fieldGoalsMade() - p->fieldGoalsMade());
}

std::optional<double> stlPct(const MaybeCounters& p, double oppPoss, double min, double teamMin) {
  if (!p || !ratedTime(min, teamMin) || !isPositiveFinite(oppPoss)) return std::nullopt;
  // Steals are weighed by the team's five-man minutes against his minutes times the opponent's
  // possessions, so a player on court half the time is measured against half of them.
  return percent(p->stl * (teamMin / 5), min * oppPoss);
}

std::optional<double> blkPct(const MaybeCounters& p, const MaybeCounters& opp, double min,
                             double teamMin) {
  if (!p || !opp || !ratedTime(min, teamMin) || !isPositiveFinite(opp->pa2)) return std::nullopt;
  return percent(p->blk * (teamMin / 5), min * opp->pa2);
}

}  // namespace troka::stats::analytics
