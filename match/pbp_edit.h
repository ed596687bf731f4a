#pragma once
// Corrections of the play-by-play: deleting one recorded action takes back exactly what recording
// it added (record_effect.h: the players' and teams' counters, the score, team fouls, assists and
// their pairs, the plus-minus of the players on court then and of the lineup stint on court then)
// and keeps the running score of every newer record right; a foul of an earlier period leaves the
// fouls shown alone, and the bonus count too once a new count started. Pure.

#include <string_view>
#include <vector>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// Deletes the record `recordId`. A record that no longer exists changes nothing (an empty reply);
// otherwise the reply is a change and an undo step. Counters never go below 0. Records without
// data, substitutions, jump balls and timeouts of other modules are removed with only what they
// counted here (a timeout's count); the possession arrow and the lineups are left alone.
ConsoleReply deleteSpecificAction(MatchState& state, const EventContext& ctx,
                                  std::string_view recordId);

// Who did the action, for a correction: its author (types with an individual line), the player
// who gave the assist, the player who drew the foul. Team-level records have none.
enum class EditRole { kAuthor, kAssist, kDrawn };
std::vector<EditRole> editableRoles(const ActionRecord& record);

// Gives the record's `role` to our player `playerId`: the type's counters move from the old
// player to the new one (a foul's turnover with it), the assist pair follows, the record names the
// new player. Plus-minus and time played stay: they belong to those on court. Ignored (empty
// reply) for a record or a player that does not exist, a role the record does not have, the
// current player, or an assist to the scorer himself.
ConsoleReply reassignAction(MatchState& state, std::string_view recordId, EditRole role,
                            int playerId);

}  // namespace troka::match
