/*
 * Unit tests for the match console's handler functions, with no page involved. Each test builds a
 * MatchState from liveMatch or filmMatch and an EventContext from context(). It then calls the
 * handlers in the order the console would, for example a court tap, the made or missed choice and
 * then the assist. It checks the returned ConsoleReply with the stat lines, team totals, scores
 * and play-by-play records that result. currentMatchPbP is read newest first, so front() or [0] is
 * the last record added.
 */
#include "match/console.h"

#include <functional>

#include <gtest/gtest.h>

#include "match/match_json.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::filmMatch;
using fixtures::line;
using fixtures::liveMatch;

// Screen coordinates scale to grid units by 5 across and 3.1 down, and the cases place the basket
// at grid (250, 50). So (50, 88.7) becomes (250, 274.97), which is 224.97 units out and worth 2
// points, while 88.8 gives 225.28 and is worth 3.
TEST(ShotTest, ThreePointLineIsTheCircleOfRadius225AroundTheBasket) {
  const struct { double x, y; int points; } kCases[] = {
      {50, 80, 2},    // grid (250, 248): 198 units
      {5, 90, 3},     // grid (25, 279): about 321 units
      {50, 88.7, 2},  // 224.97
      {50, 88.8, 3},  // 225.28
      {50, 10, 2},    // behind the basket, close
      {0, 0, 3},      // corner above the basket line
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(shotPoints(c.x, c.y), c.points);
  }
  // 475 − 250 = 225 exactly, which counts as 2. The line itself belongs to the two-point area.
  EXPECT_EQ(shotPointsOnGrid(475, 50), 2);  // exactly on the line
  // 18225 + 32400 = 50625, which is 225², so this is another point exactly on the line.
  EXPECT_EQ(shotPointsOnGrid(385, 230), 2);  // 135² + 180² = 225²
  EXPECT_EQ(shotPointsOnGrid(475.01, 50), 3);
}

TEST(ShotTest, TapWithoutSelectedPlayerIsRefusedAndChangesNothing) {
  MatchState state = liveMatch();
  // The whole state is serialised before and after, so any side effect of the refused tap fails
  // the test, not only a change to the fields checked.
  const Json before = matchStateToJson(state);

  const ConsoleReply reply = handleCourtClick(state, context(), 50, 80);

  EXPECT_EQ(reply.error, "Sélectionnez un joueur d'abord !");
  EXPECT_FALSE(reply.changed);
  EXPECT_EQ(matchStateToJson(state), before);
  EXPECT_FALSE(state.flow.shot);
}

// Player 4 is selected and on court with 5, 7, 9 and 10. The flow goes from the tap (kShotResult)
// to made (kAssistChoice, nothing changed yet) to assist 7. The basket then adds 2 to the
// plus-minus of all five on court, while bench player 12 stays at 0.
TEST(ShotTest, MadeTwoWithAssistCreditsScorerAssisterPairAndEveryoneOnCourt) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  selectPlayer(state, 4);

  const ConsoleReply tap = handleCourtClick(state, ctx, 50, 80);
  ASSERT_EQ(tap.next, Next::kShotResult);
  EXPECT_EQ(tap.text, "Tir à 2P détecté");
  const ConsoleReply made = confirmShotChoice(state, ctx, true);
  ASSERT_EQ(made.next, Next::kAssistChoice);
  // The assist candidates are the four teammates on court, without the scorer.
  EXPECT_EQ(made.candidates, (std::vector<int>{5, 7, 9, 10}));
  EXPECT_FALSE(made.changed);
  const ConsoleReply scored = confirmScoreWithAssist(state, ctx, 7);

  EXPECT_TRUE(scored.changed && scored.undoStep);
  EXPECT_EQ(scored.recordsAdded, 1);
  EXPECT_EQ(scored.plusMinus, 2);
  EXPECT_FALSE(scored.pauseClock);  // the clock runs on through actions by default
  EXPECT_EQ(line(state, 4).pm2, 1);
  EXPECT_EQ(line(state, 4).pa2, 1);
  EXPECT_EQ(line(state, 4).pts, 2);
  EXPECT_EQ(line(state, 7).ast, 1);
  // The duo key puts the assister first, then the scorer.
  EXPECT_EQ(state.matchDuos, (std::map<std::string, int>{{"7-4", 1}}));
  EXPECT_EQ(state.scoreUs, 2);
  for (int id : {4, 5, 7, 9, 10}) EXPECT_EQ(line(state, id).pm, 2) << id;
  EXPECT_EQ(line(state, 12).pm, 0);
  EXPECT_FALSE(state.selectedPlayerId);
  const ActionRecord& record = state.currentMatchPbP.front();
  EXPECT_EQ(record.action, "2 PTS Marqué (Passe de #7 Tom)");
  EXPECT_EQ(record.player, "#4 Léo");
  EXPECT_EQ(record.time, "[Q1 10:00]");
  EXPECT_EQ(record.scoreUs, 2);
  const ActionData& data = *record.actionData;
  EXPECT_EQ(data.type, "2PM");
  EXPECT_EQ(data.playerId, 4);
  EXPECT_EQ(data.assistId, 7);
  EXPECT_EQ(data.assistName, "Tom");
  EXPECT_EQ(data.andOne, false);
  EXPECT_EQ(data.courtIds, (std::vector<int>{4, 5, 7, 9, 10}));
  ASSERT_TRUE(data.coords);
  EXPECT_EQ(data.coords->dotId, "dot-1700000001000");
  EXPECT_EQ(data.coords->playerId, 4);
}

