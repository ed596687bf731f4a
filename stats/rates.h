#pragma once
// Shooting, rebounding and ball-security rates of a stat line or totals record. Percentages come
// back in percent (62.5, not 0.625); "no value" (nullopt) when the figure cannot be computed,
// never 0 and never an infinity. FGA falls back on the stored `fga` unless said otherwise.

#include <optional>

#include "stats/counters.h"

namespace troka::stats::analytics {

// True shooting: pts / (2 × (FGA + 0.44 × fta)); no value for a missing record or a denominator
// under 2 (one lone attempt says nothing). 1 decimal.
std::optional<double> tsPct(const MaybeCounters& t);
// Effective field goals: (FGM + 0.5 × pm3) / FGA. 1 decimal.
std::optional<double> efgPct(const MaybeCounters& t);
// Turnovers per play: tov / (FGA + 0.44 × fta + tov). 1 decimal.
std::optional<double> tovPct(const MaybeCounters& t);
// Free-throw rate: fta / FGA. 1 decimal.
std::optional<double> ftRate(const MaybeCounters& t);
// Share of three-point attempts among pa2 + pa3 (no `fga` fallback). 1 decimal.
std::optional<double> threeRate(const MaybeCounters& t);

// Offensive rebound share: oreb / (oreb + the opponent's dreb). No value when the opponent figure
// is missing or not finite, or the sum is not above 0. 1 decimal.
std::optional<double> orbPct(double oreb, std::optional<double> oppDreb);
// Defensive rebound share: dreb / (dreb + the opponent's oreb), as `orbPct`.
std::optional<double> drbPct(double dreb, std::optional<double> oppOreb);
// Share of all rebounds: ours / (ours + theirs); no value when either record is missing. 1 decimal.
std::optional<double> rebPct(const MaybeCounters& us, const MaybeCounters& opp);

// Ratios, 2 decimals: assists and steals per turnover, points per free throw, per two-point
// attempt, per three-point attempt, and per field-goal attempt (pa2 + pa3, no `fga` fallback).
std::optional<double> astTovRatio(const MaybeCounters& t);
std::optional<double> stlTovRatio(const MaybeCounters& t);
std::optional<double> ppFTA(const MaybeCounters& t);
std::optional<double> pp2PA(const MaybeCounters& t);
std::optional<double> pp3PA(const MaybeCounters& t);
std::optional<double> pointsPerShot(const MaybeCounters& t);

}  // namespace troka::stats::analytics
