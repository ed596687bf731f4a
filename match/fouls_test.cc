/*
 * Tests the console's foul workflow, in live and film mode. A foul view is opened by
 * openFoulModal, addOppFoul, addStat "PF" or oppFoulFromCard. Type, context and fouled player are
 * then selected, and confirmFoul records the foul. Its ConsoleReply names the next step: free
 * throws through recordFT, the assist question through confirmFTAssist, or placing an and-one
 * basket on the court. Each test starts from a fresh liveMatch or filmMatch fixture and checks
 * counters, play-by-play records (newest at the front) and replies. Selections only count after a
 * view is open, and confirmation is refused until they are complete.
 */
#include <gtest/gtest.h>

#include "match/console.h"
#include "match/match_json.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::filmMatch;
using fixtures::line;
using fixtures::liveMatch;

// For each case, the committing team's quarter foul count is set, the view is opened with player
// 4, and foulPreview is read before anything is confirmed. For example, an OPP non-shooting
// personal at 3 quarter fouls is the 4th, a throw-in with 0 throws, while at 4 it is the 5th and
// gives 2. Technical, unsportsmanlike and disqualifying fouls give 1, 2 and 2 regardless of the
// count. A personal with no context yields an empty preview.
TEST(FoulRulesTest, FreeThrowsAndPreviewsByTypeContextAndBonus) {
  const struct {
    const char* side;
    const char* type;
    const char* context;
    // The committing side's quarter foul count before this foul; the preview names the foul one
    // above it.
    int bonusBefore;
    int freeThrows;
    const char* preview;
  } kCases[] = {
      {"OPP", "personnelle", "hors_tir", 3, 0, "Faute hors tir (4e ce QT) — remise en jeu"},
      {"OPP", "personnelle", "hors_tir", 4, 2, "5e faute d'équipe ce QT → 2 LF"},
      {"OPP", "personnelle", "hors_tir", 6, 2, "7e faute d'équipe ce QT → 2 LF"},
      {"OPP", "personnelle", "sur_tir_3", 0, 3, "3 LF pour ZOLT"},
      {"ZOLT", "personnelle", "sur_tir_2", 0, 2, "2 LF pour SAINT-JEAN"},
      {"ZOLT", "personnelle", "and_one_3", 4, 1, "And One ! Panier 3pts marqué + 1 LF"},
      {"ZOLT", "personnelle", "", 4, 0, ""},
      {"ZOLT", "offensive", "", 4, 0, "Faute offensive — pas de LF, perte de possession"},
      {"OPP", "technique", "", 0, 1, "1 LF + possession pour ZOLT"},
      {"ZOLT", "antisportive", "en_attaque", 0, 2, "2 LF + possession pour SAINT-JEAN"},
      {"OPP", "disqualifiante", "", 0, 2, "2 LF + possession + exclusion du joueur"},
  };
  for (const auto& c : kCases) {
    // Labels each failure with its case, since every case runs through the same expectations.
    SCOPED_TRACE(testing::Message() << c.side << " " << c.type << " " << c.context << " "
                                    << c.bonusBefore);
    // A fresh state per case, so foul counts from one row cannot leak into the next.
    MatchState state = liveMatch();
    (std::string(c.side) == "ZOLT" ? state.quarterFoulsZOLT : state.quarterFoulsOpp) =
        c.bonusBefore;
    (void)openFoulModal(state, c.side, 4);
    selectFoulType(state, c.type);
    selectFoulContext(state, c.context);

    const FoulPreview preview = foulPreview(state, context());

    EXPECT_EQ(preview.freeThrows, c.freeThrows);
    EXPECT_EQ(preview.text, c.preview);
    // countLine is empty when no throw is awarded; otherwise it reads, for 2, "→ 2 lancer(s)
    // franc(s)".
    EXPECT_EQ(preview.countLine,
              c.freeThrows ? "→ " + std::to_string(c.freeThrows) + " lancer(s) franc(s)" : "");
  }
}

