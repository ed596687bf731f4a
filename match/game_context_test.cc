// The possession arrow, the defence segments and the declared systems with the context stamp.
#include <gtest/gtest.h>

#include "match/clock.h"
#include "match/defence.h"
#include "match/match_json.h"
#include "match/match_test_util.h"
#include "match/possession.h"
#include "match/systems.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::liveMatch;

// Fills a notice for comparison: each "{name}" mark in the text is replaced by that parameter's
// string value. Only the first occurrence of each mark is replaced, and marks without a parameter
// are left as they are.
std::string filled(const Notice& notice) {
  std::string text = notice.text;
  for (const auto& [name, value] : notice.params.items()) {
    const std::string mark = "{" + name + "}";
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value.get<std::string>());
  }
  return text;
}

// Walks the possession arrow through an opening jump, a repeat tap, a held ball and a correction
// by long press, checking the records and notices each one leaves.
TEST(PossessionTest, ArrowPressesAndHeldBalls) {
  MatchState s = liveMatch();  // ZOLT against SAINT-JEAN
  const EventContext ctx = context();

  // With no arrow yet, the tap lights it on the tapped side without adding a record.
  ConsoleReply reply = jumpBall(s, ctx, "opp");  // the opening jump: no record
  EXPECT_EQ(s.possArrow, "opp");
  EXPECT_TRUE(s.currentMatchPbP.empty());
  EXPECT_FALSE(reply.undoStep);
  EXPECT_EQ(filled(*reply.notice),
            "Flèche à SAINT-JEAN — c'est lui qui aura le ballon au prochain ballon tenu.");

  // Tapping the side that already holds the arrow is refused with the poss.tapOther notice.
  reply = jumpBall(s, ctx, "opp");  // the lit arrow changes nothing
  EXPECT_FALSE(reply.changed);
  EXPECT_EQ(reply.notice->key, "poss.tapOther");

  s.possArrow = "us";
  // With the arrow on our side, a held ball goes to us and is recorded as a team JUMP with no
  // player. The arrow then flips to the opponent.
  reply = jumpBall(s, ctx, "opp");  // a held ball won by us
  EXPECT_TRUE(reply.undoStep);
  ASSERT_EQ(s.currentMatchPbP.size(), 1u);
  const ActionRecord& jump = s.currentMatchPbP[0];
  EXPECT_EQ(jump.action, "Entre-deux → ZOLT");
  EXPECT_EQ(jump.actionData->type, "JUMP");
  EXPECT_EQ(jump.actionData->arrow, "us");
  EXPECT_TRUE(jump.actionData->team.value_or(false));
  EXPECT_FALSE(jump.actionData->playerId);
  EXPECT_EQ(s.possArrow, "opp");
  EXPECT_EQ(filled(*reply.notice), "Ballon à ZOLT — la flèche passe à SAINT-JEAN");

  // The correction moves the arrow without a record and without an undo step.
  reply = fixArrow(s, ctx, "us");  // a long press: no held ball
  EXPECT_EQ(s.possArrow, "us");
  EXPECT_EQ(s.currentMatchPbP.size(), 1u);
  EXPECT_FALSE(reply.undoStep);
  EXPECT_EQ(filled(*reply.notice), "Flèche corrigée → ZOLT (sans entre-deux)");
  // "both" is not a side the arrow can take.
  EXPECT_FALSE(jumpBall(s, ctx, "both").changed);
}

// Period is a number with an overtime flag, and otCount numbers the overtimes. Only a move forward
// flips a set arrow, with a notice. OT2 to Q4 goes back, and staying in Q3 is not a move.
TEST(PossessionTest, OnlyForwardPeriodChangesFlipTheArrow) {
  struct Case {
    Period from;
    int fromOt;
    Period to;
    int toOt;
    bool flips;
  } cases[] = {
      {{1, false}, 1, {2, false}, 1, true},
      {{1, true}, 2, {4, false}, 1, false},  // OT2 → Q4 goes back
      {{4, false}, 1, {1, true}, 1, true},
      {{1, true}, 1, {1, true}, 2, true},
      {{3, false}, 1, {3, false}, 1, false},
  };
  for (const Case& c : cases) {
    MatchState s = liveMatch();
    // The comma operator sets both fields in one statement.
    s.currentQuarter = c.from, s.otCount = c.fromOt;
    s.possArrow = "us";
    const ConsoleReply reply = setQuarter(s, context(), c.to, c.toOt);
    EXPECT_EQ(s.possArrow, c.flips ? "opp" : "us") << c.to.quarter << " ot " << c.toOt;
    EXPECT_EQ(reply.notice.has_value(), c.flips);
  }
  // Without an arrow, a period change has nothing to flip and gives no notice.
  MatchState s = liveMatch();
  const ConsoleReply reply = setQuarter(s, context(), {2, false});
  EXPECT_FALSE(s.possArrow) << "no arrow, nothing to flip";
  EXPECT_FALSE(reply.notice);
}

