/*
 * Checks the tour's pure rules: who is offered it on which match, how console actions map to
 * awaited operations, and which button each step shows.
 */
#include "match/tutorial.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(TutorialTest, OfferedToStaffOnAFreshMatchOnly) {
  MatchState fresh;
  MatchState scored;
  scored.scoreOpp = 2;
  MatchState recorded;  // a recorded miss leaves the score at 0-0
  recorded.currentMatchPbP.push_back(ActionRecord{});
  // Each case pairs a role, a stored done flag and a match (or none) with the expected answer.
  // Only staff without a "1" flag, on the fresh match, are offered the tour.
  const struct {
    const char* role;
    std::optional<std::string> done;
    const MatchState* match;
    bool offered;
  } kCases[] = {
      {"coach", std::nullopt, &fresh, true},
      {"admin", "0", &fresh, true},
      {"coach", "1", &fresh, false},
      {"player", std::nullopt, &fresh, false},
      {"", std::nullopt, &fresh, false},
      {"coach", std::nullopt, &scored, false},
      {"coach", std::nullopt, &recorded, false},
      {"coach", std::nullopt, nullptr, false},
  };
  for (const auto& c : kCases) {
    // The match pointer is printed so that failing cases sharing a role and flag can be told
    // apart.
    SCOPED_TRACE(testing::Message() << c.role << " " << c.done.value_or("-") << " " << c.match);
    EXPECT_EQ(shouldOfferTutorial(c.role, c.done, c.match), c.offered);
  }
  EXPECT_EQ(tutorialDoneKey("c1"), "c1_tutorial_match_done");
  EXPECT_EQ(tutorialDoneKey(""), "app_tutorial_match_done");
}

TEST(TutorialTest, ConsoleActionsMapToTheOperationsStepsWaitFor) {
  const struct {
    const char* action;
    Json args;
    const char* operation;
  } kCases[] = {
      {"match-quick", {{"type", "DREB"}, {"id", 4}}, "quickStat"},
      {"match-quick", {{"type", "PF"}, {"id", 4}}, "openFoulModal"},
      {"match-stat", {{"type", "PF"}}, "openFoulModal"},
      {"match-stat", {{"type", "STL"}}, "addStat"},
      {"match-court-tap", {{"x", 1.0}, {"y", 2.0}}, "handleCourtClick"},
      {"match-assist", Json::object(), "confirmScoreWithAssist"},
      {"match-foul-confirm", Json::object(), "confirmFoul"},
      {"match-tab", {{"tab", "stats"}}, "switchLiveMatchTab"},
      {"match-opp-foul", Json::object(), "addOppFoul"},
      {"match-select", {{"id", 4}}, ""},
      {"match-opp-score", {{"n", 2}}, ""},
  };
  // Extra arguments such as "id" or coordinates leave the mapping unchanged, and actions the tour
  // does not follow give "".
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(tutorialOperation(c.action, c.args), c.operation);
  }
  // Step 5 takes either way of finishing a shot; step 8 only a confirmed foul.
  EXPECT_TRUE(stepAwaits(4, "confirmShotChoice"));
  EXPECT_TRUE(stepAwaits(4, "confirmScoreWithAssist"));
  // Opening the foul view is not enough for the opponent-foul step, which needs a recorded foul.
  EXPECT_FALSE(stepAwaits(7, "openFoulModal"));
  EXPECT_TRUE(stepAwaits(7, "addOppFoul"));
  EXPECT_FALSE(stepAwaits(6, "addOppFoul")) << "our foul's step is not passed by theirs";
  // An empty operation never passes a step, even the first one, which waits for nothing.
  EXPECT_FALSE(stepAwaits(0, ""));
  EXPECT_FALSE(stepAwaits(99, "confirmFoul"));
}

TEST(TutorialTest, StepButtons) {
  // Asserted first because the cases take index 14 as the last step; a different count stops the
  // test here.
  ASSERT_EQ(tutorialSteps().size(), 15u);
  const struct {
    size_t index;
    StepButton button;
  } kCases[] = {
      {0, StepButton::kNext},  // welcome: read and go on
      {1, StepButton::kNext},  // the clock is not on the console: the step cannot block
      {2, StepButton::kSkip},  {4, StepButton::kSkip},
      {5, StepButton::kNext},  {9, StepButton::kNext},  // timeouts are not on the console
      {12, StepButton::kNext},                          // nor undo
      {13, StepButton::kSkip}, {14, StepButton::kFinish},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(stepButton(c.index), c.button);
  }
}

}  // namespace
}  // namespace troka::match
