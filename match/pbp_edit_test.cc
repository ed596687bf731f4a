/*
 * Tests deleting and reassigning play-by-play records on fixture matches. Each case is built
 * through the same console calls a live or film match uses, and `figures` snapshots are compared
 * before recording and after undoing. Further tests cover plus-minus given back to the players and
 * stint on court when an action was scored, team-foul counts across periods, zero floors, records
 * of other modules, and which roles a record offers for reassignment.
 */
#include "match/pbp_edit.h"

#include <functional>

#include <gtest/gtest.h>

#include "match/clock.h"
#include "match/match_json.h"
#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::figures;
using fixtures::filmMatch;
using fixtures::line;
using fixtures::liveMatch;

// A match under way: a basket conceded (from the grid, outside the film room) and a miss.
MatchState underWay(MatchState s) {
  // The conceded basket is skipped in film mode, so a film base holds only the miss.
  if (!s.filmMode()) oppLiveScore(s, context(1), 2);
  selectPlayer(s, 5);
  addStat(s, context(2), "2PA");
  return s;
}

using Op = std::function<void(MatchState&)>;

// Records a made shot at court point (x, y), with or without an assister.
void madeShot(MatchState& s, int shooter, double x, double y, std::optional<int> assist) {
  selectPlayer(s, shooter);
  handleCourtClick(s, context(10), x, y);
  confirmShotChoice(s, context(10), true);
  confirmScoreWithAssist(s, context(10), assist);
}

// An empty `ctx` skips choosing a context, and `fouled` picks the free-throw shooter only when
// given. Confirming must succeed, or the case stops.
void foul(MatchState& s, const char* side, std::optional<int> fouler, const char* type,
          const char* ctx, std::optional<int> fouled = std::nullopt) {
  openFoulModal(s, side, fouler);
  selectFoulType(s, type);
  if (*ctx) selectFoulContext(s, ctx);
  if (fouled) selectFTShooter(s, *fouled);
  ASSERT_TRUE(confirmFoul(s, context(20)).ok());
}

// A live match where our actions are entered for the team rather than for a player.
MatchState teamEntry() {
  MatchState s = liveMatch();
  s.opts.console.usEntry = "team";
  return s;
}

