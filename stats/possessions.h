#pragma once
// Possessions and the ratings built on them.

#include <optional>

#include "stats/counters.h"

namespace troka::stats {

// The possessions of the efficiency tiles, in whole numbers: how many, how many ended in points
// (a made field goal, or the made share of the free-throw trips), and the rest.
struct PossessionSplit {
  double total = 0, successful = 0, failed = 0;
  bool operator==(const PossessionSplit&) const = default;
};

// total = round(pa2 + pa3 + 0.44 × fta − oreb + tov), at least 0 (no `fga` fallback);
// successful = round(FGM + 0.44 × ftm), at most total; failed = total − successful, at least 0.
PossessionSplit calcPossessions(const Counters& t);

namespace analytics {

// Estimated possessions: FGA − oreb + tov + 0.44 × fta, not rounded; 0 for a missing record.
double estPossessions(const MaybeCounters& t);
// Possessions that ended in a shot, a free-throw trip or a turnover: FGA + 0.44 × fta + tov.
double endedPossessions(const MaybeCounters& t);

// Points per 100 possessions: the counted possessions `poss` when they are a positive finite
// number, else the estimate. No value for a missing record or no possession. 1 decimal.
std::optional<double> offRating(const MaybeCounters& t, std::optional<double> poss);
// The same on the opponent's totals and possessions: points conceded per 100 possessions.
std::optional<double> defRating(const MaybeCounters& oppTotals, std::optional<double> oppPoss);
// oer − der, no value unless both are finite. 1 decimal.
std::optional<double> netRating(std::optional<double> oer, std::optional<double> der);

}  // namespace analytics
}  // namespace troka::stats
