#pragma once
// Corrections of the play-by-play: deleting one recorded action takes back exactly what recording
// it added (the players' and teams' counters, the score, team fouls, assists and their pairs, the
// plus-minus of the players on court then and of their lineup stint) and keeps the running score
// of every newer record right. Pure.

#include <string_view>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// Deletes the record `recordId`. A record that no longer exists changes nothing (an empty reply);
// otherwise the reply is a change and an undo step. Counters never go below 0. Records without
// data, substitutions, jump balls and timeouts of other modules are removed with only what they
// counted here (a timeout's count); the possession arrow and the lineups are left alone.
ConsoleReply deleteSpecificAction(MatchState& state, const EventContext& ctx,
                                  std::string_view recordId);

}  // namespace troka::match
