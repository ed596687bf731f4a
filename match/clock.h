#pragma once
// Time and lineups of a running match: the game clock's second, periods and overtimes with the
// reset of team fouls, timeouts, our substitutions, and the lineup stints with their plus-minus
// and length. Pure like the console (console.h): the caller runs the clock's timer, keeps the undo
// step, and saves.

#include <optional>
#include <string>
#include <vector>

#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

// ---- Clock ----------------------------------------------------------------------------------

enum class Tick {
  kTicked,      // one second went by
  kTickedSave,  // … and the running match is due for its regular save (every 5 seconds)
  kStopped,     // the clock was at 0: it stops by itself (and the match is saved)
};
// One second of running clock: the period's time goes down, the open stint and every one of our
// players on court gain a second. Never below 0.
Tick tick(MatchState& state);

// The regulator's minutes run to 10, or to the period or overtime length when longer (a 20-minute
// half can be set to 15:00).
int regulatorMaxMinutes(const MatchOpts& opts);
// The regulator's setting in seconds; nullopt when out of range (seconds 0..59).
std::optional<int> regulatorSeconds(const MatchOpts& opts, int minutes, int seconds);

// ---- Periods --------------------------------------------------------------------------------

// The periods the picker offers: "Q1".."Qn" then "OT", "OT2", "OT3".
struct PeriodChoice {
  Period period;
  int otCount = 1;
  std::string label;
};
std::vector<PeriodChoice> periodChoices(const MatchState& state);

// `setQuarter`: the clock is set to the full length of the new period; the team fouls shown reset;
// the bonus counts reset every period ("quarter"), or with "half" at period 1 and at the first
// period of the second half only, and always when entering an overtime. The defence segment is
// split; a forward move (any overtime is after every period) flips the possession arrow. Stints
// span periods.
ConsoleReply setQuarter(MatchState& state, const EventContext& ctx, const Period& period,
                        int otCount = 1);

// The film room's automatic next period: the next regular period (2..n) entered as by the picker,
// with its label ("Q2") and clock text ("[Q2 10:00]"); nullopt in overtime or after the last one.
struct AutoPeriod {
  ConsoleReply reply;
  std::string label, clockText;
};
std::optional<AutoPeriod> autoNextPeriod(MatchState& state, const EventContext& ctx);

// ---- Timeouts ---------------------------------------------------------------------------------

// `takeTimeout`: our ("ZOLT") or the opponent's count + 1 and a "Temps Mort" record.
ConsoleReply takeTimeout(MatchState& state, const EventContext& ctx, bool us);
// Timeout slots shown: 2 in the first half, 3 from the second half and in overtime.
int timeoutSlots(const MatchState& state);

// ---- Substitutions and stints -----------------------------------------------------------------

// Opens a stint for the five on court now (at the start, after a substitution).
void openStint(MatchState& state);
// Closes the open stint at the current period and clock and keeps it with the closed ones.
void closeStint(MatchState& state);

// Whether a substitution can be confirmed: as many in as out, at least one, outs on court and ins
// on the bench, no one twice.
bool substitutionValid(const MatchState& state, const std::vector<int>& outs,
                       const std::vector<int>& ins);
// `confirmSubs` for our side: the stint closes; the k-th player out leaves his place in the court
// order to the k-th player in; "SUB_OUT" then "SUB_IN" records; a new stint opens.
ConsoleReply confirmSubs(MatchState& state, const EventContext& ctx, const std::vector<int>& outs,
                         const std::vector<int>& ins);

// The opponent's side: the k-th player out swaps status and place in the list with the k-th
// player in, with "OPP_SUB_OUT" and "OPP_SUB_IN" records; no stints on that side.
bool oppSubstitutionValid(const MatchState& state, const std::vector<int>& outs,
                          const std::vector<int>& ins);
ConsoleReply confirmOppSubs(MatchState& state, const EventContext& ctx, const std::vector<int>& outs,
                            const std::vector<int>& ins);
// The film cards' quick swap of two opponents: no record and no undo step.
ConsoleReply swapOppPlayers(MatchState& state, int outId, int inId);
// A film opponent from the bench straight onto the court while fewer than five are on it: no
// record and no undo step.
ConsoleReply oppEnters(MatchState& state, int inId);

// The seconds a stint lasted, from its start and end clocks across periods (the rest of the start
// period, every full period between, the part of the end period played), else its ticked
// duration.
int stintLength(const MatchState& state, const Stint& stint);
// The same with the periods of `opts` (a stored match's own format).
int stintLength(const MatchOpts& opts, const Stint& stint);
// Time played by each of our players: the sum of the stints he was part of (the open one ending
// now when `withOpenStint`); a player without any keeps his ticked seconds.
void consolidateTimePlayed(MatchState& state, bool withOpenStint);

}  // namespace troka::match