// One man-versus-zone segment from 10–8 at 600 s to 16–10 at 420 s: we scored 6 in 180 s against
// their zone, and they scored 2 against our man. Schemes not played appear with zero values.
TEST(DefenceTest, SegmentsSplitOnSchemeAndPeriodAndSumUp) {
  DefSegment segment;  // man against zone, 10-8 → 16-10, 600 → 420
  segment.ourDef = "man", segment.oppDef = "zone";
  segment.usStart = 10, segment.oppStart = 8, segment.clockStart = 600;
  segment.usEnd = 16, segment.oppEnd = 10, segment.clockEnd = 420;
  const DefenceSummary summary = computeDefenseSummary(std::vector<DefSegment>{segment});
  EXPECT_EQ(summary.off.at("zone"), (DefenceSplit{6, 180}));
  EXPECT_EQ(summary.def.at("man"), (DefenceSplit{2, 180}));
  EXPECT_EQ(summary.off.at("man"), DefenceSplit{});
  EXPECT_EQ(summary.def.size(), 3u);

  MatchState s = liveMatch();
  openDefSegment(s);
  // Setting the current scheme, or a scheme outside the known ones, changes nothing.
  EXPECT_FALSE(setDefense(s, "us", "man").changed) << "already man";
  EXPECT_FALSE(setDefense(s, "us", "box").changed);
  s.scoreUs = 4, s.timeInSeconds = 500;
  // Changing a scheme closes the open segment at the current score (4) and opens a new one from
  // that score.
  EXPECT_TRUE(setDefense(s, "opp", "press").undoStep);
  EXPECT_EQ(s.oppDefense, "press");
  ASSERT_EQ(s.defSegments.size(), 1u);
  EXPECT_EQ(s.defSegments[0].usEnd, 4);
  EXPECT_EQ(s.defSegOpen->oppDef, "press");
  EXPECT_EQ(s.defSegOpen->usStart, 4);
  s.scoreUs = 9, s.timeInSeconds = 200;
  (void)setQuarter(s, context(), {2, false});
  ASSERT_EQ(s.defSegments.size(), 2u);
  EXPECT_EQ(s.defSegOpen->q, (Period{2, false}));
  EXPECT_EQ(s.defSegOpen->clockStart, 600);
  EXPECT_EQ(computeDefenseSummary(s).off.at("press"), (DefenceSplit{5, 300}));

  // Stored and read back; an unknown stored scheme reads as man-to-man.
  Json stored = matchStateToJson(s);
  const MatchState back = matchStateFromJson(stored);
  EXPECT_EQ(back.defSegments, s.defSegments);
  EXPECT_EQ(back.defSegOpen, s.defSegOpen);
  EXPECT_EQ(back.oppDefense, "press");
  stored["oppDefense"] = "box-and-one";
  EXPECT_EQ(matchStateFromJson(stored).oppDefense, "man");
}

// The play-by-play keeps its newest record at the front.
ActionRecord& newest(MatchState& s) { return s.currentMatchPbP.front(); }

// stampContext copies the declared systems, the phase and both defences onto the newest record. An
// offensive rebound keeps our declared system, while a shot clears it. The opponent's system stays
// either way.
TEST(SystemsTest, TheStampCarriesTheContextAndEndsTheDeclaredSystem) {
  MatchState s = liveMatch();
  const EventContext ctx = context();
  (void)declareSystem(s, "us", "Flex");
  (void)declareSystem(s, "opp", "Système A");
  (void)selectPlayer(s, 4);
  ConsoleReply reply = addStat(s, ctx, "OREB");
  stampContext(s, reply);
  EXPECT_EQ(newest(s).actionData->system, "Flex");
  EXPECT_EQ(newest(s).actionData->phase, "placee");
  EXPECT_EQ(s.ourSystem, "Flex") << "a rebound keeps the possession";

  (void)selectPlayer(s, 4);
  reply = addStat(s, ctx, "2PA");
  stampContext(s, reply);
  const ActionData& miss = *newest(s).actionData;
  EXPECT_EQ(miss.ourDef, "man");
  EXPECT_EQ(miss.oppDef, "man");
  EXPECT_EQ(miss.system, "Flex");
  EXPECT_FALSE(s.ourSystem) << "a shot ends our possession";
  EXPECT_EQ(s.oppSystem, "Système A");

  // Declaring the same system again clears it.
  (void)declareSystem(s, "us", "Flex");
  (void)declareSystem(s, "us", "Flex");
  EXPECT_FALSE(s.ourSystem);
}

// addOppSystem adds the first letter not yet in the vocabulary. B is taken, so A then C come out,
// and it returns nothing once L is reached, at 12 names. Renaming refuses an unchanged or blank
// name, and otherwise renames in both the records and the vocabulary.
TEST(SystemsTest, OpponentVocabularyLettersAndRenaming) {
  MatchState s = liveMatch();
  std::vector<std::string> vocabulary = {"Système B"};
  EXPECT_EQ(addOppSystem(s, vocabulary), "Système A");
  EXPECT_EQ(addOppSystem(s, vocabulary), "Système C");
  EXPECT_EQ(s.oppSystem, "Système C");
  while (addOppSystem(s, vocabulary)) {}
  EXPECT_EQ(vocabulary.size(), 12u);
  EXPECT_EQ(vocabulary.back(), "Système L");

  ActionRecord record;
  record.id = "1";
  record.actionData = ActionData{};
  record.actionData->type = "OPP_SCORE";
  record.actionData->oppSystem = "Système A";
  s.currentMatchPbP.push_back(record);
  EXPECT_FALSE(renameOppSystem(s, vocabulary, "Système A", "Système A"));
  EXPECT_FALSE(renameOppSystem(s, vocabulary, "Système A", "  "));
  EXPECT_TRUE(renameOppSystem(s, vocabulary, "Système A", "pick&roll"));
  EXPECT_EQ(s.currentMatchPbP[0].actionData->oppSystem, "pick&roll");
  EXPECT_EQ(vocabulary[1], "pick&roll");

  // Reading from JSON keeps only non-empty strings, trimmed and without duplicates; a value that
  // is not an array gives an empty list.
  EXPECT_EQ(oppSystemsFromJson(Json::parse(R"(["A", 3, "", "A", " B "])")),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(oppSystemsFromJson(Json("nope")).empty());
}

}  // namespace
}  // namespace troka::match
