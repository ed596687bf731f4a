/*
 * Reads record time stamps shaped like "[Q2 5:30]" or "[OT1 2:05]" back into clock positions, and
 * compares positions to decide whether the bonus count resets between them. `rank` orders the
 * periods, with regular quarters by number and every overtime after them, and both `samePeriod`
 * and `bonusResetBetween` rely on it.
 */
#include "match/record_time.h"

#include <charconv>

namespace troka::match {

namespace {

std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, or text with characters after the number, gives no value.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The order of periods: regular ones by number, then overtimes by number.
int rank(const ClockPosition& p) { return p.period.overtime ? 1000 + p.otCount : p.period.quarter; }

}  // namespace

std::optional<ClockPosition> parseRecordTime(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  text = text.substr(1, text.size() - 2);
  const auto space = text.find(' ');
  const auto colon = text.find(':');
  // The colon must come after the space, so the label cannot hold the minutes.
  if (space == std::string_view::npos || colon == std::string_view::npos || colon < space) {
    return std::nullopt;
  }
  const std::string_view label = text.substr(0, space);
  const auto minutes = number(text.substr(space + 1, colon - space - 1));
  const auto seconds = number(text.substr(colon + 1));
  if (!minutes || !seconds) return std::nullopt;
  ClockPosition position;
  // "[Q2 5:30]" gives quarter 2 and 330 seconds.
  position.timeInSeconds = 60 * *minutes + *seconds;
  if (label.substr(0, 2) == "OT") {
    position.period = Period{1, true};
    // A bare "OT" leaves `otCount` at the default value of `ClockPosition`.
    if (label.size() > 2) {
      const auto ot = number(label.substr(2));
      if (!ot) return std::nullopt;
      position.otCount = *ot;
    }
  } else if (label.substr(0, 1) == "Q") {
    const auto quarter = number(label.substr(1));
    if (!quarter) return std::nullopt;
    position.period = Period{*quarter, false};
  } else {
    return std::nullopt;
  }
  return position;
}

ClockPosition clockPosition(const MatchState& state) {
  // `otCount` is 1 outside overtime.
  return {state.currentQuarter, state.currentQuarter.overtime ? state.otCount : 1,
          state.timeInSeconds};
}

bool samePeriod(const ClockPosition& a, const ClockPosition& b) { return rank(a) == rank(b); }

bool resetsBonus(const MatchOpts& opts, const Period& to) {
  // Every period change resets the bonus, except with "half", where only quarter 1, the first
  // quarter of the second half and the overtimes reset it.
  return opts.bonusReset != "half" || to.overtime || to.quarter == 1 ||
         to.quarter == firstPeriodOfSecondHalf(opts);
}

bool bonusResetBetween(const MatchOpts& opts, const ClockPosition& from, const ClockPosition& to) {
  if (samePeriod(from, to)) return false;
  // Going backward, or into overtime, checks only the target period. Going forward in regulation
  // checks each quarter that is entered: with "half" and a second half starting at quarter 3,
  // going from Q1 to Q4 resets at q = 3.
  if (to.period.overtime || rank(to) < rank(from)) return resetsBonus(opts, to.period);
  for (int q = from.period.quarter + 1; q <= to.period.quarter; ++q)
    if (resetsBonus(opts, Period{q, false})) return true;
  return false;
}

}  // namespace troka::match
