/*
 * Tests the clock, periods, timeouts, substitutions and stint lengths on fixture matches,
 * including how each kind of event pauses the clock by its own option.
 */
#include "match/clock.h"

#include <functional>

#include <gtest/gtest.h>

#include "match/match_json.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::liveMatch;

// The ticked duration of 7 makes the fallback cases of stintLength visible.
Stint stint(Period start, int startTime, Period end, int endTime) {
  Stint s;
  s.startQ = start, s.startTime = startTime, s.endQ = end, s.endTime = endTime;
  s.duration = 7;
  return s;
}

TEST(ClockTest, StintLengthsAcrossPeriods) {
  MatchState quarters = liveMatch();  // four quarters of 10 minutes, overtime 5
  MatchState halves = liveMatch();
  // Two halves of 20 minutes, with overtime still 5 minutes.
  halves.opts.quarters = 2, halves.opts.minutes = 20;
  const Period ot{1, true};
  struct Case {
    const MatchState& match;
    Stint stint;
    int seconds;
  } cases[] = {
      {quarters, stint({1, false}, 300, {3, false}, 480), 300 + 600 + 120},
      {quarters, stint({2, false}, 300, {2, false}, 300), 0},  // two substitutions in one second
      {quarters, stint({4, false}, 60, ot, 240), 60 + 60},
      {halves, stint({2, false}, 180, ot, 240), 180 + 60},
      {quarters, stint({3, false}, 100, {1, false}, 500), 7},  // backwards: its ticked seconds
      {quarters, stint({5, false}, 200, {5, false}, 50), 150},  // a period past the last one
  };
  // For Q4 at 60 to OT at 240: 60 seconds left in Q4 plus 60 played of a 300-second overtime.
  for (const Case& c : cases) EXPECT_EQ(stintLength(c.match, c.stint), c.seconds);
  // From the first overtime at 3:00 to the second at 2:00: 180 + 180, not one period's 60.
  Stint overtimes = stint(ot, 180, ot, 120);
  overtimes.startOt = 1, overtimes.endOt = 2;
  // With startOt 1 and endOt 2: 180 left in OT1 plus 300 - 120 = 180 played in OT2.
  EXPECT_EQ(stintLength(quarters, overtimes), 180 + 180);
  overtimes.startOt.reset();  // an older record: both read as one overtime
  // Without startOt both ends rank as one overtime, so 180 - 120 = 60.
  EXPECT_EQ(stintLength(quarters, overtimes), 60);
  Stint open;
  open.duration = 42;
  // A stint without stamps gives its ticked duration.
  EXPECT_EQ(stintLength(quarters, open), 42);
}

TEST(ClockTest, PeriodChangesResetTeamFoulsAndBonusByRule) {
  struct Case {
    const char* bonusReset;
    Period to;
    bool bonusKept;
  } cases[] = {
      {"quarter", {2, false}, false}, {"half", {2, false}, true},  {"half", {3, false}, false},
      {"half", {1, true}, false},     {"half", {1, false}, false},
  };
  // Under "half", Q2 keeps the bonus while Q3, overtime and Q1 reset it; under "quarter" every
  // period resets it.
  for (const Case& c : cases) {
    MatchState s = liveMatch();
    s.opts.bonusReset = c.bonusReset;
    s.foulsZOLT = s.quarterFoulsZOLT = 3;
    s.foulsOpp = s.quarterFoulsOpp = 4;
    const ConsoleReply reply = setQuarter(s, context(), c.to, 1);
    EXPECT_TRUE(reply.undoStep);
    EXPECT_EQ(s.foulsZOLT + s.foulsOpp, 0);
    EXPECT_EQ(s.quarterFoulsOpp, c.bonusKept ? 4 : 0) << c.bonusReset << " " << c.to.quarter;
    // The clock is at full length: 600 for a quarter, 300 for an overtime.
    EXPECT_EQ(s.timeInSeconds, c.to.overtime ? 300 : 600);
  }
  MatchState s = liveMatch();
  // Period 7 does not exist with four quarters, so nothing changes.
  EXPECT_FALSE(setQuarter(s, context(), {7, false}).changed);
  // Four quarters plus OT, OT2 and OT3.
  EXPECT_EQ(periodChoices(s).size(), 4u + 3u);
  const auto next = autoNextPeriod(s, context());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->label, "Q2");
  EXPECT_EQ(next->clockText, "[Q2 10:00]");
  (void)setQuarter(s, context(), {4, false});
  EXPECT_FALSE(autoNextPeriod(s, context())) << "after the last period";
  (void)setQuarter(s, context(), {1, true}, 2);
  EXPECT_FALSE(autoNextPeriod(s, context())) << "in overtime";
  EXPECT_EQ(periodLabel(s), "OT2");
  EXPECT_EQ(timeoutSlots(s), 3);
}

