/*
 * Splits the match into defence segments, spans played under one pair of schemes. openDefSegment
 * stamps the start scores and clock, closeDefSegment stamps the end and moves the segment to the
 * closed list, and setDefense closes then reopens so that segments follow one another without
 * gaps. computeDefenseSummary totals points and seconds per scheme, closing the open segment at
 * the current values in a copy.
 */
#include "match/defence.h"

#include <algorithm>

namespace troka::match {

bool isDefenceScheme(std::string_view key) {
  return std::find(std::begin(kDefenceSchemes), std::end(kDefenceSchemes), key) !=
         std::end(kDefenceSchemes);
}

namespace {

void endSegmentNow(const MatchState& state, DefSegment& segment) {
  segment.usEnd = state.scoreUs;
  segment.oppEnd = state.scoreOpp;
  segment.clockEnd = state.timeInSeconds;
}

}  // namespace

void openDefSegment(MatchState& state) {
  DefSegment segment;
  segment.ourDef = state.ourDefense;
  segment.oppDef = state.oppDefense;
  segment.q = state.currentQuarter;
  segment.usStart = state.scoreUs;
  segment.oppStart = state.scoreOpp;
  segment.clockStart = state.timeInSeconds;
  state.defSegOpen = std::move(segment);
}

void closeDefSegment(MatchState& state) {
  // With no segment open, nothing happens.
  if (!state.defSegOpen) return;
  DefSegment segment = std::move(*state.defSegOpen);
  state.defSegOpen.reset();
  endSegmentNow(state, segment);
  state.defSegments.push_back(std::move(segment));
}

ConsoleReply setDefense(MatchState& state, std::string_view side, std::string_view key) {
  ConsoleReply reply;
  if (side != "us" && side != "opp") return reply;
  std::string& scheme = side == "us" ? state.ourDefense : state.oppDefense;
  // Returns the reply with changed left false when the key is unknown or the same as the side's
  // current scheme.
  if (!isDefenceScheme(key) || scheme == key) return reply;
  // Close under the old scheme before assigning, then open under the new one.
  closeDefSegment(state);
  scheme = std::string(key);
  openDefSegment(state);
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

DefenceSummary computeDefenseSummary(const std::vector<DefSegment>& segments) {
  DefenceSummary summary;
  // Creates a zeroed entry for each scheme, so every scheme appears even without segments.
  for (const char* scheme : kDefenceSchemes) summary.off[scheme], summary.def[scheme];
  for (const DefSegment& s : segments) {
    if (!isDefenceScheme(s.ourDef) || !isDefenceScheme(s.oppDef)) continue;
    // The clock counts down, so 480 to 455 gives 25 seconds. A missing end gives 0, and an end
    // above the start is clamped to 0.
    const int seconds = std::max(0, s.clockStart - s.clockEnd.value_or(s.clockStart));
    DefenceSplit& off = summary.off[s.oppDef];
    DefenceSplit& def = summary.def[s.ourDef];
    // Our points are credited against their scheme, and theirs against ours.
    off.pts += std::max(0, s.usEnd.value_or(s.usStart) - s.usStart);
    def.pts += std::max(0, s.oppEnd.value_or(s.oppStart) - s.oppStart);
    off.sec += seconds;
    def.sec += seconds;
  }
  return summary;
}

DefenceSummary computeDefenseSummary(const MatchState& state) {
  // Works on a copy, so the state's open segment stays open.
  std::vector<DefSegment> segments = state.defSegments;
  if (state.defSegOpen) {
    DefSegment open = *state.defSegOpen;
    endSegmentNow(state, open);
    segments.push_back(std::move(open));
  }
  return computeDefenseSummary(segments);
}

}  // namespace troka::match
