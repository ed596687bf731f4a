#pragma once
// The alternating-possession arrow: which side gets the ball at the next held ball. A short press
// on an arrow declares the opening jump or records a held ball; a long press corrects the arrow
// without a held ball; a forward period change flips it. Pure, like the console (console.h).

#include <optional>
#include <string>
#include <string_view>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// The name of a side ("us" | "opp") in the arrow's texts.
std::string arrowSideName(const MatchState& state, const EventContext& ctx, std::string_view side);

// `jumpBall`: with no arrow, the pressed side gets it (a notice, no record). On the lit arrow:
// only a notice to press the other one. On the unlit arrow: a held ball — a "JUMP" record won by
// the side that had the arrow, which passes to the pressed side (an undo step).
ConsoleReply jumpBall(MatchState& state, const EventContext& ctx, std::string_view side);
// A long press: the arrow goes to that side without a held ball (no record, no undo step).
ConsoleReply fixArrow(MatchState& state, const EventContext& ctx, std::string_view side);
// At a forward period change: the arrow, when set, passes to the other side.
void flipArrowForNewPeriod(MatchState& state, const EventContext& ctx, ConsoleReply& reply);

// The arrow button's tooltip, key and French text with its {t}.
Notice arrowHint(const MatchState& state, const EventContext& ctx, std::string_view side);

}  // namespace troka::match