// The opponent's fifth team foul of the quarter: both the match and quarter counters go from 4 to
// 5, the action text carries the "5e QT!" mark, and the fouled player shoots two.
TEST(FoulRulesTest, FifthOpponentFoulOfThePeriodSendsOurShooterToTheLineForTwo) {
  MatchState state = liveMatch();
  state.quarterFoulsOpp = 4;
  state.foulsOpp = 4;
  const EventContext ctx = context();
  const ConsoleReply view = addOppFoul(state);
  // Adding an opponent foul opens the foul view at once and asks for the clock to be paused.
  EXPECT_EQ(view.next, Next::kFoulView);
  EXPECT_TRUE(view.pauseClock);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "hors_tir");
  const FoulQuestion question = foulQuestion(state);
  EXPECT_EQ(question.label, "Joueur fauté (tire les LF)");
  // The shooter is chosen among our ids 4, 5, 7, 9 and 10; choosing 5 credits him with a foul
  // drawn and writes drawnById on the record.
  EXPECT_EQ(question.candidates, (std::vector<int>{4, 5, 7, 9, 10}));
  selectFTShooter(state, 5);

  const ConsoleReply foul = confirmFoul(state, ctx);

  EXPECT_EQ(state.foulsOpp, 5);
  EXPECT_EQ(state.quarterFoulsOpp, 5);
  EXPECT_EQ(line(state, 5).fd, 1);
  const ActionRecord& record = state.currentMatchPbP.front();
  EXPECT_EQ(record.action, "Faute Personnelle hors tir (5e QT!)");
  EXPECT_EQ(record.player, "#VIS SAINT-JEAN");
  EXPECT_EQ(record.actionData->type, "OPP_FOUL");
  EXPECT_EQ(record.actionData->quarterFoul, 5);
  EXPECT_EQ(record.actionData->drawnById, 5);
  // A defensive personal foul carries no turnover type.
  EXPECT_FALSE(record.actionData->tovType);
  EXPECT_EQ(foul.next, Next::kFreeThrow);
  // The reply moves to the first of the two free throws.
  EXPECT_EQ(foul.text, "LF 1 / 2");
}

// At 3 quarter fouls the foul is the 4th, so no throws follow (kNone) and the action text has no
// bonus mark. The chosen player is still credited with the foul drawn.
TEST(FoulRulesTest, FourthOpponentFoulIsAThrowIn) {
  MatchState state = liveMatch();
  state.quarterFoulsOpp = 3;
  (void)addOppFoul(state);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "hors_tir");
  selectFTShooter(state, 7);

  const ConsoleReply foul = confirmFoul(state, context());

  EXPECT_EQ(foul.next, Next::kNone);
  EXPECT_EQ(state.currentMatchPbP.front().action, "Faute Personnelle hors tir");
  EXPECT_EQ(line(state, 7).fd, 1);  // the fouled player is named even without free throws
}