// Picking 12, who is on the bench, as the assist closes the step without an assist. (5, 90) is
// about 321 units out, a three.
TEST(ShotTest, ClosingTheAssistStepRecordsTheBasketAlone) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  selectPlayer(state, 9);
  (void)handleCourtClick(state, ctx, 5, 90);
  (void)confirmShotChoice(state, ctx, true);

  (void)confirmScoreWithAssist(state, ctx, 12);  // on the bench: no assist

  EXPECT_EQ(line(state, 9).pts, 3);
  EXPECT_EQ(line(state, 12).ast, 0);
  EXPECT_EQ(line(state, 9).pm3, 1);
  EXPECT_TRUE(state.matchDuos.empty());
  EXPECT_EQ(state.currentMatchPbP.front().action, "3 PTS Marqué");
  EXPECT_EQ(state.currentMatchPbP.front().player, "#9 Yanis");  // first word of the name
  EXPECT_FALSE(state.currentMatchPbP.front().actionData->assistId);
}

// A miss needs no assist step, so the confirm itself records it, with plus-minus 0 and the shot
// position kept.
TEST(ShotTest, MissedShotCountsTheAttemptWithItsPosition) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  selectPlayer(state, 5);
  (void)handleCourtClick(state, ctx, 5, 90);

  const ConsoleReply reply = confirmShotChoice(state, ctx, false);

  EXPECT_TRUE(reply.changed);
  EXPECT_EQ(reply.plusMinus, 0);
  EXPECT_EQ(line(state, 5).pa3, 1);
  EXPECT_EQ(line(state, 5).pts, 0);
  EXPECT_EQ(state.currentMatchPbP.front().action, "3 PTS Raté");
  EXPECT_EQ(state.currentMatchPbP.front().actionData->coords->playerId, 5);
  EXPECT_FALSE(state.selectedPlayerId);
}

// Our steal adds a turnover to the opponent's totals, and our block adds a missed two, with the
// matching coverage flags. Only the card's quickStat stores courtIds; the panel's addStat leaves
// them empty.
TEST(PlayerActionTest, StealAndBlockAlsoCountForTheOpponent) {
  MatchState state = liveMatch();
  const EventContext ctx = context();

  selectPlayer(state, 7);
  (void)addStat(state, ctx, "STL");
  const ConsoleReply block = quickStat(state, ctx, "BLK", 10);

  EXPECT_EQ(line(state, 7).stl, 1);
  EXPECT_EQ(line(state, 10).blk, 1);
  ASSERT_TRUE(state.filmState.opp);
  EXPECT_EQ(state.filmState.opp->tov, 1);
  EXPECT_EQ(state.filmState.opp->pa2, 1);
  EXPECT_TRUE(state.filmState.oppCoverage.tov);
  EXPECT_TRUE(state.filmState.oppCoverage.shots);
  EXPECT_FALSE(state.filmState.oppCoverage.reb);
  EXPECT_EQ(block.recordsAdded, 1);
  EXPECT_EQ(state.currentMatchPbP[0].action, "Contre");
  EXPECT_EQ(state.currentMatchPbP[0].actionData->courtIds, (std::vector<int>{4, 5, 7, 9, 10}));
  EXPECT_EQ(state.currentMatchPbP[1].action, "Interception");
  EXPECT_FALSE(state.currentMatchPbP[1].actionData->courtIds);  // only card buttons store it
  // An action for a player who is not in the match is ignored.
  const ConsoleReply ghost = quickStat(state, ctx, "DREB", 99);
  EXPECT_FALSE(ghost.changed);
  EXPECT_EQ(state.currentMatchPbP.size(), 2u);
}