TEST(ClockTest, TicksCountTheStintAndTimePlayedAndStopAtZero) {
  MatchState s = liveMatch();
  openStint(s);
  s.timeInSeconds = 6;
  // From 6, the first tick lands on 5, a multiple of 5, so a save is due.
  EXPECT_EQ(tick(s), Tick::kTickedSave);
  EXPECT_EQ(tick(s), Tick::kTicked);
  for (int i = 0; i < 4; ++i) (void)tick(s);
  EXPECT_EQ(s.timeInSeconds, 0);
  // Six ticks emptied the clock; a seventh stops without counting.
  EXPECT_EQ(tick(s), Tick::kStopped);
  EXPECT_EQ(s.timeInSeconds, 0);
  EXPECT_EQ(s.currentLineupStint->duration, 6);
  // Only the players on court gained the six seconds.
  for (const MatchPlayer& p : s.roster) EXPECT_EQ(p.stats.timePlayed, p.onCourt() ? 6 : 0);
}

TEST(ClockTest, RegulatorReachesTheLongestPeriod) {
  MatchOpts opts = defaultMatchOpts();
  EXPECT_EQ(regulatorSeconds(opts, 10, 59), 659);
  EXPECT_EQ(regulatorSeconds(opts, 7, 41), 461);
  // With the defaults the regulator stops at 10 minutes.
  EXPECT_FALSE(regulatorSeconds(opts, 11, 0));
  EXPECT_FALSE(regulatorSeconds(opts, 3, 60));
  opts.minutes = 20;  // halves of 20 minutes
  // 20-minute periods lift the limit to 20, so 15:00 is allowed.
  EXPECT_EQ(regulatorSeconds(opts, 15, 0), 900);
  EXPECT_FALSE(regulatorSeconds(opts, 21, 0));
}

TEST(ClockTest, SubstitutionsCloseTheStintKeepCardPlacesAndCountTime) {
  MatchState s = liveMatch();
  const EventContext ctx = context();
  openStint(s);
  const std::vector<int> court = onCourtIds(s);
  std::vector<int> bench;
  for (const MatchPlayer& p : s.roster)
    if (!p.onCourt()) bench.push_back(p.id);
  ASSERT_GE(bench.size(), 1u);
  // An out without an in, a repeated pair, and a bench player sent out are all refused.
  EXPECT_FALSE(substitutionValid(s, {court[0]}, {}));
  EXPECT_FALSE(substitutionValid(s, {court[0], court[0]}, {bench[0], bench[0]}));
  EXPECT_FALSE(substitutionValid(s, {bench[0]}, {court[1]}));
  s.timeInSeconds = 500;
  const ConsoleReply reply = confirmSubs(s, ctx, {court[1]}, {bench[0]});
  EXPECT_EQ(reply.recordsAdded, 2);
  EXPECT_TRUE(reply.pauseClock);
  // Records are read newest first: SUB_IN at index 0, SUB_OUT at index 1.
  EXPECT_EQ(s.currentMatchPbP[1].actionData->type, "SUB_OUT");
  EXPECT_EQ(s.currentMatchPbP[0].actionData->type, "SUB_IN");
  EXPECT_EQ(onCourtIds(s)[1], bench[0]) << "the new player takes the card's place";
  ASSERT_EQ(s.matchLineups.size(), 1u);
  // The first stint ended at the substitution at 500, 100 seconds after it started.
  EXPECT_EQ(*s.matchLineups[0].startTime - *s.matchLineups[0].endTime, 100);
  s.timeInSeconds = 440;
  // The open stint counts as ending at 440, which makes 60 seconds.
  consolidateTimePlayed(s, true);
  // court[0] played both stints (100 + 60), court[1] only the first, and bench[0] only the second.
  EXPECT_EQ(findPlayer(s, court[0])->stats.timePlayed, 160);
  EXPECT_EQ(findPlayer(s, court[1])->stats.timePlayed, 100);
  EXPECT_EQ(findPlayer(s, bench[0])->stats.timePlayed, 60);
  // The stints go through the stored record and back, overtime numbers included.
  (void)setQuarter(s, context(), {1, true}, 2);
  closeStint(s);
  EXPECT_EQ(s.matchLineups.back().endOt, 2);
  EXPECT_EQ(matchStateFromJson(matchStateToJson(s)).matchLineups, s.matchLineups);
}

