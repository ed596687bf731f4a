#pragma once
// The defence schemes of both teams and the segments of the match played under each pair of
// schemes, with the points and seconds of each side per scheme. Pure.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// The three schemes, in their display order.
inline constexpr const char* kDefenceSchemes[] = {"man", "zone", "press"};
bool isDefenceScheme(std::string_view key);

// Opens a segment at the current schemes, scores and clock (the match start, after a change).
void openDefSegment(MatchState& state);
// Closes the open segment at the current scores and clock and keeps it with the closed ones.
void closeDefSegment(MatchState& state);

// `setDefense`: side "us" or "opp". Ignored unless the key is a scheme and differs from the
// side's current one; otherwise the segment is split there (an undo step).
ConsoleReply setDefense(MatchState& state, std::string_view side, std::string_view key);

// Points and seconds under a scheme.
struct DefenceSplit {
  int pts = 0, sec = 0;
  bool operator==(const DefenceSplit&) const = default;
};
// `off[scheme]`: our points and the seconds against their scheme; `def[scheme]`: their points and
// the seconds under our scheme. Every scheme is present.
struct DefenceSummary {
  std::map<std::string, DefenceSplit> off, def;
};
DefenceSummary computeDefenseSummary(const std::vector<DefSegment>& segments);
// The closed segments plus the open one ending now.
DefenceSummary computeDefenseSummary(const MatchState& state);

}  // namespace troka::match