// Each case records actions on a fixed base, then deletes records from the front until the list is
// back to its old size, and expects every figure to match the snapshot taken before.
TEST(PbpEditTest, DeletingWhatWasJustRecordedIsAsIfItNeverWas) {
  const struct {
    const char* name;
    std::function<MatchState()> base;
    Op op;
  } kCases[] = {
      {"2PM with assist", [] { return underWay(liveMatch()); }, [](MatchState& s) { madeShot(s, 4, 50, 30, 7); }},
      {"3PM", [] { return underWay(liveMatch()); }, [](MatchState& s) { madeShot(s, 9, 5, 90, std::nullopt); }},
      {"2PA", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         selectPlayer(s, 4);
         handleCourtClick(s, context(10), 50, 30);
         confirmShotChoice(s, context(10), false);
       }},
      {"3PA", [] { return underWay(liveMatch()); }, [](MatchState& s) { quickStat(s, context(10), "OREB", 4); selectPlayer(s, 7); addStat(s, context(11), "3PA"); }},
      {"OREB DREB", [] { return underWay(liveMatch()); }, [](MatchState& s) { quickStat(s, context(10), "OREB", 4); quickStat(s, context(11), "DREB", 5); }},
      {"STL (their turnover)", [] { return underWay(liveMatch()); }, [](MatchState& s) { quickStat(s, context(10), "STL", 7); }},
      {"BLK (their missed two)", [] { return underWay(liveMatch()); }, [](MatchState& s) { quickStat(s, context(10), "BLK", 7); }},
      {"TOV", [] { return underWay(liveMatch()); }, [](MatchState& s) { quickStat(s, context(10), "TOV", 10); }},
      {"FTM FTA with the assist of the foul", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         openFTSequence(s, 9, 2, "us", "sur_tir_2");
         recordFT(s, context(10), true);
         recordFT(s, context(11), false);
         ASSERT_TRUE(confirmFTAssist(s, context(12), 5).changed);
       }},
      {"PF offensive (a turnover too)", [] { return underWay(liveMatch()); }, [](MatchState& s) { foul(s, "ZOLT", 4, "offensive", ""); }},
      {"PF in the bonus", [] { MatchState s = underWay(liveMatch()); s.quarterFoulsZOLT = 6; s.foulsZOLT = 6; return s; },
       [](MatchState& s) { foul(s, "ZOLT", 5, "personnelle", "hors_tir"); }},
      {"OPP_FOUL on our shooter", [] { return underWay(liveMatch()); }, [](MatchState& s) { foul(s, "OPP", std::nullopt, "personnelle", "sur_tir_2", 7); }},
      {"OPP_FOUL unsportsmanlike with the ball", [] { return underWay(liveMatch()); }, [](MatchState& s) { foul(s, "OPP", std::nullopt, "antisportive", "en_attaque", 7); }},
      {"OPP_SCORE OPP_MISS", [] { return underWay(liveMatch()); }, [](MatchState& s) { oppLiveScore(s, context(10), 3); oppLiveMiss(s, context(11), 1); }},
      {"OPP free throws", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         openFTSequence(s, 0, 2, "opp-team", "sur_tir_2");
         recordFT(s, context(10), true);
         recordFT(s, context(11), false);
       }},
      {"OPP_OREB OPP_STL OPP_BLK", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         oppLiveStat(s, context(10), "oreb");
         oppLiveStat(s, context(11), "stl");
         oppLiveStat(s, context(12), "blk");
       }},
      {"and one against us", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         foul(s, "ZOLT", 4, "personnelle", "and_one_3");
         recordFT(s, context(30), true);
       }},
      {"team entry made, missed, steal, block", [] { return underWay(teamEntry()); }, [](MatchState& s) {
         usLiveScore(s, context(10), 3);
         usLiveScore(s, context(11), 1);
         usLiveMiss(s, context(12), 2);
         usLiveStat(s, context(13), "stl");
         usLiveStat(s, context(14), "blk");
       }},
      {"their block while we enter as a team", [] { return underWay(teamEntry()); }, [](MatchState& s) { oppLiveStat(s, context(10), "blk"); }},
      {"team foul with the ball", [] { return underWay(teamEntry()); }, [](MatchState& s) {
         // No selected player, so the foul is recorded for the team.
         s.selectedPlayerId.reset();
         foul(s, "ZOLT", std::nullopt, "offensive", "");
       }},
      {"team rebounds, team turnover, coach technical", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         teamStat(s, context(10), "us", "oreb");
         teamStat(s, context(11), "opp", "dreb");
         teamStat(s, context(12), "opp", "tov", "24s");
         openCoachFoulModal(s, context(13), "opp");
         confirmCoachFoul(s, context(13), std::nullopt);
       }},
      {"their basket in their own camp, credited to #4", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         openOwnBasket(s, context(10), "opp");
         ownBasketCredit(s, context(10), 4);
         ownBasketFinish(s, context(11), OwnBasketSituation::kRebound);
       }},
      {"their basket in their own camp, credited to the team", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         openOwnBasket(s, context(10), "opp");
         ownBasketCredit(s, context(10), std::nullopt);
       }},
      {"our basket in our own camp", [] { return underWay(liveMatch()); }, [](MatchState& s) {
         openOwnBasket(s, context(10), "us");
         ownBasketCredit(s, context(10), std::nullopt);
         ownBasketFinish(s, context(11), OwnBasketSituation::kTheirBall);
       }},
      {"film opponent cards: stats, shot, foul", [] { return underWay(filmMatch()); }, [](MatchState& s) {
         oppQuickStat(s, context(10), 6, "DREB");
         oppQuickStat(s, context(11), 8, "BLK");
         selectOppForShot(s, 11);
         handleCourtClick(s, context(12), 50, 30);
         confirmShotChoice(s, context(12), true);
         oppFoulFromCard(s, 4);
         selectFoulType(s, "offensive");
         selectFTShooter(s, 7);
         ASSERT_TRUE(confirmFoul(s, context(13)).ok());
       }},
      {"film: our foul on their shooter, free throws with an assist", [] { return underWay(filmMatch()); }, [](MatchState& s) {
         foul(s, "ZOLT", 9, "personnelle", "sur_tir_2", 15);
         recordFT(s, context(30), true);
         recordFT(s, context(31), true);
         ASSERT_TRUE(confirmFTAssist(s, context(32), 6).changed);
       }},
  };
  // Each case gets a fresh base, so one case cannot leak into the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MatchState s = c.base();
    const Json before = figures(s);
    const std::size_t records = s.currentMatchPbP.size();
    c.op(s);
    // Guards against a case that records nothing and would pass vacuously.
    ASSERT_GT(s.currentMatchPbP.size(), records);
    EXPECT_NE(figures(s), before);
    // The front is the newest record, so records are undone newest first.
    while (s.currentMatchPbP.size() > records) {
      const ConsoleReply reply = deleteSpecificAction(s, context(), s.currentMatchPbP.front().id);
      EXPECT_TRUE(reply.changed && reply.undoStep);
    }
    // On failure, the diff shows which figure was not given back.
    EXPECT_EQ(figures(s), before) << Json::diff(before, figures(s)).dump();
  }
}

