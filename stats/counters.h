#pragma once
// A stat line or a totals record as the formulas read it: a player's line in one match, the sum of
// a team's lines, the opponent's totals, a lineup bucket. Every counter is a double so sums and
// averages go through the same formulas as single lines.
//
// Stored records are read forgivingly: a counter that is absent, null or not a number counts as 0.

#include <initializer_list>
#include <optional>

#include "base/json.h"

namespace troka::stats {

struct Counters {
  double pts = 0;
  double pm2 = 0, pa2 = 0;  // two-point field goals made, attempted (attempts include the made)
  double pm3 = 0, pa3 = 0;
  double ftm = 0, fta = 0;
  double ast = 0, oreb = 0, dreb = 0, tov = 0, stl = 0, blk = 0;
  double pf = 0, fd = 0;  // personal fouls committed, fouls drawn
  double pm = 0;          // plus/minus while on court
  double timePlayed = 0;  // seconds on court
  double min = 0;         // whole minutes on court, as written at the end of the match
  double fga = 0;         // field-goal attempts of a totals record kept without a 2/3 split

  // Two- and three-point attempts, never the stored `fga`.
  double shotAttempts() const { return pa2 + pa3; }
  // FGA: two- and three-point attempts, or the stored `fga` when they add up to 0.
  double fieldGoalAttempts() const { return shotAttempts() != 0 ? shotAttempts() : fga; }
  // FGM.
  double fieldGoalsMade() const { return pm2 + pm3; }
  double rebounds() const { return oreb + dreb; }

  bool operator==(const Counters&) const = default;
};

// A record that may be missing: the formulas that say so give "no value" for a missing record,
// where a record of zeros may still give a figure. A `Counters` converts to it.
using MaybeCounters = std::optional<Counters>;

// One counter of a record, to name a set of counters once (sums, coverage families).
using Counter = double Counters::*;

// The counters of `record` (a JSON object); nullopt when it is absent or not an object.
std::optional<Counters> readCounters(const Json& record);

// A forgiving number: `value` when it is a JSON number, else 0.
double readNumber(const Json& value);

// `into` plus `add` on the named counters only.
void addCounters(Counters& into, const Counters& add, std::initializer_list<Counter> counters);

}  // namespace troka::stats