// In team entry, our basket goes to the usTeam totals and gives no player plus-minus. It then asks
// for the shot to be placed. The placing tap edits the record's coords without being an undo step.
TEST(TeamEntryTest, OurTeamScoresWithoutPlusMinusButTheirsStillCounts) {
  MatchState state = liveMatch();
  state.opts.console.usEntry = "team";
  const EventContext ctx = context();
  ASSERT_TRUE(usTeamEntry(state, ctx));

  const ConsoleReply three = usLiveScore(state, ctx, 3);

  EXPECT_EQ(state.scoreUs, 3);
  EXPECT_EQ(state.filmState.usTeam->pm3, 1);
  EXPECT_EQ(state.filmState.usTeam->pa3, 1);
  EXPECT_EQ(state.filmState.usTeam->pts, 3);
  EXPECT_EQ(three.plusMinus, 0);
  EXPECT_FALSE(three.pauseClock);
  EXPECT_EQ(line(state, 4).pm, 0);
  EXPECT_EQ(three.next, Next::kPlaceShot);
  EXPECT_EQ(three.text, "Placez le tir sur le terrain (ou fermez pour ignorer).");
  EXPECT_EQ(state.currentMatchPbP.front().action, "+3 PTS");
  EXPECT_EQ(state.currentMatchPbP.front().player, "#TEAM ZOLT");

  const ConsoleReply placed = handleCourtClick(state, ctx, 10, 20);
  EXPECT_TRUE(placed.changed);
  EXPECT_FALSE(placed.undoStep);
  ASSERT_TRUE(state.currentMatchPbP.front().actionData->coords);
  EXPECT_DOUBLE_EQ(state.currentMatchPbP.front().actionData->coords->x, 10);

  // An opponent basket still costs each of our five on court 2 in plus-minus.
  const ConsoleReply theirs = oppLiveScore(state, ctx, 2);
  EXPECT_EQ(theirs.plusMinus, -2);
  for (int id : {4, 5, 7, 9, 10}) EXPECT_EQ(line(state, id).pm, -2) << id;
  EXPECT_EQ(state.filmState.opp->pts, 2);
  EXPECT_TRUE(state.filmState.oppCoverage.shots);
  EXPECT_EQ(state.currentMatchPbP.front().actionData->type, "OPP_SCORE");
  EXPECT_EQ(state.currentMatchPbP.front().player, "#VIS SAINT-JEAN");

  (void)oppLiveStat(state, ctx, "blk");
  // Their block counts as our missed two, and usLiveMiss with 1 counts a missed free throw.
  EXPECT_EQ(state.filmState.usTeam->pa2, 1);  // their block is our missed two
  (void)usLiveMiss(state, ctx, 1);
  EXPECT_EQ(state.filmState.usTeam->fta, 1);
  EXPECT_EQ(state.currentMatchPbP.front().action, "LF raté");
}

// Our coach's technical adds nothing to the team foul counts. It opens one free throw for the
// opponent, and making it scores 1 for them with no assist question.
TEST(TeamButtonsTest, CoachTechnicalLeavesTeamFoulsAndGivesOneThrow) {
  MatchState state = liveMatch();
  const EventContext ctx = context();

  const ConsoleReply view = openCoachFoulModal(state, ctx, "us");
  EXPECT_EQ(view.next, Next::kCoachFoul);
  EXPECT_TRUE(view.candidates.empty());  // live opponents shoot as a team
  EXPECT_NE(view.text.find("1 LF + possession pour SAINT-JEAN."), std::string::npos);
  const ConsoleReply foul = confirmCoachFoul(state, ctx, CoachFoulShooter{});

  EXPECT_EQ(state.filmState.teamUs.techCoach, 1);
  EXPECT_EQ(state.foulsZOLT, 0);
  EXPECT_EQ(state.quarterFoulsZOLT, 0);
  const ActionData& data = *state.currentMatchPbP.front().actionData;
  EXPECT_EQ(data.type, "COACH_FOUL");
  EXPECT_EQ(data.ftCount, 1);
  EXPECT_EQ(data.foulType, "technique");
  EXPECT_EQ(data.side, "us");
  EXPECT_EQ(state.currentMatchPbP.front().player, "#COACH ZOLT");
  ASSERT_EQ(foul.next, Next::kFreeThrow);
  EXPECT_EQ(foul.text, "LF 1 / 1");

  const ConsoleReply throw1 = recordFT(state, ctx, true);
  EXPECT_EQ(throw1.next, Next::kNone);  // no assist question after a technical
  EXPECT_EQ(state.scoreOpp, 1);
  EXPECT_EQ(state.filmState.opp->ftm, 1);
  EXPECT_EQ(state.currentMatchPbP.front().action, "LF 1/1 Marqué ✓ (adv)");
}