// Each row leaves the view incomplete: no type, a type without context, and an and-one without the
// fouled player. Each must yield its own error.
TEST(FoulRulesTest, IncompleteFoulViewIsRefusedAndRecordsNothing) {
  const struct { const char* side; const char* type; const char* context; const char* error; }
  kCases[] = {
      {"OPP", "", "", "Sélectionnez un type de faute"},
      {"ZOLT", "personnelle", "", "Sélectionnez le contexte de la faute"},
      {"OPP", "personnelle", "and_one_2", "Sélectionne d'abord le joueur fauté avant de confirmer."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    MatchState state = liveMatch();
    (void)openFoulModal(state, c.side, 4);
    selectFoulType(state, c.type);
    selectFoulContext(state, c.context);
    // A JSON snapshot taken before confirming lets the test prove that the refusal leaves the
    // whole state untouched.
    const Json before = matchStateToJson(state);

    const ConsoleReply reply = confirmFoul(state, context());

    EXPECT_EQ(reply.error, c.error);
    EXPECT_FALSE(reply.changed);
    EXPECT_EQ(matchStateToJson(state), before);
    EXPECT_TRUE(state.flow.foul);  // the view stays open
  }
}

// A shooting foul on a two-point attempt at 2–2. The first throw is made, so the score goes to 3–2
// and each of the five ids gets +1. The second is missed, so the shooter ends at 1 of 2. After the
// last throw the console asks who made the pass, offering the same ids without shooter 5.
TEST(FoulRulesTest, ShootingFoulFreeThrowsThenTheAssistThatDrewIt) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  state.scoreUs = 2;
  state.scoreOpp = 2;
  (void)addOppFoul(state);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "sur_tir_2");
  selectFTShooter(state, 5);
  (void)confirmFoul(state, ctx);
  EXPECT_EQ(line(state, 5).fd, 1);
  EXPECT_EQ(state.foulsOpp, 1);

  const ConsoleReply first = recordFT(state, ctx, true);
  const ConsoleReply second = recordFT(state, ctx, false);

  EXPECT_EQ(first.next, Next::kFreeThrow);
  EXPECT_EQ(first.text, "LF 2 / 2");
  EXPECT_EQ(first.plusMinus, 1);
  EXPECT_EQ(line(state, 5).ftm, 1);
  EXPECT_EQ(line(state, 5).fta, 2);
  EXPECT_EQ(line(state, 5).pts, 1);
  EXPECT_EQ(state.scoreUs, 3);
  for (int id : {4, 5, 7, 9, 10}) EXPECT_EQ(line(state, id).pm, 1) << id;
  // The newest record is at index 0, so the missed second throw comes before the made first one.
  EXPECT_EQ(state.currentMatchPbP[0].action, "LF 2/2 Raté ✗");
  EXPECT_EQ(state.currentMatchPbP[1].action, "LF 1/2 Marqué ✓");
  ASSERT_EQ(second.next, Next::kFreeThrowAssist);
  EXPECT_EQ(second.text, "Qui a fait la passe qui a provoqué la faute ?");
  EXPECT_EQ(second.candidates, (std::vector<int>{4, 7, 9, 10}));

  // The assist from 10 lands on the made throw (index 1), together with its 1-of-2 sequence. It
  // raises 10's assists and the "10-5" passer–scorer pair count, and counts as an undo step.
  const ConsoleReply assist = confirmFTAssist(state, ctx, 10);

  EXPECT_TRUE(assist.undoStep);
  EXPECT_EQ(line(state, 10).ast, 1);
  EXPECT_EQ(state.matchDuos.at("10-5"), 1);
  const ActionData& made = *state.currentMatchPbP[1].actionData;
  EXPECT_EQ(made.type, "FTM");
  EXPECT_EQ(made.assistId, 10);
  EXPECT_EQ(made.assistName, "Sami");
  EXPECT_EQ(made.ftSeq->n, 1);
  EXPECT_EQ(made.ftSeq->total, 2);
}

// Throws awarded by the team foul bonus, not by a shot, end without the assist question; two made
// throws give the shooter 2 points.
TEST(FoulRulesTest, NoAssistQuestionAfterBonusFreeThrows) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  state.quarterFoulsOpp = 4;
  (void)addOppFoul(state);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "hors_tir");
  selectFTShooter(state, 5);
  (void)confirmFoul(state, ctx);

  (void)recordFT(state, ctx, true);
  const ConsoleReply last = recordFT(state, ctx, true);

  EXPECT_EQ(last.next, Next::kNone);
  EXPECT_FALSE(state.flow.ftAssist);
  EXPECT_EQ(line(state, 5).pts, 2);
}

