#pragma once
// The lines of one period of a stored match, rebuilt from its play-by-play: the counters of the
// actions tagged with that period and each player's time on court in it. Plus/minus is not
// rebuilt. Pure.

#include <string_view>

#include "base/json.h"

namespace troka::stats {

// The match's rows (`stats`) for the whole match (`period` 0: the stored rows unchanged), else
// every row with a line rebuilt for period 1 to 4. Time is measured with the match's own period
// and overtime lengths (`matchOpts.minutes` and `otMinutes`; 10 and 5 minutes when absent).
// Actions of an overtime count in no period and its time is left out.
Json quarterLines(const Json& match, int period);

// The period and the clock (seconds left) of a time tag "[Q2 7:32]"; an overtime "[OT…]" reads as
// period 5 and later. nullopt fields when the tag does not say.
struct TimeTag {
  int period = 0;    // 0: no period in the tag
  int seconds = -1;  // -1: no clock in the tag
};
TimeTag readTimeTag(std::string_view tag);

}  // namespace troka::stats