// openOwnBasket with side "opp" is their basket into their own hoop, which gives ZOLT +2.
// Crediting nullopt puts it on our team totals. The rebound situation then adds a team offensive
// rebound for us.
TEST(TeamButtonsTest, OwnBasketCreditedToTheTeamStillMovesScoreAndPlusMinus) {
  MatchState state = liveMatch();
  const EventContext ctx = context();

  const ConsoleReply view = openOwnBasket(state, ctx, "opp");
  EXPECT_EQ(view.text, "+2 pour ZOLT");
  EXPECT_EQ(view.candidates, (std::vector<int>{4, 5, 7, 9, 10}));
  const ConsoleReply credit = ownBasketCredit(state, ctx, std::nullopt);
  EXPECT_EQ(credit.next, Next::kOwnBasketSituation);
  EXPECT_EQ(credit.plusMinus, 2);
  EXPECT_EQ(state.scoreUs, 2);
  for (int id : {4, 5, 7, 9, 10}) EXPECT_EQ(line(state, id).pm, 2) << id;
  EXPECT_EQ(state.filmState.usTeam->pm2, 1);
  EXPECT_EQ(state.filmState.usTeam->pa2, 1);
  const ActionRecord& basket = state.currentMatchPbP.front();
  EXPECT_EQ(basket.action, "+2 PTS (contre son camp)");
  EXPECT_EQ(basket.actionData->type, "2PM");
  EXPECT_EQ(basket.actionData->val, 2);
  EXPECT_EQ(basket.actionData->ownBasket, true);
  EXPECT_EQ(basket.actionData->team, true);

  const ConsoleReply rebound = ownBasketFinish(state, ctx, OwnBasketSituation::kRebound);
  EXPECT_EQ(rebound.recordsAdded, 1);
  EXPECT_EQ(state.currentMatchPbP.front().actionData->type, "TEAM_OREB");
  EXPECT_EQ(state.currentMatchPbP.front().actionData->side, "us");
  EXPECT_EQ(state.filmState.teamUs.oreb, 1);

  // Their basket in our own hoop credited to a player, then "Ils avaient le ballon".
  (void)openOwnBasket(state, ctx, "us");
  (void)ownBasketCredit(state, ctx, 8);  // no card in live: the opponent team
  (void)ownBasketFinish(state, ctx, OwnBasketSituation::kTheirBall);
  EXPECT_EQ(state.scoreOpp, 2);
  EXPECT_EQ(line(state, 4).pm, 0);
  EXPECT_EQ(state.filmState.teamUs.tov, 1);
  EXPECT_EQ(state.currentMatchPbP.front().actionData->tovKind, "own_basket");
  EXPECT_EQ(state.currentMatchPbP[1].action, "+2 PTS (contre son camp) (adv)");
}