// Our offensive foul entered through the PF stat on selected player 7. Opening the view records
// nothing yet, so it is no undo step. The offensive type needs no context. Confirming adds both a
// personal foul and a turnover, raises the team counters, and awards no throws.
TEST(FoulRulesTest, OffensiveFoulIsAFoulAndATurnoverWithoutFreeThrows) {
  MatchState state = liveMatch();
  selectPlayer(state, 7);
  const ConsoleReply view = addStat(state, context(), "PF");
  EXPECT_EQ(view.next, Next::kFoulView);
  EXPECT_FALSE(view.undoStep);
  selectFoulType(state, "offensive");

  const ConsoleReply foul = confirmFoul(state, context());

  EXPECT_EQ(line(state, 7).pf, 1);
  EXPECT_EQ(line(state, 7).tov, 1);
  EXPECT_EQ(state.foulsZOLT, 1);
  EXPECT_EQ(state.quarterFoulsZOLT, 1);
  EXPECT_EQ(foul.next, Next::kNone);
  EXPECT_EQ(state.scoreOpp, 0);
  const ActionRecord& record = state.currentMatchPbP.front();
  EXPECT_EQ(record.action, "Faute Offensive");
  EXPECT_EQ(record.player, "#7 Tom");
  EXPECT_EQ(record.actionData->type, "PF");
  EXPECT_EQ(record.actionData->playerId, 7);
  EXPECT_EQ(record.actionData->tovType, "faute_offensive");
}

// An unsportsmanlike foul while attacking counts as a turnover for the side that committed it, and
// our player 9 still shoots two. In film mode, the turnover and the foul go to opponent 11 and to
// the opponent aggregate, not to the team-only counter.
TEST(FoulRulesTest, UnsportsmanlikeFoulWhileAttackingIsATurnoverForWhoeverCommittedIt) {
  MatchState state = liveMatch();
  (void)addOppFoul(state);
  selectFoulType(state, "antisportive");
  selectFoulContext(state, "en_attaque");
  selectFTShooter(state, 9);

  const ConsoleReply foul = confirmFoul(state, context());

  // No opponent player is known in live mode: the turnover goes to their team counters.
  EXPECT_EQ(state.filmState.teamOpp.tov, 1);
  EXPECT_TRUE(state.filmState.oppCoverage.tov);
  EXPECT_EQ(state.currentMatchPbP.front().action, "Faute Antisportive en attaque");
  EXPECT_EQ(state.currentMatchPbP.front().actionData->tovType, "faute_antisportive");
  EXPECT_EQ(foul.text, "LF 1 / 2");

  MatchState film = filmMatch();
  (void)oppFoulFromCard(film, 11);
  selectFoulType(film, "antisportive");
  selectFoulContext(film, "en_attaque");
  (void)confirmFoul(film, context());
  EXPECT_EQ(findOppPlayer(film, 11)->stats.tov, 1);
  EXPECT_EQ(findOppPlayer(film, 11)->stats.pf, 1);
  EXPECT_EQ(film.filmState.opp->tov, 1);
  EXPECT_EQ(film.filmState.opp->pf, 1);
  EXPECT_EQ(film.filmState.teamOpp.tov, 0);
}

// Our and-one on a two: confirming asks for the shot to be traced and selects shooter 4. Other
// selections are ignored until the basket is placed. The basket is then confirmed with no assist
// (nullopt), followed by one throw; a made throw brings 4 to 3 points.
TEST(AndOneTest, OurBasketAndOneGoesThroughTheCourtAndTheAssistStepThenOneThrow) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  (void)addOppFoul(state);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "and_one_2");
  selectFTShooter(state, 4);

  const ConsoleReply foul = confirmFoul(state, ctx);
  EXPECT_EQ(foul.next, Next::kAndOneShot);
  EXPECT_EQ(foul.text, "And One — Tracez le tir sur le terrain");
  EXPECT_EQ(state.selectedPlayerId, 4);
  (void)selectPlayer(state, 9);  // the selection is locked until the basket is placed
  EXPECT_EQ(state.selectedPlayerId, 4);

  // Placed beyond the arc, it is still the two-point basket the foul said.
  const ConsoleReply tap = handleCourtClick(state, ctx, 5, 90);
  ASSERT_EQ(tap.next, Next::kAssistChoice);
  const ConsoleReply basket = confirmScoreWithAssist(state, ctx, std::nullopt);

  EXPECT_EQ(line(state, 4).pm2, 1);
  EXPECT_EQ(state.scoreUs, 2);
  const ActionRecord& record = state.currentMatchPbP.front();
  EXPECT_EQ(record.action, "2 PTS Marqué (And One)");
  EXPECT_EQ(record.actionData->andOne, true);
  ASSERT_EQ(basket.next, Next::kFreeThrow);
  EXPECT_EQ(basket.text, "LF 1 / 1");
  const ConsoleReply throw1 = recordFT(state, ctx, true);
  EXPECT_EQ(throw1.next, Next::kNone);
  EXPECT_EQ(line(state, 4).pts, 3);
}