TEST(PbpEditTest, OurMadeThreeWithAnAssistTakesBackPointsAssistPairAndPlusMinus) {
  MatchState s = underWay(liveMatch());
  // The five on court, which get the plus-minus of what is scored.
  s.currentLineupStint = Stint{{4, 5, 7, 9, 10}};
  // The -2 of the basket conceded by `underWay`.
  s.currentLineupStint->pm = -2;
  madeShot(s, 9, 5, 90, 5);
  const std::string three = s.currentMatchPbP.front().id;
  oppLiveScore(s, context(40), 2);  // scored after: 3 - 4
  ASSERT_EQ(s.currentMatchPbP.front().scoreUs, 3);
  ASSERT_EQ(s.matchDuos["5-9"], 1);
  s.currentLineupStint->pm = -1;  // what the clock keeper credited: -2 +3 -2

  deleteSpecificAction(s, context(), three);

  EXPECT_EQ(s.scoreUs, 0);
  EXPECT_EQ(line(s, 9).pts, 0);
  EXPECT_EQ(line(s, 9).pm3, 0);
  EXPECT_EQ(line(s, 5).ast, 0);
  EXPECT_FALSE(s.matchDuos.count("5-9"));
  // The -4 is 0 + 3 - 2 - 2 minus the three taken back, leaving the two conceded baskets.
  for (int id : {4, 5, 7, 9, 10}) EXPECT_EQ(line(s, id).pm, -4) << id;  // the two baskets conceded
  EXPECT_EQ(s.currentLineupStint->pm, -4);
  // The basket scored after it no longer counts the three.
  EXPECT_EQ(s.currentMatchPbP.front().scoreUs, 0);
  // The later basket keeps its own 4 while losing the 3.
  EXPECT_EQ(s.currentMatchPbP.front().scoreOpp, 4);
}

