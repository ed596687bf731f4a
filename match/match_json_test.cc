/*
 * Tests the stored JSON of a running match from three sides. First, a played state is written,
 * read and written again, and must come back identical even with foreign fields added at every
 * level. Second, the cached save text must equal a full write after records are appended, changed
 * in place or removed. Third, older names and mistyped values must read as sensible numbers.
 */
#include "match/match_json.h"

#include <gtest/gtest.h>

#include "match/match_test_util.h"

namespace troka::match {
namespace {

using fixtures::context;
using fixtures::liveMatch;

TEST(MatchJsonTest, PlayedStateRoundTripsAndKeepsFieldsItDoesNotKnow) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  selectPlayer(state, 4);
  (void)handleCourtClick(state, ctx, 50, 80);
  (void)confirmShotChoice(state, ctx, true);
  (void)confirmScoreWithAssist(state, ctx, 7);
  (void)oppLiveStat(state, ctx, "oreb");
  (void)teamStat(state, ctx, "opp", "tov", "24s");
  // `stored` is the reference: the fields added to it below must come back unchanged from a read
  // followed by a write.
  Json stored = matchStateToJson(state);
  // Fields written by other modules or a newer version, at every level.
  stored["matchTags"] = Json::array({{{"label", "Zone press"}, {"t", 312}}});
  stored["roster"][0]["objectives"] = Json::array({{{"type", "pts"}, {"target", 12}}});
  stored["roster"][0]["stats"]["det_pts"] = 2;
  stored["currentMatchPbP"][0]["editedBy"] = "coach";
  stored["currentMatchPbP"][0]["actionData"]["vt"] = 12.34;
  stored["currentMatchPbP"][2]["actionData"]["coords"]["zone"] = "paint";
  stored["_matchOpts"]["newOption"] = true;

  // The read has to carry the foreign fields on the roster player, on the records, inside
  // actionData and its coords, and in `_matchOpts`. Without them the comparison below fails.
  const MatchState read = matchStateFromJson(stored);
  const Json written = matchStateToJson(read);

  EXPECT_EQ(written, stored);
  EXPECT_EQ(read.scoreUs, 2);
  EXPECT_EQ(read.filmState.teamOpp.tov, 1);
  EXPECT_EQ(read.filmState.opp->oreb, 1);
  // Records are newest first, so index 0 is the turnover and index 2 is the made two with its
  // assist and shot position.
  ASSERT_EQ(read.currentMatchPbP.size(), 3u);
  const ActionData& made = *read.currentMatchPbP[2].actionData;
  EXPECT_EQ(made.type, "2PM");
  EXPECT_EQ(made.assistId, 7);
  EXPECT_EQ(made.coords->playerId, 4);
  EXPECT_EQ(read.currentMatchPbP[0].actionData->tovKind, "24s");
}

// The saved text of a running match, written from the records' cached texts, reads as the full
// record after every kind of change: a record appended, one changed in place (the assist credited
// to a free throw), one taken away.
TEST(MatchJsonTest, SavedTextFollowsAppendedChangedAndRemovedRecords) {
  MatchState state = liveMatch();
  const EventContext ctx = context();
  RecordTextCache cache;
  // The cached text is parsed and compared with a fresh full write, so any stale cached record
  // shows up as a difference.
  const auto same = [&] { return Json::parse(matchStateText(state, cache)) == matchStateToJson(state); };
  EXPECT_TRUE(same());
  (void)oppLiveScore(state, ctx, 2);
  EXPECT_TRUE(same());
  (void)openFTSequence(state, 4, 2, "us", "sur_tir_2");
  (void)recordFT(state, ctx, true);
  (void)recordFT(state, ctx, false);
  EXPECT_TRUE(same());
  (void)confirmFTAssist(state, ctx, 7);
  // The assist is written into an existing record rather than a new one. The cache has to notice a
  // changed record, not only a new one at the front.
  ASSERT_TRUE(state.currentMatchPbP[1].actionData->assistId.has_value());
  EXPECT_TRUE(same());
  // Removing the newest record checks that a removed record leaves the saved text.
  state.currentMatchPbP.erase(state.currentMatchPbP.begin());
  EXPECT_TRUE(same());
  // A change outside the play-by-play must also reach the saved text.
  state.extra["matchTags"] = Json::array({1});
  EXPECT_TRUE(same());
}

TEST(MatchJsonTest, ReadersForgiveOlderAndMistypedValues) {
  const Json stored = {
      {"scoreZOLT", 41},
      {"scoreOpp", "38"},
      {"currentQuarter", "OT"},
      {"otCount", 2},
      {"roster", Json::array({{{"id", "8"}, {"name", "Zoé"}, {"status", "court"},
                               {"stats", {{"pts", 12.0}, {"ast", "3"}, {"tov", nullptr}}}}})},
      {"currentMatchPbP",
       Json::array({{{"id", "1"}, {"action", "Temps Mort"}, {"actionData", nullptr},
                     {"scoreZOLT", 41}, {"scoreOpp", 38}}})},
  };

  // `scoreOpp` is numeric text, the stats mix a float, text and null, and the record has a null
  // actionData.
  const MatchState state = matchStateFromJson(stored);

  EXPECT_EQ(state.scoreUs, 41);
  EXPECT_EQ(state.scoreOpp, 38);
  // Period "OT" with otCount 2 reads as the second overtime.
  EXPECT_EQ(periodLabel(state), "OT2");
  ASSERT_EQ(state.roster.size(), 1u);
  EXPECT_EQ(state.roster[0].id, 8);
  EXPECT_EQ(state.roster[0].stats.pts, 12);
  EXPECT_EQ(state.roster[0].stats.ast, 3);
  // A null counter reads as 0 rather than failing the read.
  EXPECT_EQ(state.roster[0].stats.tov, 0);
  EXPECT_EQ(state.currentMatchPbP[0].scoreUs, 41);
  EXPECT_FALSE(state.currentMatchPbP[0].actionData);
  EXPECT_EQ(matchStateToJson(state)["scoreUs"], 41);
  // The old name `scoreZOLT` is only read: the write uses `scoreUs` alone.
  EXPECT_FALSE(matchStateToJson(state).contains("scoreZOLT"));
}

}  // namespace
}  // namespace troka::match
