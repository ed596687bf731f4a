// The history record of a closed match and the close's rules.
#include "match/match_record.h"

#include <functional>

#include <gtest/gtest.h>

#include "match/clock.h"
#include "match/close_checks.h"
#include "match/console.h"
#include "match/defence.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::liveMatch;

// Builds a live match with one made shot by player 4, assisted by 7, under an open stint and
// defence segment.
MatchState played() {
  MatchState s = liveMatch();  // 4, 5, 7, 9, 10 on court against SAINT-JEAN
  openStint(s);
  openDefSegment(s);
  (void)selectPlayer(s, 4);
  (void)handleCourtClick(s, context(), 50, 80);
  (void)confirmShotChoice(s, context(), true);
  // The console steps are called directly, so the returned plus-minus is added to the open stint
  // here.
  s.currentLineupStint->pm += confirmScoreWithAssist(s, context(), 7).plusMinus;
  // With the clock at 420, the assertions below expect the closed stint and segment to span 180
  // seconds.
  s.timeInSeconds = 420;
  return s;
}

TEST(MatchRecordTest, TheRecordHoldsTheFinishedMatch) {
  MatchState s = played();
  finishPlay(s);
  // Closing moves the open stint into matchLineups and leaves no current stint.
  EXPECT_FALSE(s.currentLineupStint);
  ASSERT_EQ(s.matchLineups.size(), 1u);
  EXPECT_EQ(findPlayer(s, 4)->stats.timePlayed, 180);
  // 180 seconds on court are credited as 3 minutes.
  EXPECT_EQ(findPlayer(s, 4)->stats.min, 3);
  const Json record = buildMatchRecord(s, {1700000000000, "08/03/2025 20:30", "2024-2025", "SAINT-JEAN"});
  EXPECT_EQ(record["id"], 1700000000000);
  EXPECT_EQ(record["date"], "08/03/2025 20:30");
  EXPECT_EQ(record["opponent"], "SAINT-JEAN");
  EXPECT_EQ(record["scoreUs"], 2);
  EXPECT_EQ(record["stats"].size(), s.roster.size());
  EXPECT_EQ(record["pbp"].size(), 1u);
  EXPECT_EQ(record["lineups"].size(), 1u);
  EXPECT_EQ(record["quarter"], 1);
  EXPECT_EQ(record["clock"], 420);
  // The 2 points scored while the opening segment's "man" scheme was in force are credited to it,
  // and the segment lasted 180 seconds.
  EXPECT_EQ(record["defenseSummary"]["off"]["man"]["pts"], 2);
  EXPECT_EQ(record["defenseSummary"]["def"]["man"]["sec"], 180);
  EXPECT_FALSE(record.contains("entry"));
  EXPECT_FALSE(record.contains("mode"));
  EXPECT_FALSE(record.contains("opp"));

  // Their team rebounds are added to their totals.
  s.filmState.teamOpp.oreb = 2;
  // The default identity is enough here; with no entered opponent totals, "opp" starts from zero
  // and takes the 2 team offensive rebounds.
  EXPECT_EQ(buildMatchRecord(s, {})["opp"]["oreb"], 2);
}

TEST(MatchRecordTest, ATeamEntryMatchWithoutPlayerFiguresKeepsNoPlayerLines) {
  MatchState s = liveMatch();
  // Our team totals are set and no player has a figure, so the match is stored as a team entry.
  s.filmState.usTeam = TeamTotals{};
  s.filmState.usTeam->pts = 12;
  finishPlay(s);
  const Json record = buildMatchRecord(s, {});
  EXPECT_EQ(record["entry"], "team");
  // A team entry keeps no player lines even though the roster is not empty.
  EXPECT_TRUE(record["stats"].empty());
  EXPECT_EQ(record["usTeam"]["pts"], 12);
}

TEST(MatchRecordTest, NaturalEndIsTheClockAtZeroInTheLastPeriodOrLater) {
  struct Case {
    Period period;
    int clock;
    bool natural;
  } cases[] = {
      {{4, false}, 0, true}, {{3, false}, 192, false}, {{3, false}, 0, false},
      {{4, false}, 1, false}, {{1, true}, 0, true},
  };
  for (const Case& c : cases) {
    MatchState s = liveMatch();
    s.currentQuarter = c.period;
    s.timeInSeconds = c.clock;
    EXPECT_EQ(naturalEnd(s), c.natural) << c.period.quarter << " " << c.clock;
  }
}