TEST(PbpEditTest, TheirBasketBeforeASubstitutionGivesBackToThoseOnCourtThenAndTheirStint) {
  MatchState s = liveMatch();
  s.currentLineupStint = Stint{{4, 5, 7, 9, 10}};
  oppLiveScore(s, context(1), 2);
  const std::string basket = s.currentMatchPbP.front().id;
  // The first basket's -2, set by hand on the stint that is about to close.
  s.currentLineupStint->pm = -2;  // what the clock keeper owes the stint
  // #10 replaced by #12: the stint closes, a new one opens.
  findPlayer(s, 10)->status = "bench";
  findPlayer(s, 12)->status = "court";
  // The first five's stint becomes the closed one.
  s.matchLineups = {*s.currentLineupStint};
  s.currentLineupStint = Stint{{12, 4, 5, 7, 9}};
  oppLiveScore(s, context(2), 2);

  deleteSpecificAction(s, context(), basket);

  for (int id : {4, 5, 7, 9}) EXPECT_EQ(line(s, id).pm, -2) << id;  // +2 back, -2 of the second
  // #10 was on court for the first basket only, so its -2 comes back to 0.
  EXPECT_EQ(line(s, 10).pm, 0);
  // #12 keeps only the -2 of the basket scored after he came in.
  EXPECT_EQ(line(s, 12).pm, -2);
  EXPECT_EQ(s.matchLineups[0].pm, 0);
  EXPECT_EQ(s.currentLineupStint->pm, 0) << "the open stint was not on court then";
  EXPECT_EQ(s.scoreOpp, 2);
  // The opponent's totals keep only the second basket.
  EXPECT_EQ(s.filmState.opp->pm2, 1);
  EXPECT_EQ(s.filmState.opp->pts, 2);
}

TEST(PbpEditTest, ABasketGivesBackToItsOwnStintWhenTheSameFiveCameBackLater) {
  MatchState s = liveMatch();
  openStint(s);
  // What the live match does with a recording's plus-minus.
  const auto live = [&](const ConsoleReply& reply) { s.currentLineupStint->pm += reply.plusMinus; };
  live(oppLiveScore(s, context(1), 2));
  const std::string basket = s.currentMatchPbP.front().id;
  confirmSubs(s, context(2), {10}, {12});
  live(oppLiveScore(s, context(3), 3));
  confirmSubs(s, context(4), {12}, {10});  // the first five again
  live(oppLiveScore(s, context(5), 1));
  ASSERT_EQ(s.matchLineups.size(), 2u);
  // The open stint has the same players as the closed first one, so deletion must pick the stint
  // by when the basket was scored, not by its players.
  ASSERT_EQ(s.matchLineups[0].players, s.currentLineupStint->players);

  deleteSpecificAction(s, context(), basket);

  EXPECT_EQ(s.matchLineups[0].pm, 0) << "the stint on court when it was scored";
  EXPECT_EQ(s.matchLineups[1].pm, -3);
  EXPECT_EQ(s.currentLineupStint->pm, -1) << "the five back on court later";
  // The -4 is -2 - 3 - 1 minus the -2 taken back.
  for (int id : {4, 5, 7, 9}) EXPECT_EQ(line(s, id).pm, -4) << id;
  // #10 was out for the three: -2 - 1 + 2 = -1.
  EXPECT_EQ(line(s, 10).pm, -1);
  // #12 was on court only for the three.
  EXPECT_EQ(line(s, 12).pm, -3);
}

TEST(PbpEditTest, AFoulOfAnEarlierPeriodLeavesTheBonusCountOnlyWhileItIsInIt) {
  const struct {
    const char* bonusReset;
    int period;
    // Each case sets how the bonus resets and the period of the third foul.
    int bonusAfter;  // two fouls in Q1, one in `period`, then one of Q1 deleted
  } kCases[] = {
      {"quarter", 2, 1},
      {"half", 2, 2},  // the bonus counts the whole half
      {"half", 3, 1},  // a new half started the count again
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bonusReset << " Q" << c.period);
    MatchState s = liveMatch();
    s.opts.bonusReset = c.bonusReset;
    foul(s, "ZOLT", 4, "personnelle", "hors_tir");
    const std::string first = s.currentMatchPbP.front().id;
    foul(s, "ZOLT", 5, "personnelle", "hors_tir");
    // Advances one period at a time until `period` is reached.
    for (int q = 2; q <= c.period; ++q) setQuarter(s, context(), Period{q, false});
    foul(s, "ZOLT", 7, "personnelle", "hors_tir");

    deleteSpecificAction(s, context(), first);

    // Only the foul of the current period is shown, whatever the reset.
    EXPECT_EQ(s.foulsZOLT, 1) << "the fouls shown are those of the period";
    EXPECT_EQ(s.quarterFoulsZOLT, c.bonusAfter);
  }
}