TEST(ClockTest, OpponentSubstitutionsSwapPlacesWithoutStints) {
  MatchState s = fixtures::filmMatch();  // 4, 6, 8, 11, 15 on court, 21 on the bench
  const std::size_t stints = s.matchLineups.size();
  // 21 is on the bench, so he cannot go out; 8 is on court, so he cannot come in.
  EXPECT_FALSE(oppSubstitutionValid(s, {21}, {6}));
  EXPECT_FALSE(oppSubstitutionValid(s, {6}, {8}));
  const ConsoleReply reply = confirmOppSubs(s, context(), {6}, {21});
  EXPECT_EQ(reply.recordsAdded, 2);
  EXPECT_EQ(s.currentMatchPbP[1].actionData->type, "OPP_SUB_OUT");
  EXPECT_EQ(s.currentMatchPbP[0].action, "Entre en jeu ↑ (adv)");
  EXPECT_EQ(oppOnCourtIds(s), (std::vector<int>{4, 21, 8, 11, 15})) << "21 takes 6's place";
  // Opponent substitutions leave the lineup stints alone.
  EXPECT_EQ(s.matchLineups.size(), stints);
  // The film cards' swap: no record.
  const std::size_t records = s.currentMatchPbP.size();
  EXPECT_TRUE(swapOppPlayers(s, 21, 6).changed);
  EXPECT_EQ(s.currentMatchPbP.size(), records);
  EXPECT_EQ(oppOnCourtIds(s), (std::vector<int>{4, 6, 8, 11, 15}));
  EXPECT_FALSE(swapOppPlayers(s, 21, 6).changed) << "21 is on the bench";
}

// Which events stop a running clock: each kind follows its own option and only it.
TEST(ClockTest, PauseRulesByOption) {
  using Event = std::function<ConsoleReply(MatchState&)>;
  const std::pair<const char*, Event> events[] = {
      {"action", [](MatchState& s) { return quickStat(s, context(), "OREB", 4); }},
      {"sub", [](MatchState& s) { return confirmSubs(s, context(), {4}, {12}); }},
      {"timeout", [](MatchState& s) { return takeTimeout(s, context(), true); }},
      {"foul", [](MatchState& s) { return openFoulModal(s, "ZOLT", 4); }},
  };
  // Each event runs once with each single option on and once with all of them off; only its own
  // option pauses the clock.
  for (const auto& [kind, event] : events) {
    for (const char* on : {"action", "sub", "timeout", "foul", ""}) {
      MatchState s = liveMatch();
      openStint(s);
      s.opts.chronoPause = ChronoPause{std::string(on) == "action", std::string(on) == "sub",
                                       std::string(on) == "timeout", std::string(on) == "foul"};
      EXPECT_EQ(event(s).pauseClock, std::string(kind) == on) << kind << " with only " << on << " on";
    }
  }
}

TEST(ClockTest, TimeoutsCountAndPauseByOption) {
  MatchState s = liveMatch();
  const ConsoleReply ours = takeTimeout(s, context(), true);
  // Turning the timeout option off before the opponent's timeout shows that each call reads the
  // option afresh.
  s.opts.chronoPause.timeout = false;
  const ConsoleReply theirs = takeTimeout(s, context(), false);
  EXPECT_EQ(s.timeoutsZOLT, 1);
  EXPECT_EQ(s.timeoutsOpp, 1);
  EXPECT_TRUE(ours.pauseClock);
  EXPECT_FALSE(theirs.pauseClock);
  // Newest first: the opponent's timeout sits before ours.
  EXPECT_EQ(s.currentMatchPbP[0].actionData->type, "TM_OPP");
  EXPECT_EQ(s.currentMatchPbP[1].action, "Temps Mort");
  // Still in the first quarter, so there are two slots.
  EXPECT_EQ(timeoutSlots(s), 2);
}

}  // namespace
}  // namespace troka::match