TEST(MatchRecordTest, ClosingAgainReplacesTheRecordAndKeepsItsDay) {
  const Json history = Json::parse(R"([
    {"id": 3, "date": "01/03/2025 18:00", "season": "2024-2025", "scoreUs": 50},
    "not a record",
    {"id": "2", "date": "22/02/2025 18:00"}
  ])");
  // Id 3 matches the first entry, so it is replaced. The new "date" and the season "x" give way to
  // the stored ones, and the string entry and the id "2" entry stay in their order.
  const Json again = withRecord(history, {{"id", 3}, {"date", "08/03/2025 21:00"}, {"season", "x"}, {"scoreUs", 61}});
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0]["scoreUs"], 61);
  EXPECT_EQ(again[0]["date"], "01/03/2025 18:00");
  EXPECT_EQ(again[0]["season"], "2024-2025");
  EXPECT_EQ(again[1], "not a record");
  // An unseen id is prepended, so the three old entries all remain.
  const Json added = withRecord(history, {{"id", 4}});
  EXPECT_EQ(added.size(), 4u);
  // A non-array history gives just the new record.
  EXPECT_EQ(withRecord(Json("garbage"), {{"id", 1}}).size(), 1u);
  EXPECT_EQ(recordDate(2025, 3, 8, 9, 5), "08/03/2025 09:05");
}

std::vector<std::string> problemKeys(const MatchState& s) {
  std::vector<std::string> keys;
  for (const CloseProblem& p : closeChecks(s, context())) keys.push_back(p.key);
  return keys;
}

TEST(CloseChecksTest, WhatDoesNotHoldBeforeTheClose) {
  const MatchState clean = played();
  // played() passes every close check, so each case below breaks exactly one thing.
  EXPECT_TRUE(problemKeys(clean).empty());

  ActionRecord throwOne;
  throwOne.id = "ft";
  throwOne.time = "[Q1 7:00]";
  throwOne.actionData = ActionData{};
  throwOne.actionData->type = "FTA";
  throwOne.actionData->playerId = 4;
  throwOne.actionData->ftSeq = FtSeq{1, 2};
  ActionRecord throwTwo = throwOne;
  throwTwo.id = "ft2";
  throwTwo.actionData->ftSeq = FtSeq{2, 2};

  struct Case {
    const char* what;
    std::function<void(MatchState&)> change;
    std::vector<std::string> keys;
  } cases[] = {
      {"score off the records", [](MatchState& s) { s.scoreUs += 3; }, {"close.scoreMismatch"}},
      {"a lineup of four", [](MatchState& s) { s.currentLineupStint->players.pop_back(); }, {"close.lineupNotFive"}},
      {"one throw of two", [&](MatchState& s) { s.currentMatchPbP.insert(s.currentMatchPbP.begin(), throwOne); },
       {"close.freeThrowsIncomplete"}},
      {"both throws", [&](MatchState& s) {
         // Both are inserted at the front, so throwTwo ends up before throwOne in the list; the
         // pair counts as complete.
         s.currentMatchPbP.insert(s.currentMatchPbP.begin(), throwOne);
         s.currentMatchPbP.insert(s.currentMatchPbP.begin(), throwTwo);
       }, {}},
      {"the second throw alone", [&](MatchState& s) { s.currentMatchPbP.insert(s.currentMatchPbP.begin(), throwTwo); },
       {"close.freeThrowsIncomplete"}},
      {"a time past the period", [](MatchState& s) { s.currentMatchPbP[0].time = "[Q1 12:00]"; },
       {"close.timesOutOfRange"}},
      {"a period that does not exist", [](MatchState& s) { s.currentMatchPbP[0].time = "[Q9 1:00]"; },
       {"close.timesOutOfRange"}},
  };
  for (const Case& c : cases) {
    MatchState s = played();
    c.change(s);
    EXPECT_EQ(problemKeys(s), c.keys) << c.what;
  }
}

}  // namespace
}  // namespace troka::match