TEST(PbpEditTest, FloorsAtZeroAndLeavesWhatItDoesNotCount) {
  MatchState s = liveMatch();
  foul(s, "OPP", std::nullopt, "personnelle", "hors_tir");
  const std::string first = s.currentMatchPbP.front().id;
  // Team fouls reset by a new period: the foul of the previous one is not in them.
  s.currentQuarter.quarter = 2;
  s.foulsOpp = s.quarterFoulsOpp = 0;
  foul(s, "OPP", std::nullopt, "personnelle", "hors_tir");
  deleteSpecificAction(s, context(), first);
  // The deleted foul is of the first period, so the second period's single foul stays.
  EXPECT_EQ(s.foulsOpp, 1);
  EXPECT_EQ(s.quarterFoulsOpp, 1);

  // Records of other modules: a timeout gives its count back; a substitution and a jump ball only
  // leave the list.
  s.timeoutsOpp = 0;
  // Inserted at the front, like a newly recorded action.
  for (const char* type : {"TM_OPP", "OPP_SUB_IN", "JUMP"}) {
    ActionRecord r;
    r.id = std::string("r-") + type;
    r.actionData = ActionData{};
    r.actionData->type = type;
    s.currentMatchPbP.insert(s.currentMatchPbP.begin(), r);
  }
  // Set so the check below shows that deleting a jump ball leaves the arrow alone.
  s.possArrow = "us";
  const std::size_t size = s.currentMatchPbP.size();
  for (const char* id : {"r-TM_OPP", "r-OPP_SUB_IN", "r-JUMP"}) deleteSpecificAction(s, context(), id);
  EXPECT_EQ(s.currentMatchPbP.size(), size - 3);
  // The count started at 0, so the timeout's give-back floors there.
  EXPECT_EQ(s.timeoutsOpp, 0);
  EXPECT_EQ(s.possArrow, "us");

  // A record that no longer exists changes nothing.
  const Json now = matchStateToJson(s);
  const ConsoleReply gone = deleteSpecificAction(s, context(), first);
  EXPECT_FALSE(gone.changed || gone.undoStep);
  EXPECT_EQ(matchStateToJson(s), now);
}

// Records are listed newest first, so index 4 is the miss recorded by `underWay`.
TEST(PbpEditTest, EditableRolesFollowTheRecord) {
  MatchState s = underWay(liveMatch());
  madeShot(s, 4, 50, 30, 5);
  foul(s, "OPP", std::nullopt, "personnelle", "hors_tir", 7);
  teamStat(s, context(30), "us", "oreb");
  oppLiveStat(s, context(31), "dreb");
  const auto roles = [&](std::size_t i) { return editableRoles(s.currentMatchPbP[i]); };
  EXPECT_TRUE(roles(0).empty()) << "their rebound";
  EXPECT_TRUE(roles(1).empty()) << "a team rebound";
  EXPECT_EQ(roles(2), std::vector<EditRole>{EditRole::kDrawn}) << "their foul";
  // The made shot with an assist offers both its author and its assister.
  EXPECT_EQ(roles(3), (std::vector<EditRole>{EditRole::kAuthor, EditRole::kAssist}));
  EXPECT_EQ(roles(4), std::vector<EditRole>{EditRole::kAuthor}) << "the 2PA of the fixture";
}

