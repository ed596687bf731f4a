/*
 * Tests for UndoHistory and snapshot application, driven through the opponent-score console
 * operation the way the live match drives it. The tests cover the ten-step limit, redo being
 * emptied by a new step, a snapshot restoring play while keeping options, tags and the other
 * non-play parts, and the stored undo text reloading into the same undos. Each test starts from
 * the liveMatch fixture and compares whole states through their JSON form.
 */
#include "match/undo_history.h"

#include <gtest/gtest.h>

#include "match/console.h"
#include "match/match_json.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::liveMatch;

// What the live match does around an operation: the state before it becomes an undo step when
// the reply says so.
ConsoleReply run(MatchState& state, UndoHistory& history, int points, int n = 0) {
  // The copy is taken before the operation runs, because push expects the state as it was before
  // the action.
  MatchState before = state;
  // Adding n gives each call in a test its own context value.
  ConsoleReply reply = oppLiveScore(state, context(1700000001000 + n), points);
  // A failed operation, or one whose reply asks for no undo step, leaves the history untouched.
  if (reply.ok() && reply.undoStep) history.push(std::move(before));
  return reply;
}

Json json(const MatchState& state) { return matchStateToJson(state); }

// Eleven two-point actions bring the score to 22. Only ten steps are kept, so the step holding the
// score of 0 is dropped first. The tenth undo therefore stops at the state after the first action:
// score 2, one play-by-play record and #4 at -2. An eleventh undo is refused.
TEST(UndoHistoryTest, KeepsTheTenNewestStepsAndRefusesTheEleventhUndo) {
  MatchState state = liveMatch();
  UndoHistory history;
  Json afterFirst;
  for (int n = 1; n <= 11; ++n) {
    run(state, history, 2, n);
    if (n == 1) afterFirst = json(state);
  }
  EXPECT_EQ(state.scoreOpp, 22);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(history.undo(state)) << n;
  EXPECT_FALSE(history.undo(state));
  EXPECT_EQ(json(state), afterFirst);
  EXPECT_EQ(state.scoreOpp, 2);
  EXPECT_EQ(state.currentMatchPbP.size(), 1u);
  EXPECT_EQ(findPlayer(state, 4)->stats.pm, -2);
}

// The scores run 2 then 5. Two undos return to 0, and two redos return to exactly the second
// state. Undoing once to 2 and then scoring 1 gives 3, and that new step empties the redo list.
TEST(UndoHistoryTest, RedoReappliesAndANewActionEmptiesIt) {
  MatchState state = liveMatch();
  UndoHistory history;
  run(state, history, 2, 1);
  run(state, history, 3, 2);
  const Json afterSecond = json(state);
  ASSERT_TRUE(history.undo(state));
  ASSERT_TRUE(history.undo(state));
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(state.scoreOpp, 0);

  ASSERT_TRUE(history.redo(state));
  EXPECT_EQ(state.scoreOpp, 2);
  ASSERT_TRUE(history.redo(state));
  EXPECT_EQ(json(state), afterSecond);
  EXPECT_FALSE(history.redo(state));

  ASSERT_TRUE(history.undo(state));
  EXPECT_TRUE(history.canRedo());
  run(state, history, 1, 3);
  EXPECT_FALSE(history.canRedo());
  EXPECT_FALSE(history.redo(state));
  EXPECT_EQ(state.scoreOpp, 3);
}

// The court order {12, 4, 5, 7, 9} loses #12, who is benched in the snapshot. It keeps its order
// for the rest and appends #10, giving {4, 5, 7, 9, 10}.
TEST(UndoHistoryTest, ApplyingRestoresPlayAndKeepsWhatPlayDoesNotChange) {
  MatchState before = liveMatch();
  before.matchLineups = {Stint{{4, 5, 7, 9, 10}}};
  const MatchState snapshot = snapshotOf(before);

  MatchState now = before;
  // Play since the snapshot: #10 replaced by #12, a basket, a new stint, a tag, other options.
  findPlayer(now, 10)->status = "bench";
  findPlayer(now, 12)->status = "court";
  now.courtOrder = {12, 4, 5, 7, 9};
  now.scoreUs = 2;
  now.matchLineups.push_back(Stint{{4, 5, 7, 9, 12}});
  now.currentLineupStint = Stint{{4, 5, 7, 9, 12}};
  now.extra["tags"] = Json::array({{{"id", "t1"}}});
  now.opts.foulLimit = 6;
  now.selectedPlayerId = 12;
  now.flow.foul = FoulDraft{"ZOLT"};

  applySnapshot(now, snapshot);

  EXPECT_EQ(now.scoreUs, 0);
  EXPECT_TRUE(findPlayer(now, 10)->onCourt());
  EXPECT_FALSE(findPlayer(now, 12)->onCourt());
  EXPECT_EQ(now.matchLineups.size(), 1u);
  EXPECT_FALSE(now.currentLineupStint.has_value()) << "absent in the snapshot";
  EXPECT_EQ(now.extra["tags"].size(), 1u) << "tags are not part of play";
  EXPECT_EQ(now.opts.foulLimit, 6);
  // The court order keeps its order for those still on court and takes back #10 at the end.
  EXPECT_EQ(now.courtOrder, (std::vector<int>{4, 5, 7, 9, 10}));
  EXPECT_FALSE(now.selectedPlayerId) << "#12 is on the bench again";
  EXPECT_FALSE(now.flow.foul);
}

// Twelve actions of 1 + n % 3 points leave ten stored steps. The first write of the text uses the
// same records cache as the second. Changing a record between the two writes checks that the
// newest step no longer matches the live play-by-play, so its copy of that record is written in
// full. The size bound allows two full states plus ten heads.
TEST(UndoHistoryTest, TheStoredUndoStepsGiveTheSameUndos) {
  MatchState state = liveMatch();
  UndoHistory history;
  for (int n = 1; n <= 12; ++n) run(state, history, 1 + n % 3, n);
  RecordTextCache records;
  history.undoStackText(state.currentMatchPbP, records);
  // The last record changes after a save: the newest step no longer shares it.
  state.currentMatchPbP.front().actionData->coords = ShotPosition{10, 20, "dot-1"};
  const std::string text = history.undoStackText(state.currentMatchPbP, records);
  const Json stored = Json::parse(text);
  ASSERT_EQ(stored.size(), kUndoLimit);
  EXPECT_LT(text.size(), 2 * matchStateToJson(state).dump().size() + 10 * matchStateHead(state).dump().size())
      << "records shared with the next step are written once";

  UndoHistory reread;
  reread.load(stored, state.currentMatchPbP);
  MatchState copy = state;
  while (history.undo(state)) {
    ASSERT_TRUE(reread.undo(copy));
    EXPECT_EQ(json(copy), json(state));
  }
  EXPECT_FALSE(reread.undo(copy));
}

}  // namespace
}  // namespace troka::match
