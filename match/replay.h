#pragma once
// Rebuilds the counters of a match from its play-by-play: every record's counters applied again
// in order (record_effect.h), the lineup stints opened and closed again by the substitutions, the
// team fouls started again by the periods the records' times go through, and the running score
// written again on each record. What a deletion or a correction leaves must equal what a replay
// of the records left gives. Pure.

#include <vector>

#include "match/console.h"
#include "match/match_state.h"
#include "match/record_time.h"

namespace troka::match {

// `start`: the match as it began (setup, options, opponent players, our starters on court and
// their stint when it has one); its counters, play-by-play and lineups are started from zero.
// `records`: the play-by-play oldest first. `now`: where the clock is, for the team fouls of the
// period and the open stint's end. Stints take their length from the clock positions of their
// start and end; players' time played is the sum of their stints.
MatchState replayMatch(const MatchState& start, std::vector<ActionRecord> records,
                       const ClockPosition& now, const EventContext& ctx);

}  // namespace troka::match