TEST(PbpEditTest, ReassigningMovesTheCountersAndThePairButNotTheScoreNorThePlusMinus) {
  MatchState s = underWay(liveMatch());
  madeShot(s, 7, 50, 30, 5);
  const std::string basket = s.currentMatchPbP.front().id;
  // Snapshot to compare against once the shot is given back to its first holders.
  const Json before = figures(s);

  ASSERT_TRUE(reassignAction(s, basket, EditRole::kAuthor, 9).changed);
  EXPECT_EQ(line(s, 7).pts, 0);
  EXPECT_EQ(line(s, 7).pm2, 0);
  EXPECT_EQ(line(s, 7).pa2, 0);
  EXPECT_EQ(line(s, 9).pts, 2);
  EXPECT_EQ(line(s, 9).pm2, 1);
  EXPECT_EQ(line(s, 9).pa2, 1);
  // The pair follows the scorer from 5-7 to 5-9.
  EXPECT_FALSE(s.matchDuos.count("5-7"));
  EXPECT_EQ(s.matchDuos["5-9"], 1);
  // The score and plus-minus stay with the players on court.
  EXPECT_EQ(s.scoreUs, 2);
  EXPECT_EQ(line(s, 7).pm, 0);
  EXPECT_EQ(line(s, 9).pm, 0);
  const ActionRecord& r = s.currentMatchPbP.front();
  EXPECT_EQ(r.player, "#9 Yanis");
  EXPECT_EQ(r.actionData->coords->playerId, 9);

  ASSERT_TRUE(reassignAction(s, basket, EditRole::kAssist, 10).changed);
  EXPECT_EQ(line(s, 5).ast, 0);
  EXPECT_EQ(line(s, 10).ast, 1);
  // The whole duo map now holds only the new pair.
  EXPECT_EQ(s.matchDuos, (std::map<std::string, int>{{"10-9", 1}}));
  EXPECT_EQ(r.actionData->assistName, "Sami");
  // The stored text is rebuilt with the new assister's number and first name.
  EXPECT_EQ(r.action, "2 PTS Marqué (Passe de #10 Sami)");

  // Back to the first attribution: every figure is as recorded.
  reassignAction(s, basket, EditRole::kAssist, 5);
  reassignAction(s, basket, EditRole::kAuthor, 7);
  // Going back restores every figure.
  EXPECT_EQ(figures(s), before);

  // Ignored: the current player, the scorer as his own assister, a player not in the match, a
  // role the record does not have.
  const Json now = matchStateToJson(s);
  // In order: the current author, the scorer as his own assister, the assister as author, a player
  // not in the match, and a role a made shot does not have.
  for (const auto& [role, id] : {std::pair{EditRole::kAuthor, 7}, {EditRole::kAssist, 7},
                                 {EditRole::kAuthor, 5}, {EditRole::kAuthor, 99}, {EditRole::kDrawn, 9}}) {
    EXPECT_FALSE(reassignAction(s, basket, role, id).changed);
  }
  EXPECT_EQ(matchStateToJson(s), now);
}

TEST(PbpEditTest, ReassigningAFoulMovesItsTurnoverAndTheFouledPlayer) {
  MatchState s = underWay(liveMatch());
  foul(s, "ZOLT", 4, "offensive", "");
  const std::string ours = s.currentMatchPbP.front().id;
  reassignAction(s, ours, EditRole::kAuthor, 10);
  EXPECT_EQ(line(s, 4).pf, 0);
  EXPECT_EQ(line(s, 4).tov, 0);
  EXPECT_EQ(line(s, 10).pf, 1);
  EXPECT_EQ(line(s, 10).tov, 1);
  // Team fouls do not move with the author.
  EXPECT_EQ(s.foulsZOLT, 1);

  foul(s, "OPP", std::nullopt, "personnelle", "hors_tir", 7);
  const std::string theirs = s.currentMatchPbP.front().id;
  // The player who drew their foul changes, along with his `fd` counter.
  reassignAction(s, theirs, EditRole::kDrawn, 12);
  EXPECT_EQ(line(s, 7).fd, 0);
  EXPECT_EQ(line(s, 12).fd, 1);
  EXPECT_EQ(s.currentMatchPbP.front().actionData->drawnById, 12);
}

}  // namespace
}  // namespace troka::match