// Both cases score 2 through #4's free throws and then 2 through a team basket. scoreUs reaches 4,
// but usTeam->pts counts only the team's own 2.
TEST(TeamButtonsTest, OurTeamLineCountsItsOwnPointsBesideThePlayers) {
  const struct {
    const char* name;
    std::function<void(MatchState&, const EventContext&)> teamBasket;
  } kCases[] = {
      {"their own basket credited to our team", [](MatchState& s, const EventContext& ctx) {
         (void)openOwnBasket(s, ctx, "opp");
         (void)ownBasketCredit(s, ctx, std::nullopt);
       }},
      {"a team-entry basket", [](MatchState& s, const EventContext& ctx) { (void)usLiveScore(s, ctx, 2); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MatchState state = liveMatch();
    const EventContext ctx = context();
    (void)quickStat(state, ctx, "OREB", 4);
    (void)openFTSequence(state, 4, 2, "us", "sur_tir_2");
    (void)recordFT(state, ctx, true);
    (void)recordFT(state, ctx, true);
    c.teamBasket(state, ctx);
    EXPECT_EQ(state.scoreUs, 4);
    EXPECT_EQ(line(state, 4).pts, 2);
    EXPECT_EQ(state.filmState.usTeam->pts, 2) << "the players' points are on their lines";
  }
}

// Team counters go to teamOpp or teamUs according to the side. "them" is not a side, so the call
// changes nothing.
TEST(TeamButtonsTest, TeamCountersAreKeptPerSide) {
  MatchState state = liveMatch();
  const EventContext ctx = context();

  (void)teamStat(state, ctx, "opp", "dreb");
  (void)teamStat(state, ctx, "us", "tov", "8s");

  EXPECT_EQ(state.filmState.teamOpp.dreb, 1);
  EXPECT_TRUE(state.filmState.oppCoverage.reb);
  EXPECT_EQ(state.filmState.teamUs.tov, 1);
  EXPECT_EQ(state.currentMatchPbP.front().action, "Balle perdue d'équipe");
  EXPECT_EQ(state.currentMatchPbP.front().actionData->tovKind, "8s");
  EXPECT_FALSE(teamStat(state, ctx, "them", "oreb").changed);
}

// In a film match, opponents are tracked player by player. #8's three gives -3 and shows in both
// his line and the opponent totals. The shot record sits at [1] because #6's rebound is newer.
TEST(OppPlayersTest, SyncAndCardActionsKeepTotalsInLine) {
  MatchState state = filmMatch();
  const EventContext ctx = context();
  ASSERT_EQ(oppOnCourtIds(state), (std::vector<int>{4, 6, 8, 11, 15}));

  (void)selectOppForShot(state, 8);
  (void)handleCourtClick(state, ctx, 5, 90);
  const ConsoleReply made = confirmShotChoice(state, ctx, true);
  (void)oppQuickStat(state, ctx, 6, "OREB");

  EXPECT_EQ(made.plusMinus, -3);
  EXPECT_EQ(state.scoreOpp, 3);
  EXPECT_EQ(findOppPlayer(state, 8)->stats.pm3, 1);
  EXPECT_EQ(findOppPlayer(state, 8)->stats.pts, 3);
  EXPECT_EQ(state.filmState.opp->pm3, 1);
  EXPECT_EQ(state.filmState.opp->oreb, 1);
  EXPECT_EQ(state.filmState.opp->pts, 3);
  const ActionData& shot = *state.currentMatchPbP[1].actionData;
  EXPECT_EQ(shot.type, "OPP_SCORE");
  EXPECT_EQ(shot.oppPlayerId, 8);
  EXPECT_EQ(shot.is3, true);
  EXPECT_EQ(state.currentMatchPbP[0].action, "Rebond offensif (adv)");

  // A number taken off the sheet disappears; a new one joins on the bench.
  state.oppRoster.erase(state.oppRoster.begin() + 1);  // 6
  OppRosterEntry late;
  late.id = 30;
  state.oppRoster.push_back(late);
  syncOppPlayers(state);
  EXPECT_FALSE(findOppPlayer(state, 6));
  EXPECT_EQ(findOppPlayer(state, 30)->status, "bench");
}

// Our steal, our block and the technical free throw count for the opponent without belonging to
// any of their players. After #6's rebound the totals still hold them: tov 1, pa2 1, ftm and fta
// 1, pts 1, plus the dreb.
TEST(OppPlayersTest, WhatBelongsToNoOpponentStaysInTheirTotalsAfterACardAction) {
  MatchState state = filmMatch();
  const EventContext ctx = context();
  (void)quickStat(state, ctx, "STL", 7);   // their turnover
  (void)quickStat(state, ctx, "BLK", 10);  // their missed two
  // Our coach's technical, shot by their team rather than one of their players.
  (void)openCoachFoulModal(state, ctx, "us");
  (void)confirmCoachFoul(state, ctx, CoachFoulShooter{});
  (void)recordFT(state, ctx, true);

  (void)oppQuickStat(state, ctx, 6, "DREB");

  ASSERT_TRUE(state.filmState.opp);
  const TeamTotals& opp = *state.filmState.opp;
  EXPECT_EQ(opp.dreb, 1);
  EXPECT_EQ(opp.tov, 1);
  EXPECT_EQ(opp.pa2, 1);
  EXPECT_EQ(opp.ftm, 1);
  EXPECT_EQ(opp.fta, 1);
  EXPECT_EQ(opp.pts, 1);
  EXPECT_EQ(findOppPlayer(state, 6)->stats.dreb, 1);
}

}  // namespace
}  // namespace troka::match
