#pragma once
// The clock position written on a play-by-play record ("[Q2 5:31]", "[OT2 0:07]") read back, and
// the rule that says which team fouls still count toward the bonus after periods went by. Pure.

#include <optional>
#include <string_view>

#include "match/match_options.h"
#include "match/match_state.h"

namespace troka::match {

struct ClockPosition {
  Period period;
  int otCount = 1;  // the overtime number while `period.overtime`
  int timeInSeconds = 0;
  bool operator==(const ClockPosition&) const = default;
};

// The position a record's time text names; nullopt when the text is not one.
std::optional<ClockPosition> parseRecordTime(std::string_view text);
// Where the match clock is now.
ClockPosition clockPosition(const MatchState& state);
// Whether two positions are in the same period (the same overtime for overtimes).
bool samePeriod(const ClockPosition& a, const ClockPosition& b);

// Whether entering period `to` (overtime number `otCount`) starts a new bonus count: every period
// with the "quarter" rule; with "half" the first period, the first period of the second half and
// every overtime.
bool resetsBonus(const MatchOpts& opts, const Period& to);
// Whether the bonus count was started again on the way from `from` to `to`, the periods between
// them played in order (going back to an earlier period counts as entering it).
bool bonusResetBetween(const MatchOpts& opts, const ClockPosition& from, const ClockPosition& to);

}  // namespace troka::match