// Their and-one on our player 10: one confirmation adds two records and moves the plus-minus by
// −3. The foul is written first, then the opponent basket, so the basket is at index 0. Their
// single missed throw then adds an OPP_MISS record and an opponent attempt.
TEST(AndOneTest, TheirAndOneOnOurFoulRecordsTheBasketThenTheirThrow) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  (void)openFoulModal(state, "ZOLT", 10);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "and_one_3");

  const ConsoleReply foul = confirmFoul(state, ctx);

  EXPECT_EQ(foul.recordsAdded, 2);
  EXPECT_EQ(foul.plusMinus, -3);
  EXPECT_EQ(line(state, 10).pf, 1);
  EXPECT_EQ(state.scoreOpp, 3);
  EXPECT_EQ(state.filmState.opp->pm3, 1);
  EXPECT_EQ(state.currentMatchPbP[0].action, "And One +3 (adv)");
  EXPECT_EQ(state.currentMatchPbP[0].actionData->andOne, true);
  EXPECT_EQ(state.currentMatchPbP[1].action, "Faute Personnelle And One 3pts");
  EXPECT_EQ(foul.text, "LF 1 / 1");
  (void)recordFT(state, ctx, false);
  EXPECT_EQ(state.filmState.opp->fta, 1);
  EXPECT_EQ(state.currentMatchPbP[0].actionData->type, "OPP_MISS");
  EXPECT_EQ(state.currentMatchPbP[0].action, "LF 1/1 Raté ✗ (adv)");
}

// In film mode, a foul of ours with throws must name the fouled opponent, and confirming before
// that is refused. After 8 is chosen, his two made throws count for him and for the aggregate. The
// assist is asked among the opponent ids without 8 and is written on the record at index 1.
TEST(FilmFoulTest, OurFoulWithFreeThrowsNeedsTheFouledOpponent) {
  MatchState state = filmMatch();
  const EventContext ctx = context();
  (void)openFoulModal(state, "ZOLT", 4);
  selectFoulType(state, "personnelle");
  selectFoulContext(state, "sur_tir_2");

  EXPECT_EQ(confirmFoul(state, ctx).error, "Désigne l'adversaire fauté avant de confirmer.");

  selectFTShooter(state, 8);
  const ConsoleReply foul = confirmFoul(state, ctx);
  EXPECT_EQ(findOppPlayer(state, 8)->stats.fd, 1);
  EXPECT_EQ(state.currentMatchPbP.front().actionData->oppDrawnById, 8);
  ASSERT_EQ(foul.next, Next::kFreeThrow);
  (void)recordFT(state, ctx, true);
  const ConsoleReply last = recordFT(state, ctx, true);
  EXPECT_EQ(state.scoreOpp, 2);
  EXPECT_EQ(findOppPlayer(state, 8)->stats.ftm, 2);
  EXPECT_EQ(state.filmState.opp->ftm, 2);
  ASSERT_EQ(last.next, Next::kFreeThrowAssist);
  EXPECT_EQ(last.candidates, (std::vector<int>{4, 6, 11, 15}));
  (void)confirmFTAssist(state, ctx, 6);
  EXPECT_EQ(findOppPlayer(state, 6)->stats.ast, 1);
  EXPECT_EQ(state.currentMatchPbP[1].actionData->oppAssist, 6);
}

}  // namespace
}  // namespace troka::match
