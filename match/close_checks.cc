/*
 * Runs four independent checks on a match state before it is closed, and collects each failed
 * check as a CloseProblem that holds a key, French text and named parameters. closeChecks calls
 * the checks in a fixed order, and each check appends at most one problem to the shared vector, so
 * an empty result means every check passed. The play-by-play is stored newest first. The score
 * check therefore replays a reversed copy of it, and the free-throw check walks it with reverse
 * iterators.
 */
#include "match/close_checks.h"

#include <algorithm>

#include "match/match_options.h"
#include "match/record_time.h"
#include "match/replay.h"

namespace troka::match {

namespace {

void scoreMatchesPlayByPlay(const MatchState& state, const EventContext& ctx,
                            std::vector<CloseProblem>& problems) {
  // appendRecord inserts each record at the front, so reversing the stored list gives replayMatch
  // the actions oldest first.
  std::vector<ActionRecord> oldestFirst(state.currentMatchPbP.rbegin(), state.currentMatchPbP.rend());
  const ClockPosition now{state.currentQuarter, state.otCount, state.timeInSeconds};
  const MatchState replayed = replayMatch(state, std::move(oldestFirst), now, ctx);
  // Both sides must agree. Any difference produces a single problem that carries the stored score
  // and the replayed score.
  if (replayed.scoreUs == state.scoreUs && replayed.scoreOpp == state.scoreOpp) return;
  problems.push_back({"close.scoreMismatch",
                      "Le score ({us}–{opp}) ne correspond pas aux actions saisies ({pbpUs}–{pbpOpp}).",
                      {{"us", state.scoreUs}, {"opp", state.scoreOpp},
                       {"pbpUs", replayed.scoreUs}, {"pbpOpp", replayed.scoreOpp}}});
}

void fiveInEveryLineup(const MatchState& state, std::vector<CloseProblem>& problems) {
  int short_ = 0;
  // This counts lineups, not players: a stint with four players and one with six each add one.
  for (const Stint& stint : state.matchLineups) short_ += stint.players.size() != 5 ? 1 : 0;
  // The current stint is optional and counts only when present.
  if (state.currentLineupStint && state.currentLineupStint->players.size() != 5) ++short_;
  if (short_ > 0)
    problems.push_back({"close.lineupNotFive", "{n} composition(s) sans exactement cinq joueurs sur le terrain.",
                        {{"n", short_}}});
}

// Trips read oldest first: each numbered 1..total without a gap.
void freeThrowTripsComplete(const MatchState& state, std::vector<CloseProblem>& problems) {
  int incomplete = 0;
  int next = 0;  // the throw the trip under way waits for; 0 when none
  for (auto it = state.currentMatchPbP.rbegin(); it != state.currentMatchPbP.rend(); ++it) {
    if (!it->actionData || !it->actionData->ftSeq) continue;
    const FtSeq& seq = *it->actionData->ftSeq;
    // Trace of trips 1/3 then 1/2: next is 2 when the second trip's throw 1 arrives, so incomplete
    // becomes 1 and next resets; this line and the next then accept throw 1 as a fresh start.
    if (next != 0 && seq.n != next) ++incomplete, next = 0;  // the trip stopped short
    if (next == 0 && seq.n != 1) ++incomplete;                // a trip without its first throw
    next = seq.n < seq.total ? seq.n + 1 : 0;
  }
  // A trip still waiting for a throw at the end of the log, or one still open in the console flow,
  // counts as one more.
  if (next != 0 || state.flow.freeThrows) ++incomplete;
  if (incomplete > 0)
    problems.push_back({"close.freeThrowsIncomplete", "{n} série(s) de lancers francs incomplète(s).",
                        {{"n", incomplete}}});
}

void timesInRange(const MatchState& state, std::vector<CloseProblem>& problems) {
  int out = 0;
  for (const ActionRecord& record : state.currentMatchPbP) {
    const auto at = parseRecordTime(record.time);
    // A time that cannot be parsed counts as out of range.
    if (!at) {
      ++out;
      continue;
    }
    const int length = at->period.overtime ? overtimeSeconds(state.opts) : periodSeconds(state.opts);
    // Any overtime number is accepted, while a regular quarter must not exceed the configured
    // number of periods.
    const bool periodKnown = at->period.overtime || at->period.quarter <= numberOfPeriods(state.opts);
    // Both bounds are inclusive, so 0 and the full period length are valid times.
    if (!periodKnown || at->timeInSeconds < 0 || at->timeInSeconds > length) ++out;
  }
  if (out > 0)
    problems.push_back({"close.timesOutOfRange", "{n} action(s) avec un temps hors de la période.", {{"n", out}}});
}

}  // namespace

std::vector<CloseProblem> closeChecks(const MatchState& state, const EventContext& ctx) {
  std::vector<CloseProblem> problems;
  scoreMatchesPlayByPlay(state, ctx, problems);
  fiveInEveryLineup(state, problems);
  freeThrowTripsComplete(state, problems);
  timesInRange(state, problems);
  return problems;
}

}  // namespace troka::match
