/*
 * Rebuilds a match's counters by replaying its play-by-play on a copy of the starting state. The
 * copy has its counters cleared first. Each record then moves the clock to its own time, which
 * clears team fouls when the period changes. Substitution records close and reopen lineup stints,
 * and every other record goes through applyRecordEffect with the open stint. The running score is
 * written back onto each record. Finally the records are stored newest first, the clock is set to
 * `now`, stint lengths are recomputed from their clock positions, and time played is summed from
 * the stints.
 */
#include "match/replay.h"

#include <algorithm>

#include "match/clock.h"
#include "match/record_effect.h"

namespace troka::match {

namespace {

// The counters a match starts with; setup, options, who is on court and the opponent players stay.
void clearCounters(MatchState& state) {
  for (MatchPlayer& p : state.roster) p.stats = StatLine{};
  for (OppPlayer& p : state.oppPlayers) p.stats = OppStatLine{};
  state.scoreUs = state.scoreOpp = 0;
  state.foulsZOLT = state.foulsOpp = state.quarterFoulsZOLT = state.quarterFoulsOpp = 0;
  state.timeoutsZOLT = state.timeoutsOpp = 0;
  state.matchDuos.clear();
  state.filmState.opp.reset();
  state.filmState.usTeam.reset();
  state.filmState.teamUs = TeamCounters{};
  state.filmState.teamOpp = TeamCounters{};
  state.filmState.oppCoverage = OppCoverage{};
  state.currentMatchPbP.clear();
  state.matchLineups.clear();
  state.flow = ConsoleFlow{};
  state.selectedPlayerId.reset();
}

// The period's team fouls clear on every period change, but the bonus counts clear only when
// bonusResetBetween says a reset period was entered. Under "half", a move into a period that
// neither starts a half nor is an overtime clears foulsZOLT/foulsOpp and keeps
// quarterFoulsZOLT/quarterFoulsOpp.
void moveClock(MatchState& state, const ClockPosition& to) {
  const ClockPosition from = clockPosition(state);
  if (!samePeriod(from, to)) {
    state.foulsZOLT = state.foulsOpp = 0;
    if (bonusResetBetween(state.opts, from, to)) state.quarterFoulsZOLT = state.quarterFoulsOpp = 0;
  }
  // An overtime is always stored as Period{1, true} with its number in otCount, and a regular
  // period resets otCount to 1, matching what clockPosition reads back.
  state.currentQuarter = to.period.overtime ? Period{1, true} : to.period;
  state.otCount = to.period.overtime ? to.otCount : 1;
  state.timeInSeconds = to.timeInSeconds;
}

// Whether `record` carries on the substitution of the record before it: a substitution writes its
// "SUB_OUT" records then its "SUB_IN" records.
bool sameSubstitution(const ActionRecord* before, const ActionRecord& record) {
  // A substitution is a run of SUB_OUT then SUB_IN records, so only a SUB_OUT right after a SUB_IN
  // starts a new one. For OUT, OUT, IN, IN, OUT, the first four records are one substitution and
  // the fifth begins another.
  return before && isSubstitution(*before) &&
         !(before->actionData->type == "SUB_IN" && record.actionData->type == "SUB_OUT");
}

// A missing playerId becomes -1, and an id not found in the roster leaves the state unchanged.
// Erasing before pushing keeps each id in courtOrder at most once and puts entering players at the
// end.
void substitute(MatchState& state, const ActionRecord& record) {
  const int id = record.actionData->playerId.value_or(-1);
  MatchPlayer* player = findPlayer(state, id);
  if (!player) return;
  const bool in = record.actionData->type == "SUB_IN";
  player->status = in ? "court" : "bench";
  std::erase(state.courtOrder, id);
  if (in) state.courtOrder.push_back(id);
}

}  // namespace

MatchState replayMatch(const MatchState& start, std::vector<ActionRecord> records,
                       const ClockPosition& now, const EventContext& ctx) {
  // Counters restart from zero, so the open stint's plus-minus and duration restart too; a start
  // without a stint gets one opened as the live match does.
  MatchState state = start;
  clearCounters(state);
  if (!state.currentLineupStint) openStint(state);
  state.currentLineupStint->pm = 0;
  state.currentLineupStint->duration = 0;

  for (std::size_t i = 0; i < records.size(); ++i) {
    ActionRecord& record = records[i];
    const ActionRecord* before = i > 0 ? &records[i - 1] : nullptr;
    // A record whose time text does not parse leaves the clock where the previous record put it.
    if (const std::optional<ClockPosition> at = parseRecordTime(record.time)) moveClock(state, *at);
    if (isSubstitution(record)) {
      // Only the first record of a substitution closes the stint, so a substitution written as
      // several records closes exactly one.
      if (!sameSubstitution(before, record)) closeStint(state);
      substitute(state, record);
      // The new stint opens only after the substitution's last record: the list ends, the next
      // record is no substitution, or it starts a new one. The stint therefore starts with every
      // player who came in.
      const bool last = i + 1 == records.size() || !isSubstitution(records[i + 1]) ||
                        !sameSubstitution(&record, records[i + 1]);
      if (last) openStint(state);
    } else {
      EffectScope scope;
      // The open stint is handed to the effect so scoring records credit its plus-minus.
      scope.stint = state.currentLineupStint ? &*state.currentLineupStint : nullptr;
      applyRecordEffect(state, ctx, record, +1, scope);
    }
    // The score after this record is applied, the running score the play-by-play shows.
    record.scoreUs = state.scoreUs;
    record.scoreOpp = state.scoreOpp;
  }
  // Replay reads the records oldest first, while the stored play-by-play keeps them newest first.
  std::reverse(records.begin(), records.end());  // newest first
  state.currentMatchPbP = std::move(records);
  // Moving to `now` after the last record makes the period's team fouls follow the current clock,
  // even when it has passed periods no record reached.
  moveClock(state, now);

  for (Stint& stint : state.matchLineups) stint.duration = stintLength(state, stint);
  if (state.currentLineupStint) {
    // A copy gets its end set to the current clock, so the open stint is measured without being
    // closed.
    Stint open = *state.currentLineupStint;
    open.endQ = state.currentQuarter;
    open.endTime = state.timeInSeconds;
    if (state.currentQuarter.overtime) open.endOt = state.otCount;
    state.currentLineupStint->duration = stintLength(state, open);
  }
  consolidateTimePlayed(state, true);
  return state;
}

}  // namespace troka::match
