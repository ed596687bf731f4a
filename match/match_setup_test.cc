/*
 * Tests the pure setup helpers against the behaviour their declarations promise. They cover
 * cycling roster taps through squad and starter states, reusing the last match's squad, the
 * opponent number grid and typed numbers, and building the opponent roster. They also cover
 * startMatch for live and film starts. Inputs are built inline or taken from match_test_util.h, so
 * the started-state checks depend on that fixture's six-player squad and its unsorted starters.
 */
#include "match/match_setup.h"

#include <gtest/gtest.h>

#include <regex>

#include "match/match_test_util.h"

namespace troka::match {
namespace {

// Each of five ids tapped twice ends as a starter. The single tap on 12 leaves it on the bench,
// giving the six-player squad with five starters that canStartMatch accepts.
TEST(SquadSetupTest, TapsCycleSquadAndStarters) {
  SquadSetup setup;
  for (int id : {4, 5, 7, 9, 10}) {
    EXPECT_EQ(togglePlayerSetup(setup, id), SquadTap::kAddedToSquad);
    EXPECT_EQ(togglePlayerSetup(setup, id), SquadTap::kMadeStarter);
  }
  EXPECT_EQ(togglePlayerSetup(setup, 12), SquadTap::kAddedToSquad);
  EXPECT_EQ(setup.matchSquad.size(), 6u);
  EXPECT_EQ(setup.selectedStarters.size(), 5u);
  EXPECT_TRUE(canStartMatch(setup));

  // With five starters, a second tap takes the player out instead of making a sixth starter.
  EXPECT_EQ(togglePlayerSetup(setup, 12), SquadTap::kRemoved);
  EXPECT_EQ(setup.selectedStarters.size(), 5u);
  // A starter tapped leaves both lists; four starters cannot start.
  EXPECT_EQ(togglePlayerSetup(setup, 9), SquadTap::kRemoved);
  EXPECT_FALSE(canStartMatch(setup));

  // After removing 12 and 9, the squad is 4, 5, 7, 10. The eight ids 20 to 27 bring it to exactly
  // kMaxSquad, so the tap on 30 is the thirteenth and must change nothing.
  for (int id = 20; id < 28; ++id) togglePlayerSetup(setup, id);
  ASSERT_EQ(setup.matchSquad.size(), 12u);
  const SquadSetup before = setup;
  EXPECT_EQ(togglePlayerSetup(setup, 30), SquadTap::kSquadFull);
  EXPECT_EQ(setup.matchSquad, before.matchSquad);
}

TEST(SquadSetupTest, ReuseTakesCourtThenBenchOfTheLastMatchStillInTheRoster) {
  const Json record = {{"stats", Json::array({
                                     {{"id", 4}, {"status", "court"}},
                                     {{"id", 12}, {"status", "bench"}},
                                     {{"id", 5}, {"status", "court"}},
                                     {{"id", 33}, {"status", "court"}},  // left the club
                                     {{"id", 7}, {"status", "court"}},
                                     {{"id", 9}, {"status", "court"}},
                                     {{"id", 13}, {"status", "out"}},
                                     {{"id", "10"}, {"status", "bench"}},
                                 })}};

  // Court lines are kept in record order: 4, 5, then 7 and 9, with 33 dropped as it is not in the
  // roster. Bench lines follow: 12, then "10", accepted although its id is stored as text. 13 is
  // dropped for its "out" status. Only four ended on court, so there are four starters. A record
  // without "stats" yields an empty squad.
  const SquadSetup setup = reuseLastSquad(record, {4, 5, 7, 9, 10, 12, 13});

  EXPECT_EQ(setup.matchSquad, (std::vector<int>{4, 5, 7, 9, 12, 10}));
  EXPECT_EQ(setup.selectedStarters, (std::vector<int>{4, 5, 7, 9}));
  EXPECT_TRUE(reuseLastSquad(Json::object(), {4}).matchSquad.empty());
}

TEST(OppSetupTest, NumberGridCyclesAndCapsStarters) {
  OppNumberGrid grid;
  for (int n : {1, 2, 3, 4, 5}) {
    toggleOppNumber(grid, n);
    toggleOppNumber(grid, n);
  }
  // Numbers 1 to 5 are already starters, so 6 can reach 1 but its second tap returns it to 0.
  // Tapping starter 5 goes straight from 2 to 0.
  toggleOppNumber(grid, 6);
  EXPECT_EQ(grid.states[6], 1);
  toggleOppNumber(grid, 6);  // a sixth starter is refused: back to 0
  EXPECT_EQ(grid.states[6], 0);
  toggleOppNumber(grid, 5);
  EXPECT_EQ(grid.states[5], 0);

  // "23" and "0" are whole numbers within 0 to 99 and are accepted. "100" is out of range, and
  // "-1", "4.5", "abc" and "" are not plain whole numbers, so all of these return false and add
  // nothing.
  const struct { const char* text; bool accepted; } kCases[] = {
      {"23", true}, {"0", true}, {"100", false}, {"-1", false}, {"4.5", false}, {"abc", false},
      {"", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(addCustomOppNumber(grid, c.text), c.accepted);
  }
  EXPECT_EQ(grid.states[23], 1);
  EXPECT_EQ(grid.states.count(100), 0u);
  // 2 is already a starter (state 2), so a typed "2" leaves it a starter rather than lowering it
  // to 1.
  addCustomOppNumber(grid, "2");  // already a starter: unchanged
  EXPECT_EQ(grid.states[2], 2);
}

TEST(OppSetupTest, SelectedNumbersKeepExistingEntriesAndFillNames) {
  OppNumberGrid grid;
  grid.states[7] = 2;
  grid.states[3] = 1;
  grid.states[23] = 1;
  OppRosterEntry old;
  old.id = 7;
  old.name = "Ancien";
  old.extra = {{"height", 198}};

  // Results come sorted by number: 3, 7, 23. For 3, the setup name " " cleans to empty, so the
  // book's "Marc" is used. For 7, the cleaned setup name "Jean Dupont" wins over both the old
  // "Ancien" and the book's "Livre", while the old entry's extra fields survive. 23 has no name
  // anywhere and stays empty.
  const auto entries = getSelectedOppNumbers(grid, {old}, {{"7", "  Jean   Dupont "}, {"3", " "}},
                                             {{"3", "Marc"}, {"7", "Livre"}});

  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, 3);
  EXPECT_FALSE(entries[0].starter);
  EXPECT_EQ(entries[0].name, "Marc");
  EXPECT_EQ(entries[1].id, 7);
  EXPECT_TRUE(entries[1].starter);
  EXPECT_EQ(entries[1].name, "Jean Dupont");
  EXPECT_EQ(entries[1].extra["height"], 198);
  EXPECT_EQ(entries[2].id, 23);
  EXPECT_EQ(entries[2].name, "");
  // Forty characters are cut to kOppNameMaxLength.
  EXPECT_EQ(cleanOppName(std::string(40, 'a')).size(), 28u);
}

TEST(StartMatchTest, BuildsTheInitialState) {
  // The fixture's starters {10, 4, 9, 5, 7} must come out sorted as the court order. 13 is left
  // out because it is not in the squad. "  saint-jean " is trimmed and upper-cased. The default
  // options give Q1 at 600 seconds.
  const StartedMatch started = startMatch(fixtures::startInput());
  const MatchState& state = started.state;

  EXPECT_EQ(periodLabel(state), "Q1");
  EXPECT_EQ(state.timeInSeconds, 600);
  EXPECT_EQ(state.otCount, 1);
  EXPECT_EQ(state.scoreUs + state.scoreOpp + state.foulsZOLT + state.quarterFoulsOpp, 0);
  EXPECT_EQ(state.courtOrder, (std::vector<int>{4, 5, 7, 9, 10}));
  EXPECT_EQ(onCourtIds(state), (std::vector<int>{4, 5, 7, 9, 10}));
  ASSERT_EQ(state.roster.size(), 6u);  // 13 is not in the squad
  const MatchPlayer* twelve = findPlayer(state, 12);
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->status, "bench");
  EXPECT_FALSE(twelve->extra.contains("photo"));
  EXPECT_EQ(twelve->extra["position"], "Pivot (5)");
  EXPECT_EQ(twelve->stats, StatLine{});
  EXPECT_EQ(state.opponentName, "SAINT-JEAN");
  EXPECT_TRUE(state.currentMatchPbP.empty());
  EXPECT_TRUE(std::regex_match(started.draftKey, std::regex("^live-[0-9a-z]+$")));
  EXPECT_EQ(started.videoKey, "current");
  EXPECT_EQ(state.draftKey, started.draftKey);

