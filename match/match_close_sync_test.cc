// A match closed while the network is cut: it is in the team's history on the device at once,
// stays there when the history listener reports the server's list, and reaches the cloud once
// when the network returns.
#include <gtest/gtest.h>

#include <ctime>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club/season.h"
#include "core/club_config.h"
#include "match/signed_in_match_test_support.h"
#include "match/live_match.h"
#include "roster/roster.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

class MatchCloseSyncTest : public ::testing::TestWithParam<bool> {};

TEST_P(MatchCloseSyncTest, AMatchClosedOfflineReachesTheCloudOnceWhenTheNetworkReturns) {
  const bool restartBetween = GetParam();
  SignedInPage signed_{installSubsystems, "device.sqlite"};
  ASSERT_TRUE(testing_support::startSignedInMatch(signed_));
  auto& page = signed_.page;
  page.click("match-opp-score", {{"n", 2}});
  LiveMatch& live = *signed_.core().find<LiveMatch>();
  live.state()->currentQuarter = {4, false};
  live.state()->timeInSeconds = 0;

  signed_.cloud.network().setOnline(false);
  ASSERT_TRUE(signed_.waitOnline(false));
  page.click("match-end-open");
  page.click("match-end-choose");
  page.click("match-end-confirm");
  page.click("confirm-yes");
  Json history = signed_.teamKey("history");
  ASSERT_EQ(history.size(), 1u) << "in the history at once";
  EXPECT_EQ(live.lastClose()->cloud, "waiting");
  EXPECT_NE(page.html("#troka-root").find("il partira au serveur dès que la connexion reviendra"), std::string::npos);
  const std::string id = history[0]["id"].dump();
  const std::string path = signed_.sync().teamRef("history").child("matches").child(id).path();
  EXPECT_TRUE(signed_.cloud.storedFields(path).empty());
  EXPECT_GE(signed_.core().cloud()->pendingWriteCount(), 1u);

  if (restartBetween) {
    signed_.restart();
    EXPECT_EQ(signed_.teamKey("history").size(), 1u);
    EXPECT_GE(signed_.core().cloud()->pendingWriteCount(), 1u) << "the queue outlived the program";
  }
  signed_.cloud.network().setOnline(true);
  ASSERT_TRUE(signed_.waitOnline(true));
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  EXPECT_EQ(signed_.cloud.storedFields(path)["scoreOpp"]["integerValue"], "2");
  if (!restartBetween) EXPECT_EQ(live.lastClose()->cloud, "sent");
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.teamKey("history").size() == 1; }));
  history = signed_.teamKey("history");
  ASSERT_EQ(history.size(), 1u) << "the server's list keeps it, once";
  EXPECT_EQ(history[0]["id"].dump(), id);
}

INSTANTIATE_TEST_SUITE_P(Close, MatchCloseSyncTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "RestartedInBetween" : "SameRun"; });

// The live summary follows the match at most every 1.5 s, and a summary still planned at the
// close never puts the match back on line; the players' milestones reached are announced.
TEST(MatchLiveSummaryTest, TheLiveSummaryFollowsTheMatchAndStopsAtTheClose) {
  SignedInPage signed_{installSubsystems};
  ASSERT_TRUE(testing_support::startSignedInMatch(signed_));
  auto& page = signed_.page;
  const std::string summary = signed_.sync().teamRef("live_match").path();
  const auto stored = [&](const char* field) { return signed_.cloud.storedFields(summary)[field]; };
  const auto settle = [&] {
    page.scheduler.advance(std::chrono::milliseconds(1600));
    ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  };
  settle();
  EXPECT_EQ(stored("isLive")["booleanValue"], true);
  EXPECT_EQ(stored("opponentName")["stringValue"], "SAINT-JEAN");

  for (int i = 0; i < 6; ++i) page.click("match-opp-score", {{"n", 2}});
  settle();
  EXPECT_EQ(stored("scoreOpp")["integerValue"], "12");
  const Json trigger = signed_.cloud.storedFields(signed_.sync().teamRef("push_trigger").path());
  EXPECT_EQ(trigger["tag"]["stringValue"], "score-gap10");

  // The cloud copy of the draft lags at most 20 s, and catches up at once when the page goes away.
  const std::string draft =
      signed_.sync().teamCollection("filmDrafts").child(signed_.core().find<LiveMatch>()->state()->draftKey).path();
  const auto draftScore = [&] {
    const Json fields = signed_.cloud.storedFields(draft);
    return fields.contains("scoreOpp") ? fields["scoreOpp"]["integerValue"].get<std::string>() : "";
  };
  EXPECT_EQ(draftScore(), "0") << "written at the start, not since";
  signed_.core().detach();
  ASSERT_TRUE(page.scheduler.runUntil([&] { return draftScore() == "12"; }));
  signed_.core().attach(&page.sink);

  // Nine matches played before this one: the tenth is a career milestone for player 4.
  const std::time_t seconds = static_cast<std::time_t>(page.scheduler.now() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const std::string season = seasonOfYearMonth(local.tm_year + 1900, local.tm_mon + 1);
  for (int i = 1; i <= 9; ++i)
    ASSERT_TRUE(signed_.serverWrite("history/matches/" + std::to_string(i),
                                    {{"id", i}, {"season", season},
                                     {"stats", Json::array({{{"id", 4}, {"stats", {{"pts", 2}}}}})}}).ok());
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.teamKey("history").size() == 9; }));

  // A change just before the close: its summary is planned, never sent.
  page.click("match-opp-score", {{"n", 3}});
  page.click("match-end-open");
  page.click("match-end-choose");
  page.click("match-end-confirm");
  page.click("confirm-yes");
  settle();
  EXPECT_EQ(stored("isLive")["booleanValue"], false);
  EXPECT_EQ(stored("scoreOpp")["integerValue"], "12");

  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.teamKey("history").size() == 10; }));
  const Json history = signed_.teamKey("history");
  const Json closed = history[0];
  const std::string event =
      signed_.sync().teamRef("milestone_triggers").child("events").child(closed["id"].dump() + "-0").path();
  ASSERT_TRUE(page.scheduler.runUntil([&] { return !signed_.cloud.storedFields(event).empty(); }));
  const Json milestone = signed_.cloud.storedFields(event);
  EXPECT_EQ(milestone["type"]["stringValue"], "career_milestone");
  EXPECT_EQ(milestone["stat"]["stringValue"], "games");
  EXPECT_EQ(milestone["playerId"]["stringValue"], "4");
}

}  // namespace
}  // namespace troka
