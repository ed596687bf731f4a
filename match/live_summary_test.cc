/*
 * Checks scoreNotification against a table of score transitions, covering kind, tag and the weLead
 * flag. A second test checks that liveSummary keeps 100 of 130 actions, shows overtime as "OT",
 * carries roster stats, and includes opponent totals only once they are recorded. Each failing
 * case prints its transition, such as "12-3 → 14-4".
 */
#include "match/live_summary.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(ScoreNotificationTest, LeadChangesAndTenPointGaps) {
  // An empty kind marks a transition that must give no notification.
  struct Case {
    NotifiedScore last;
    int us, opp;
    const char* kind;  // "" for none
  } cases[] = {
      {{-1, -1}, 2, 0, ""},          // the first score after a start can only be a gap
      {{-1, -1}, 12, 2, "gap10"},
      {{-1, -1}, 0, 10, "gap10"},
      {{0, 0}, 2, 0, "weLead"},
      {{2, 4}, 5, 4, "weLead"},
      {{4, 4}, 4, 6, "theyLead"},
      {{6, 4}, 6, 7, "theyLead"},
      {{6, 4}, 8, 4, ""},            // still ahead, gap under 10
      {{14, 4}, 20, 4, ""},          // the gap was already 10 or more
      {{12, 3}, 14, 4, "gap10"},     // lead kept: back over 10 after dropping under it
      {{30, 20}, 31, 32, "theyLead"},
  };
  for (const Case& c : cases) {
    const auto note = scoreNotification(c.last, c.us, c.opp);
    const std::string what = std::to_string(c.last.us) + "-" + std::to_string(c.last.opp) + " → " +
                             std::to_string(c.us) + "-" + std::to_string(c.opp);
    // Tests the first character, so "" means none is expected.
    if (!*c.kind) {
      EXPECT_FALSE(note) << what;
      continue;
    }
    ASSERT_TRUE(note) << what;
    EXPECT_EQ(note->kind, c.kind) << what;
    EXPECT_EQ(note->tag, std::string(c.kind) == "gap10" ? "score-gap10" : "score-lead") << what;
  }
  // For a gap, weLead follows the sign of the new difference.
  EXPECT_FALSE(scoreNotification({-1, -1}, 0, 10)->weLead);
  EXPECT_TRUE(scoreNotification({-1, -1}, 12, 2)->weLead);
}

TEST(LiveSummaryTest, KeepsTheLatestHundredActionsAndOpponentTotalsOnlyWhenRecorded) {
  MatchState s;
  s.opponentName = "SAINT-JEAN";
  s.scoreUs = 7;
  // The overtime flag is set, so the summary must show "OT" whatever the quarter number.
  s.currentQuarter = {2, true};
  MatchPlayer p;
  p.id = 4;
  p.name = "Léa";
  p.status = "court";
  p.stats.pts = 7;
  p.stats.pa3 = 1;
  s.roster.push_back(p);
  for (int i = 0; i < 130; ++i) {
    ActionRecord r;
    r.id = "a" + std::to_string(i);
    s.currentMatchPbP.push_back(r);
  }
  Json out = liveSummary(s);
  EXPECT_EQ(out["currentQuarter"], "OT");
  ASSERT_EQ(out["currentMatchPbP"].size(), 100u);
  EXPECT_EQ(out["currentMatchPbP"][0]["id"], "a0") << "newest first, as recorded";
  EXPECT_EQ(out["rosterStats"][0]["stats"]["pa3"], 1);
  EXPECT_EQ(out["rosterStats"][0]["stats"]["tov"], 0);
  EXPECT_FALSE(out.contains("teamStats"));

  // Totals holding points only must still be left out, since points alone do not pass the check.
  s.filmState.opp = TeamTotals{};
  s.filmState.opp->pts = 4;  // points alone (from the scoreboard) do not make totals
  EXPECT_FALSE(liveSummary(s).contains("teamStats"));
  s.filmState.opp->oreb = 1;
  out = liveSummary(s);
  EXPECT_EQ(out["teamStats"]["opp"]["pts"], 4);
  EXPECT_EQ(out["teamStats"]["opp"]["oreb"], 1);
}

}  // namespace
}  // namespace troka::match
