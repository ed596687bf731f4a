/*
 * Changes a live match's state for the running clock, the period picker, timeouts and
 * substitutions, and measures lineup stints. Each call takes the MatchState and, for recorded
 * events, an EventContext. It answers with a ConsoleReply whose pauseClock follows the matching
 * chronoPause option. Our substitutions close the open stint, change statuses and court order,
 * then open a new stint, and tick adds seconds to that open stint. stintLength and
 * consolidateTimePlayed later turn the closed and open stints into time played, while opponent
 * substitutions only swap statuses and list places.
 */
#include "match/clock.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "match/console_internal.h"
#include "match/defence.h"
#include "match/possession.h"
#include "match/record_time.h"
#include "match/match_options.h"

namespace troka::match {

using internal::appendRecord;

namespace {

// Full length of a period in seconds.
int periodLength(const MatchState& state, const Period& period) {
  return period.overtime ? overtimeSeconds(state.opts) : periodSeconds(state.opts);
}

}  // namespace

Tick tick(MatchState& state) {
  // A clock at 0 or below is pinned to 0 and nothing is counted, so a timer that fires once more
  // adds no time to the stint or to players.
  if (state.timeInSeconds <= 0) {
    state.timeInSeconds = 0;
    return Tick::kStopped;
  }
  state.timeInSeconds -= 1;
  if (state.currentLineupStint) state.currentLineupStint->duration += 1;
  for (MatchPlayer& p : state.roster)
    if (p.onCourt()) p.stats.timePlayed += 1;
  // Tested on the new value: going from 6 to 5 gives kTickedSave, from 5 to 4 gives kTicked.
  return state.timeInSeconds % 5 == 0 ? Tick::kTickedSave : Tick::kTicked;
}

int regulatorMaxMinutes(const MatchOpts& opts) {
  // With 10-minute quarters and 5-minute overtimes this is 10; with 20-minute halves it is 20.
  return std::max({10, opts.minutes, opts.otMinutes});
}

std::optional<int> regulatorSeconds(const MatchOpts& opts, int minutes, int seconds) {
  // With the defaults, 10 and 59 give 659; 11 minutes or 60 seconds give nullopt.
  if (minutes < 0 || minutes > regulatorMaxMinutes(opts) || seconds < 0 || seconds > 59)
    return std::nullopt;
  return 60 * minutes + seconds;
}

std::vector<PeriodChoice> periodChoices(const MatchState& state) {
  std::vector<PeriodChoice> choices;
  for (int q = 1; q <= numberOfPeriods(state.opts); ++q)
    choices.push_back({Period{q, false}, 1, "Q" + std::to_string(q)});
  // All three overtimes share Period{1, true}; only otCount and the label tell them apart.
  for (int n = 1; n <= 3; ++n)
    choices.push_back({Period{1, true}, n, n == 1 ? "OT" : "OT" + std::to_string(n)});
  return choices;
}

ConsoleReply setQuarter(MatchState& state, const EventContext& ctx, const Period& period,
                        int otCount) {
  ConsoleReply reply;
  // An invalid choice answers an empty reply and leaves the state untouched.
  if (!period.overtime && (period.quarter < 1 || period.quarter > numberOfPeriods(state.opts)))
    return reply;
  if (period.overtime && (otCount < 1 || otCount > 9)) return reply;
  // Overtimes rank as 100 plus their number, above every regular period, so Q4 to OT is forward
  // and OT2 to OT is backward.
  const auto ordinal = [](const Period& p, int ot) { return p.overtime ? 100 + ot : p.quarter; };
  // Computed before the state changes, since the comparison needs the old period.
  const bool forward = ordinal(period, otCount) > ordinal(state.currentQuarter, state.otCount);
  // The defence segment is closed under the old period and reopened after the switch, which splits
  // it at the period boundary.
  closeDefSegment(state);
  // Overtimes are stored as Period{1, true} with their number in otCount; a regular period puts
  // otCount back to 1.
  state.currentQuarter = period.overtime ? Period{1, true} : period;
  state.otCount = period.overtime ? otCount : 1;
  state.timeInSeconds = periodLength(state, state.currentQuarter);
  state.foulsZOLT = 0;
  state.foulsOpp = 0;
  // The team fouls shown reset every time, but the bonus counts reset only when resetsBonus says
  // so for this period.
  if (resetsBonus(state.opts, period)) {
    state.quarterFoulsZOLT = 0;
    state.quarterFoulsOpp = 0;
  }
  openDefSegment(state);
  // Going back to an earlier period leaves the possession arrow as it is.
  if (forward) flipArrowForNewPeriod(state, ctx, reply);
  reply.changed = true;
  reply.undoStep = true;
  return reply;
}

std::optional<AutoPeriod> autoNextPeriod(MatchState& state, const EventContext& ctx) {
  // Only a regular period before the last one has a successor here.
  if (state.currentQuarter.overtime || state.currentQuarter.quarter >= numberOfPeriods(state.opts))
    return std::nullopt;
  AutoPeriod next;
  next.reply = setQuarter(state, ctx, Period{state.currentQuarter.quarter + 1, false});
  // Label and clock text are read after setQuarter, so they describe the new period.
  next.label = periodLabel(state);
  next.clockText = clockText(state);
  return next;
}

ConsoleReply takeTimeout(MatchState& state, const EventContext& ctx, bool us) {
  ConsoleReply reply;
  (us ? state.timeoutsZOLT : state.timeoutsOpp) += 1;
  ActionData data;
  data.type = us ? "TM_ZOLT" : "TM_OPP";
  const std::string name = us ? internal::ourSideName(ctx) : internal::oppSideName(state);
  appendRecord(state, ctx, internal::actorText("COACH", name), "Temps Mort", std::move(data), reply);
  reply.pauseClock = state.opts.chronoPause.timeout;
  return reply;
}

int timeoutSlots(const MatchState& state) {
  if (state.currentQuarter.overtime) return 3;
  // Periods before firstPeriodOfSecondHalf show 2 slots; that period and every later one show 3.
  return state.currentQuarter.quarter >= firstPeriodOfSecondHalf(state.opts) ? 3 : 2;
}

namespace {

void endStintNow(const MatchState& state, Stint& stint) {
  stint.endQ = state.currentQuarter;
  stint.endTime = state.timeInSeconds;
  // endOt is set only when ending in overtime and cleared otherwise.
  if (state.currentQuarter.overtime) stint.endOt = state.otCount;
  else stint.endOt.reset();
}

}  // namespace

void openStint(MatchState& state) {
  Stint stint;
  stint.players = onCourtIds(state);
  // Sorted by id, so the same five give the same list whatever their order on court.
  std::sort(stint.players.begin(), stint.players.end());
  stint.startQ = state.currentQuarter;  // every overtime reads "OT": the number is kept beside
  stint.startTime = state.timeInSeconds;
  // startOt stays empty outside overtime, and stintLength then reads the period by its quarter
  // alone.
  if (state.currentQuarter.overtime) stint.startOt = state.otCount;
  state.currentLineupStint = std::move(stint);
}

void closeStint(MatchState& state) {
  // Nothing to close when no stint is open, for instance before the first openStint.
  if (!state.currentLineupStint) return;
  Stint stint = std::move(*state.currentLineupStint);
  // The open stint is emptied before it is archived, so tick stops adding seconds to it.
  state.currentLineupStint.reset();
  endStintNow(state, stint);
  state.matchLineups.push_back(std::move(stint));
}

bool substitutionValid(const MatchState& state, const std::vector<int>& outs,
                       const std::vector<int>& ins) {
  if (outs.empty() || outs.size() != ins.size()) return false;
  // One set serves both lists, so an id cannot appear twice among the outs, twice among the ins,
  // or on both sides.
  std::set<int> seen;
  for (int id : outs) {
    const MatchPlayer* p = findPlayer(state, id);
    if (!p || !p->onCourt() || !seen.insert(id).second) return false;
  }
  for (int id : ins) {
    const MatchPlayer* p = findPlayer(state, id);
    if (!p || p->onCourt() || !seen.insert(id).second) return false;
  }
  return true;
}

ConsoleReply confirmSubs(MatchState& state, const EventContext& ctx, const std::vector<int>& outs,
                         const std::vector<int>& ins) {
  // An invalid substitution changes nothing and answers an empty reply.
  if (!substitutionValid(state, outs, ins)) return ConsoleReply{};
  ConsoleReply reply;
  // Closed before statuses change, so its end is stamped at the current period and clock;
  // openStint later reads the new five from the updated statuses.
  closeStint(state);
  for (int id : outs) {
    // substitutionValid has checked that each id exists, so the lookup is not null.
    MatchPlayer& p = *findPlayer(state, id);
    p.status = "bench";
    ActionData data;
    data.type = "SUB_OUT";
    data.playerId = id;
    appendRecord(state, ctx, internal::playerActor(p), "Sort du terrain ↓", std::move(data), reply);
  }
  for (int id : ins) {
    MatchPlayer& p = *findPlayer(state, id);
    p.status = "court";
    ActionData data;
    data.type = "SUB_IN";
    data.playerId = id;
    appendRecord(state, ctx, internal::playerActor(p), "Entre en jeu ↑", std::move(data), reply);
  }
  // The player coming in takes the card of the one he replaces.
  for (std::size_t k = 0; k < outs.size(); ++k) {
    auto place = std::find(state.courtOrder.begin(), state.courtOrder.end(), outs[k]);
    // When the player going out has no place, the player coming in is appended unless he is
    // already listed.
    if (place != state.courtOrder.end()) *place = ins[k];
    else if (std::find(state.courtOrder.begin(), state.courtOrder.end(), ins[k]) == state.courtOrder.end())
      state.courtOrder.push_back(ins[k]);
  }
  // Drops any id that is unknown or no longer on court, so the list holds only players now on
  // court.
  std::erase_if(state.courtOrder, [&](int id) {
    const MatchPlayer* p = findPlayer(state, id);
    return !p || !p->onCourt();
  });
  openStint(state);
  reply.pauseClock = state.opts.chronoPause.sub;
  return reply;
}

namespace {

// Swaps an opponent on court with one on the bench: statuses and places in the list.
bool swapOpp(MatchState& state, int outId, int inId) {
  auto& players = state.oppPlayers;
  const auto out = std::find_if(players.begin(), players.end(), [&](const OppPlayer& p) { return p.id == outId; });
  const auto in = std::find_if(players.begin(), players.end(), [&](const OppPlayer& p) { return p.id == inId; });
  // Both must exist, the one going out on court and the one coming in on the bench; otherwise
  // nothing changes.
  if (out == players.end() || in == players.end() || !out->onCourt() || in->onCourt()) return false;
  out->status = "bench";
  in->status = "court";
  // After the statuses change, the two whole entries trade places, so the one coming in takes the
  // slot of the one going out. With 4, 6, 8, 11, 15, 21, swapping 6 for 21 gives 4, 21, 8, 11, 15,
  // 6.
  std::iter_swap(out, in);
  return true;
}

}  // namespace

bool oppSubstitutionValid(const MatchState& state, const std::vector<int>& outs,
                          const std::vector<int>& ins) {
  if (outs.empty() || outs.size() != ins.size()) return false;
  std::set<int> seen;
  for (std::size_t k = 0; k < outs.size(); ++k) {
    const OppPlayer* out = findOppPlayer(state, outs[k]);
    const OppPlayer* in = findOppPlayer(state, ins[k]);
    // Each pair is checked against the state before any swap is made.
    if (!out || !in || !out->onCourt() || in->onCourt()) return false;
    if (!seen.insert(outs[k]).second || !seen.insert(ins[k]).second) return false;
  }
  return true;
}

ConsoleReply confirmOppSubs(MatchState& state, const EventContext& ctx, const std::vector<int>& outs,
                            const std::vector<int>& ins) {
  if (!oppSubstitutionValid(state, outs, ins)) return ConsoleReply{};
  ConsoleReply reply;
  for (std::size_t k = 0; k < outs.size(); ++k) {
    // The validation above means each swap succeeds here.
    swapOpp(state, outs[k], ins[k]);
    // Two records per pair: the exit first, then the entry.
    for (const auto& [type, id, text] : {std::tuple{"OPP_SUB_OUT", outs[k], "Sort du terrain ↓ (adv)"},
                                         std::tuple{"OPP_SUB_IN", ins[k], "Entre en jeu ↑ (adv)"}}) {
      ActionData data;
      data.type = type;
      data.oppPlayerId = id;
      appendRecord(state, ctx, internal::oppPlayerActor(state, id), text, std::move(data), reply);
    }
  }
  reply.pauseClock = state.opts.chronoPause.sub;
  return reply;
}

ConsoleReply swapOppPlayers(MatchState& state, int outId, int inId) {
  ConsoleReply reply;
  // Only a completed swap marks the reply changed; undoStep is left unset.
  if (!swapOpp(state, outId, inId)) return reply;
  reply.changed = true;
  reply.pauseClock = state.opts.chronoPause.sub;
  return reply;
}

ConsoleReply oppEnters(MatchState& state, int inId) {
  ConsoleReply reply;
  OppPlayer* in = findOppPlayer(state, inId);
  // Refused for an unknown id, for a player already on court, or when the court already has five.
  if (!in || in->onCourt() || oppOnCourtIds(state).size() >= 5) return reply;
  in->status = "court";
  reply.changed = true;
  reply.pauseClock = state.opts.chronoPause.sub;
  return reply;
}

int stintLength(const MatchState& state, const Stint& stint) { return stintLength(state.opts, stint); }

int stintLength(const MatchOpts& opts, const Stint& stint) {
  // A stint missing any of its four stamps, such as one still open, falls back to its ticked
  // duration, never negative.
  if (!stint.startQ || !stint.endQ || !stint.startTime || !stint.endTime)
    return std::max(stint.duration, 0);
  // Periods in playing order: 1..n, then overtime 1, 2… A period numbered past n was an overtime.
  const int regular = numberOfPeriods(opts);
  const Period& start = *stint.startQ;
  const Period& end = *stint.endQ;
  // Without the overtime numbers (older records) two overtimes read as the same period.
  const bool otNumbersKnown = !start.overtime || !end.overtime || (stint.startOt && stint.endOt);
  const auto ordinal = [&](const Period& p, const std::optional<int>& ot) {
    if (!p.overtime) return p.quarter;
    // With the numbers known, OT2 after four quarters ranks 6; without them every overtime ranks
    // 5.
    return regular + (otNumbersKnown ? std::max(ot.value_or(1), 1) : 1);
  };
  const auto length = [&](int k) {
    // A rank past the regular periods counts at overtime length, including a regular period
    // numbered past the last one.
    return k > regular ? overtimeSeconds(opts) : periodSeconds(opts);
  };
  const int from = ordinal(start, stint.startOt), to = ordinal(end, stint.endOt);
  // Within one period the clock runs down, so the length is start minus end: 300 to 300 gives 0.
  if (from == to) return std::max(0, *stint.startTime - *stint.endTime);
  // An end before the start, or more than ten periods after it, falls back to the ticked duration.
  if (to < from || to - from > 10) return std::max(stint.duration, 0);
  int total = *stint.startTime;
  for (int k = from + 1; k < to; ++k) total += length(k);
  // With 10-minute quarters, Q1 at 300 to Q3 at 480 gives 300 + 600 + 120 = 1020.
  total += length(to) - *stint.endTime;
  return std::max(total, 0);
}

void consolidateTimePlayed(MatchState& state, bool withOpenStint) {
  // Works on copies, so the open stint in the state stays open.
  std::vector<Stint> stints = state.matchLineups;
  if (withOpenStint && state.currentLineupStint) {
    Stint open = *state.currentLineupStint;
    endStintNow(state, open);
    stints.push_back(std::move(open));
  }
  for (MatchPlayer& player : state.roster) {
    int total = 0;
    for (const Stint& stint : stints)
      if (std::find(stint.players.begin(), stint.players.end(), player.id) != stint.players.end())
        total += stintLength(state, stint);
    // A player in no stint, or only in zero-length ones, keeps his ticked seconds.
    if (total > 0) player.stats.timePlayed = total;
  }
}

}  // namespace troka::match