  // A field of spaces keeps previousOpponentName. Accented letters are upper-cased too, so the
  // conversion is not limited to ASCII.
  StartInput again = fixtures::startInput();
  again.opponentField = "   ";
  again.previousOpponentName = "ÉVREUX";
  EXPECT_EQ(startMatch(again).state.opponentName, "ÉVREUX");
  again.opponentField = "élan béarnais";
  EXPECT_EQ(startMatch(again).state.opponentName, "ÉLAN BÉARNAIS");
}

TEST(StartMatchTest, FilmStartUsesTheVideoKeyAndOpponentStarters) {
  StartInput input = fixtures::startInput();
  input.film = true;
  input.pendingVideoKey = "vid_42";
  OppRosterEntry starter;
  starter.id = 8;
  starter.starter = true;
  OppRosterEntry bench;
  bench.id = 21;
  input.oppRoster = {starter, bench};

  // In film mode, the draft key is the pending video key. Only roster entries flagged as starters
  // become filmState.oppStarters, so 21 is left out.
  const StartedMatch started = startMatch(input);

  EXPECT_EQ(started.draftKey, "vid_42");
  EXPECT_TRUE(started.state.filmMode());
  EXPECT_EQ(started.state.filmState.oppStarters, std::vector<int>{8});
  // Base 36 uses digits then lower-case letters: 35 is the last single digit "z", and 36 carries
  // over to "10".
  EXPECT_EQ(base36(35), "z");
  EXPECT_EQ(base36(36), "10");
  // Any ongoing record without "endedAt" needs confirmation. An ended record does not, and neither
  // does a null one.
  EXPECT_TRUE(startNeedsConfirmation(Json{{"scoreUs", 3}}));
  EXPECT_FALSE(startNeedsConfirmation(Json{{"endedAt", 1700000000000}}));
  EXPECT_FALSE(startNeedsConfirmation(Json()));
}

}  // namespace
}  // namespace troka::match
