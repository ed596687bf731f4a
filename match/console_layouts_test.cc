// The console's other faces on a whole application core: the "analyse" tab reading the running
// match, the court that pops up on small screens and in the opponent-buttons layout, and the film
// console's opponent cards.
#include <gtest/gtest.h>

#include "match/console_test_support.h"

namespace troka {
namespace {

using Console = testing_support::ConsoleApp;

// Player 4 makes a shot at (50, 30) assisted by 5 and the opponent scores 3 before the analyse tab
// is opened, so every section is drawn from a match already under way.
TEST(MatchConsoleLayoutsTest, TheAnalyseTabReadsTheRunningMatch) {
  Console c;
  c.start();
  c.t.click("match-select", {{"id", 4}});
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  c.t.click("match-shot-result", {{"made", true}});
  c.t.click("match-assist", {{"id", 5}});
  c.t.click("match-opp-score", {{"n", 3}});
  c.t.click("match-tab", {{"tab", "analyse"}});

  const std::string page = c.t.html("#match-main");
  // Each section title must appear; the streamed message names the one missing.
  for (const char* title : {"Collectif", "Quatre facteurs", "Points par période", "Tir et zones", "Joueurs",
                            "Adversaire", "Compositions", "Connexions", "Avec / Sans"})
    EXPECT_NE(page.find(title), std::string::npos) << title;
  EXPECT_NE(page.find("Sous le cercle"), std::string::npos) << "the basket's zone in the zone table";
  EXPECT_NE(page.find("#4 #5 #6 #7 #8"), std::string::npos) << "the starting five as a lineup";
  // The opponent's name holds angle brackets: the page must show them escaped and never as raw
  // markup.
  EXPECT_NE(page.find("ÉLAN &lt;BÉARNAIS&gt;"), std::string::npos);
  EXPECT_EQ(page.find("<BÉARNAIS>"), std::string::npos);

  // A tap on the tab keeps the figures current.
  c.t.click("match-opp-score", {{"n", 2}});
  // 3 earlier plus 2 now gives 5. No tab change happens here; the console redraws its main region
  // after each action whenever the tab is not action.
  EXPECT_NE(c.t.html("#match-main").find("<td>5</td>"), std::string::npos) << "their points of the period";
  EXPECT_EQ(c.state().scoreOpp, 5);
  EXPECT_TRUE(c.state().currentLineupStint.has_value()) << "reading the match leaves it running";
}

// 600 px is under the 768 px bound, so the court is a pop-up rather than part of the console.
TEST(MatchConsoleLayoutsTest, BelowTabletWidthTheCourtPopsUpForTheShot) {
  Console c;
  c.start(600);
  EXPECT_FALSE(c.has("#match-court", "court-svg")) << "closed until a shot is placed";
  c.t.click("match-court-open");
  // Without a selected player the request only warns and the court stays shut.
  EXPECT_FALSE(c.has("#match-court", "court-svg")) << "a player first";

  c.t.click("match-select", {{"id", 4}});
  EXPECT_TRUE(c.has("#action-panel", "TIR"));
  c.t.click("match-court-open");
  EXPECT_TRUE(c.has("#match-court", "court-svg"));
  EXPECT_TRUE(c.has("#match-court", "role=\"dialog\""));
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  // Placing the shot closes the pop-up even though the shot still waits for its result.
  EXPECT_FALSE(c.has("#match-court", "court-svg")) << "the result is asked next";
  c.t.click("match-shot-result", {{"made", false}});
  // A missed shot at (50, 30) counts as one two-point attempt.
  EXPECT_EQ(match::findPlayer(c.state(), 4)->stats.pa2, 1);

  // The shot key opens it too; Escape closes it.
  c.t.click("match-select", {{"id", 6}});
  c.t.click("match-key", {{"k", "s"}});
  EXPECT_TRUE(c.has("#match-court", "court-svg"));
  // Escape closes the pop-up because no shot is pending yet.
  c.t.click("match-key", {{"k", "Escape"}});
  EXPECT_FALSE(c.has("#match-court", "court-svg"));
}

TEST(MatchConsoleLayoutsTest, InTheOpponentButtonsLayoutAnOpponentShotIsPlacedOnThePopUpCourt) {
  Console c;
  c.start();
  // The layout option is set straight on the state, so the two tab switches force a redraw of the
  // main region, which on the action tab is only redrawn after a tab change.
  c.state().opts.console.rightPanel = "oppButtons";
  c.t.click("match-tab", {{"tab", "stats"}});
  c.t.click("match-tab", {{"tab", "action"}});
  EXPECT_TRUE(c.has("#match-main", "Adversaire — saisie collective"));
  EXPECT_FALSE(c.has("#match-court", "court-svg"));

  // An opponent basket leaves a placement pending, and that is what keeps the court open.
  c.t.click("match-opp-score", {{"n", 2}});
  EXPECT_TRUE(c.state().flow.placement.has_value());
  EXPECT_TRUE(c.has("#match-court", "court-svg")) << "the court waits for the shot's place";
  c.t.click("match-court-close");
  EXPECT_FALSE(c.state().flow.placement.has_value()) << "closing skips the placement";
  EXPECT_FALSE(c.has("#match-court", "court-svg"));
  EXPECT_EQ(c.state().scoreOpp, 2) << "the basket itself stays";
}

TEST(MatchConsoleLayoutsTest, FilmOpponentCardsRecordEachOpponent) {
  Console c;
  c.t.click("nav-go", {{"target", "setup-view-film"}});
  EXPECT_TRUE(c.has("#troka-root", "Analyse vidéo"));
  // Each of our players is toggled twice, ending as he started.
  for (int id : {4, 5, 6, 7, 8}) {
    c.t.click("match-setup-toggle", {{"id", id}});
    c.t.click("match-setup-toggle", {{"id", id}});
  }
  // Seven opponents are picked; the first five taken are the ones on court.
  for (int n : {9, 10, 11, 12, 13, 14, 15}) c.t.click("match-opp-toggle", {{"n", n}});
  c.t.click("match-start");
  ASSERT_TRUE(c.state().filmMode());
  ASSERT_EQ(c.state().oppPlayers.size(), 7u);
  EXPECT_EQ(match::oppOnCourtIds(c.state()), (std::vector<int>{9, 10, 11, 12, 13}));

  c.t.click("match-opp-card-stat", {{"id", 9}, {"type", "DREB"}});
  EXPECT_EQ(match::findOppPlayer(c.state(), 9)->stats.dreb, 1);
  // Shot card, court tap, then result: the two points go to opponent 10 and to their score.
  c.t.click("match-opp-card-shot", {{"id", 10}});
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  c.t.click("match-shot-result", {{"made", true}});
  EXPECT_EQ(match::findOppPlayer(c.state(), 10)->stats.pts, 2);
  EXPECT_EQ(c.state().scoreOpp, 2);
  EXPECT_TRUE(c.has("#opp-cards", "2 pts"));
  c.t.click("match-opp-card-foul", {{"id", 11}});
  ASSERT_TRUE(c.state().flow.foul.has_value());
  EXPECT_EQ(c.state().flow.foul->foulerId, 11);
  c.t.click("match-foul-cancel");

  // From the bench with five on court: who goes out is asked.
  c.t.click("match-opp-bench", {{"id", 14}});
  EXPECT_TRUE(c.has("#opp-cards", "Faire entrer #14 — qui sort ?"));
  // 14 takes 9's slot; the order of the others stays.
  c.t.click("match-opp-swap-pick", {{"id", 9}});
  EXPECT_EQ(match::oppOnCourtIds(c.state()), (std::vector<int>{14, 10, 11, 12, 13}));
  // From a card: who comes in.
  c.t.click("match-opp-swap-start", {{"id", 10}});
  EXPECT_TRUE(c.has("#opp-cards", "Faire sortir #10 — qui entre ?"));
  // 15 takes 10's slot in the same way.
  c.t.click("match-opp-swap-pick", {{"id", 15}});
  EXPECT_EQ(match::oppOnCourtIds(c.state()), (std::vector<int>{14, 15, 11, 12, 13}));

  c.t.click("match-tab", {{"tab", "analyse"}});
  EXPECT_TRUE(c.has("#match-main", "#10")) << "one line per opponent";
}

}  // namespace
}  // namespace troka
