#pragma once
// A player's share of his team's (or the opponent's) play while he was on court. Each takes the
// player's minutes and the team's minutes (the sum over all players: five on court at a time), and
// has no value under `kMinRateMinutes` played. Percentages, 1 decimal.

#include <optional>

#include "stats/counters.h"

namespace troka::stats::analytics {

inline constexpr double kMinRateMinutes = 1;

// Share of the team's ended possessions he ended while on court: 100 × ended(p) / (S ×
// ended(team)), S = min / (teamMin / 5).
std::optional<double> usagePct(const MaybeCounters& p, const MaybeCounters& team, double min,
                               double teamMin);
// Share of his teammates' field goals he assisted while on court:
// 100 × ast / (S × team FGM − his FGM).
std::optional<double> astPct(const MaybeCounters& p, const MaybeCounters& team, double min,
                             double teamMin);
// Share of the opponent's possessions that ended in his steal while on court.
std::optional<double> stlPct(const MaybeCounters& p, double oppPoss, double min, double teamMin);
// Share of the opponent's two-point attempts he blocked while on court.
std::optional<double> blkPct(const MaybeCounters& p, const MaybeCounters& opp, double min,
                             double teamMin);

}  // namespace troka::stats::analytics
