#pragma once
// What one play-by-play record counts: the players' and teams' lines, the opponent's figures, the
// score, team fouls and timeouts, assists and their pairs, the plus-minus of our players on court
// when it was made and of their lineup stint. One rule per record type, applied forward (a replay
// of the play-by-play) or backward (deleting the record). Substitutions count nothing here: the
// lineups are kept by their keeper and rebuilt by the replay. Pure.

#include <cstddef>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// Which of the running figures the record still weighs on.
struct EffectScope {
  Stint* stint = nullptr;   // the lineup stint on court when it was made (none: no stint's)
  bool shownFouls = true;   // a foul still in the team fouls shown for the period
  bool bonusFouls = true;   // a foul still in the count toward the bonus
};

struct ScoreChange {
  int us = 0, opp = 0;  // points added (+1) or taken (-1) from each side's score
};

// Applies the counters of `record` once with `sign` +1, or takes them back with -1 (counters then
// never go below 0; plus-minus may). Records without data count nothing.
ScoreChange applyRecordEffect(MatchState& state, const EventContext& ctx, const ActionRecord& record,
                              int sign, const EffectScope& scope);

// Whether a record of one of our substitutions.
bool isSubstitution(const ActionRecord& record);
// Substitutions confirmed after the record `index` of the play-by-play (newest first): each one
// wrote its "SUB_OUT" records then its "SUB_IN" records in one go.
int substitutionsAfter(const std::vector<ActionRecord>& pbp, std::size_t index);

// The lineup stint that was on court when the record `index` was made: the open one when no
// substitution came after it, else the closed one as many back; when that stint does not hold the
// record's players (lineups kept by an older version), the newest stint of those five.
Stint* stintOfRecord(MatchState& state, std::size_t index);

}  // namespace troka::match
