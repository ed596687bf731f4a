/*
 * Runs the alternating-possession arrow held in `state.possArrow` as "us" or "opp", which is empty
 * before the opening jump is declared. `jumpBall` and `fixArrow` answer presses with a
 * `ConsoleReply`; only a held ball appends a "JUMP" record, through `internal::appendRecord`,
 * before the arrow moves. `flipArrowForNewPeriod` writes its notice into a reply the caller
 * already holds, and `arrowHint` only reads the state to build the tooltip. Our side's name comes
 * from the event context and the opponent's from the state.
 */
#include "match/possession.h"

#include "match/console_internal.h"

namespace troka::match {

namespace {

// Any other side string makes the presses return an empty reply that changes nothing.
bool validSide(std::string_view side) { return side == "us" || side == "opp"; }

// Anything other than "us" gives "us".
std::string other(std::string_view side) { return side == "us" ? "opp" : "us"; }

// A notice carries a translation key, the French text with its {t} or {n} placeholders, their
// parameters, and `ms`, which is 0 for the tooltips.
Notice notice(std::string key, std::string text, Json params, int ms) {
  return Notice{std::move(key), std::move(text), std::move(params), ms};
}

}  // namespace

std::string arrowSideName(const MatchState& state, const EventContext& ctx, std::string_view side) {
  return side == "us" ? internal::ourSideName(ctx) : internal::oppSideName(state);
}

ConsoleReply jumpBall(MatchState& state, const EventContext& ctx, std::string_view side) {
  ConsoleReply reply;
  if (!validSide(side)) return reply;
  // On the first press no record is written: the arrow simply goes to the pressed side and the
  // reply is marked changed.
  if (!state.possArrow) {
    state.possArrow = std::string(side);
    reply.changed = true;
    reply.notice = notice("poss.armed",
                          "Flèche à {t} — c'est lui qui aura le ballon au prochain ballon tenu.",
                          {{"t", arrowSideName(state, ctx, side)}}, 2600);
    return reply;
  }
  const std::string holder = *state.possArrow;
  // Pressing the side that already holds the arrow leaves `changed` false and only sends back a
  // reminder.
  if (holder == side) {
    reply.notice = notice("poss.tapOther",
                          "Entre-deux : appuie sur l'autre flèche. Le ballon revient à {t}.",
                          {{"t", arrowSideName(state, ctx, holder)}}, 2400);
    return reply;
  }
  // A held ball: the side with the arrow gets the ball, the arrow comes to the pressed side.
  ActionData data;
  data.type = "JUMP";
  data.team = true;
  data.arrow = holder;
  const std::string winner = arrowSideName(state, ctx, holder);
  const std::string actor =
      holder == "us" ? internal::teamActor(ctx) : internal::visActor(state);
  internal::appendRecord(state, ctx, actor, "Entre-deux → " + winner, std::move(data), reply);
  // The arrow moves only after the record is written. For example, with the arrow at us and a
  // press on opp, the record's `arrow` and actor say us, and the arrow ends at opp.
  state.possArrow = std::string(side);
  reply.notice = notice("poss.given", "Ballon à {t} — la flèche passe à {n}",
                        {{"t", winner}, {"n", arrowSideName(state, ctx, side)}}, 2200);
  return reply;
}

ConsoleReply fixArrow(MatchState& state, const EventContext& ctx, std::string_view side) {
  ConsoleReply reply;
  if (!validSide(side)) return reply;
  state.possArrow = std::string(side);
  reply.changed = true;
  reply.notice = notice("poss.fixed", "Flèche corrigée → {t} (sans entre-deux)",
                        {{"t", arrowSideName(state, ctx, side)}}, 2200);
  return reply;
}

void flipArrowForNewPeriod(MatchState& state, const EventContext& ctx, ConsoleReply& reply) {
  if (!state.possArrow) return;
  const std::string holder = *state.possArrow;
  // The arrow goes from us to opp or back. With no arrow yet the function returns before writing
  // any notice.
  state.possArrow = other(holder);
  reply.notice = notice("poss.period", "Engagement de période à {t} — la flèche passe à {n}",
                        {{"t", arrowSideName(state, ctx, holder)},
                         {"n", arrowSideName(state, ctx, *state.possArrow)}},
                        2400);
}

Notice arrowHint(const MatchState& state, const EventContext& ctx, std::string_view side) {
  // Before the opening jump, both buttons show the same hint to declare it.
  if (!state.possArrow) return notice("poss.hintNone", "Déclarer l'entre-deux d'engagement", Json::object(), 0);
  const Json params = {{"t", arrowSideName(state, ctx, *state.possArrow)}};
  // The button holding the arrow explains the long-press correction; the other button explains
  // that pressing it records the held ball.
  if (*state.possArrow == side)
    return notice("poss.hintOn", "Prochain ballon tenu : le ballon va à {t}. Appui long pour corriger.",
                  params, 0);
  return notice("poss.hintOff",
                "Ballon tenu : appuie ici. Le ballon va à {t} et la flèche vient de ce côté.", params, 0);
}

}  // namespace troka::match
