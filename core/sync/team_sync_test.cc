/*
 * Tests the team synchronisation against a test cloud, with a page signed in through SignedInPage.
 * The tests cover readiness for an empty team and for an unreachable server, how listener
 * snapshots fill the local store, and the merged match history. They also cover the offline
 * live-match queue, the network messages, the forced reset from team settings and the club
 * refresh. Time moves only through the page's scheduler, so each test reaches time-outs and timers
 * by advancing it. The last test builds a page with no club and checks that references and loading
 * then do nothing.
 */
#include "core/sync/team_sync.h"

#include <gtest/gtest.h>

#include "core/club/store_helpers.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "core/signed_in_page_test_support.h"
#include "core/sync/club_refresh_runner.h"
#include "core/sync/live_match_queue.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;
using testing_support::SignedInPage;
using testing_support::TestCore;

// Each test starts from a signed-in page, and the helpers forward to that page.
class TeamSyncTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp skips the test body, so no test runs against a page that failed to
  // sign in.
  void SetUp() override { ASSERT_TRUE(signed_.signIn("coach")); }

  Core& core() { return signed_.core(); }
  TeamSync& sync() { return signed_.sync(); }
  bool waitOnline(bool online) { return signed_.waitOnline(online); }
  // ASSERT_TRUE inside a helper only returns from the helper: the calling test is marked failed
  // but keeps running.
  void serverWrite(const std::string& name, Json data) {
    const Status s = signed_.serverWrite(name, std::move(data));
    ASSERT_TRUE(s.ok()) << s.error().message;
  }
  Json teamKey(const std::string& name) { return signed_.teamKey(name); }
  bool loadAndWait(bool advanceClock = false) { return signed_.loadAndWait(advanceClock); }

  SignedInPage signed_;
  // These references are valid because members are built in declaration order and signed_ comes
  // first.
  TestCloud& cloud_ = signed_.cloud;
  TestCore& page_ = signed_.page;
};

// No clock is advanced here, so readiness can only come from the listeners' first answers and not
// from the 4500 ms ceiling.
TEST_F(TeamSyncTest, AnEmptyTeamIsReadyAsSoonAsTheServerAnswers) {
  bool announced = false;
  core().bus().on("cloud:initial-data-ready", [&](const Json&) { announced = true; });
  ASSERT_TRUE(loadAndWait());  // no clock moved: the server's empty answers made it ready
  EXPECT_TRUE(announced);
  EXPECT_TRUE(sync().initialDataReady());
}

// The two steps bracket the 4500 ms ceiling. At 4400 ms done has not run, and 100 ms later the
// ceiling passes and it runs without any server answer.
TEST_F(TeamSyncTest, AnUnreachableServerStillCompletesAfterTheTimeOut) {
  cloud_.network().setOnline(false);
  ASSERT_TRUE(waitOnline(false));
  bool ready = false;
  sync().loadFromCloud([&] { ready = true; });
  page_.scheduler.advance(4400ms);
  EXPECT_FALSE(ready);
  page_.scheduler.advance(100ms);
  EXPECT_TRUE(ready);
}

// m1 is in calPendingDeletes before loading, so the calendar snapshot still holding m1 must leave
// it out of upcomingMatches while m2 stays.
TEST_F(TeamSyncTest, ListenersMirrorTheTeamAndKeepUnconfirmedDeletionsOut) {
  serverWrite("calendar", {{"matches", Json::array({{{"id", "m1"}}, {{"id", "m2"}}})}});
  serverWrite("config", {{"currentSeason", "2026-2027"}});
  // Writes matches 1 and 2 directly as documents of the history's matches collection, both in the
  // season the config names.
  for (int id : {1, 2}) {
    auto s = await<Status>(page_.scheduler, [&](auto done) {
      core().cloud()->commit({Write::set(sync().teamRef("history").path() + "/matches/" +
                                             std::to_string(id),
                                         {{"id", id}, {"season", "2026-2027"}})},
                             done);
    });
    ASSERT_TRUE(s.ok());
  }
  core().calPendingDeletes.insert("m1");
  ASSERT_TRUE(loadAndWait());
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return core().upcomingMatches.size() == 1; }));
  EXPECT_EQ(core().upcomingMatches[0]["id"], "m2");  // m1's deletion is not confirmed yet
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return core().CURRENT_SEASON == "2026-2027"; }));
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return teamKey("history").size() == 2; }));
  EXPECT_EQ(teamKey("history")[0]["id"], 2);  // newest first
}

// Ids 6 to 40 (35 matches) are in the current season and ids 1 to 5 in the previous one. The
// newest-30 listener alone cannot hold all 35; the season listener supplies the rest. The stored
// union must have exactly 35 entries, and its last (oldest) entry must be id 6, so nothing of the
// previous season gets in.
TEST_F(TeamSyncTest, TheHistoryHoldsEveryMatchOfTheSeasonBeyondTheNewestThirty) {
  serverWrite("config", {{"currentSeason", "2026-2027"}});
  std::vector<Write> writes;
  for (int id = 1; id <= 40; ++id) {
    writes.push_back(Write::set(sync().teamRef("history").path() + "/matches/" + std::to_string(id),
                                {{"id", id}, {"season", id > 5 ? "2026-2027" : "2025-2026"}}));
  }
  // All 40 writes go in one commit.
  ASSERT_TRUE(await<Status>(page_.scheduler, [&](auto done) {
                core().cloud()->commit(writes, done);
              }).ok());
  ASSERT_TRUE(loadAndWait());
  // 35 matches of this season (more than the 30 newest) and nothing of the last one beyond.
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return teamKey("history").size() == 35; }));
  EXPECT_EQ(teamKey("history").back()["id"], 6);
}

// Three updates are made while offline. The queue counts all three, but only the latest reaches
// the server once the connection returns, so the stored score is 7 and the pending count falls
// back to 0.
TEST_F(TeamSyncTest, OfflineLiveMatchUpdatesKeepOnlyTheLatest) {
  ASSERT_TRUE(loadAndWait());
  LiveMatchQueue& queue = sync().liveQueue();
  cloud_.network().setOnline(false);
  ASSERT_TRUE(waitOnline(false));
  for (int score : {2, 5, 7}) queue.queueLiveMatchSync({{"scoreUs", score}, {"scoreOpp", 0}});
  page_.scheduler.advance(1000ms);  // the badge's tick re-renders
  EXPECT_NE(page_.html("#troka-root").find("Hors-ligne — 3 en attente"), std::string::npos);
  EXPECT_EQ(core().cloud()->pendingWriteCount(), 0u);  // nothing queued below: only the latest goes
  EXPECT_EQ(queue.getOfflineSyncStatus().pendingCount, 3);

  cloud_.network().setOnline(true);
  ASSERT_TRUE(waitOnline(true));
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return !queue.getOfflineSyncStatus().hasPending; }));
  // storedFields gives the server's typed field encoding, which is why the integer is compared as
  // the string "7".
  const Json stored = cloud_.storedFields(sync().teamRef("live_match").path());
  EXPECT_EQ(stored["scoreUs"]["integerValue"], "7");
  EXPECT_EQ(stored["isLive"]["booleanValue"], true);
  EXPECT_EQ(queue.getOfflineSyncStatus().pendingCount, 0);
  EXPECT_GT(queue.getOfflineSyncStatus().lastSyncedAt, 0);
}

// The sequence is "offline" while cut off, then "back-online" on return, "synced" 2500 ms later
// and an empty state 3000 ms after that.
TEST_F(TeamSyncTest, NetworkMessagesFollowTheConnection) {
  cloud_.network().setOnline(false);
  ASSERT_TRUE(waitOnline(false));
  // runPending lets the connection change reach the network listener before the state is read.
  page_.scheduler.runPending();
  EXPECT_EQ(sync().syncToastState(), "offline");
  EXPECT_NE(page_.html("#troka-root").find("Hors ligne — données locales"), std::string::npos);
  cloud_.network().setOnline(true);
  ASSERT_TRUE(waitOnline(true));
  page_.scheduler.runPending();
  EXPECT_EQ(sync().syncToastState(), "back-online");
  page_.scheduler.advance(2500ms);
  EXPECT_EQ(sync().syncToastState(), "synced");
  page_.scheduler.advance(3000ms);
  EXPECT_EQ(sync().syncToastState(), "");
}

// While an ongoing-match key is in the store, a forced version in the settings still applies the
// other settings (hiddenPlayerTabs) but keeps the roster key. Once that key is gone, a second
// settings snapshot with the same version performs the reset: the roster key is removed, the
// version is stored and a reload command is sent.
TEST_F(TeamSyncTest, AForcedResetWaitsForTheRunningMatch) {
  const std::string rosterKey = trokaTeamKey(core().CLUB_CONFIG, "roster");
  page_.store->set(rosterKey, "[]");
  page_.store->set("c1_ongoing_match", "{}");
  sync().start();  // the team settings listener, now that the club is set
  serverWrite("app_settings", {{"force_update_version", "2.0"}, {"hiddenPlayerTabs", {"standings"}}});
  // Waiting for hiddenPlayerTabs proves the snapshot was handled before the roster is checked.
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return teamKey("hiddenPlayerTabs").is_array(); }));
  EXPECT_TRUE(page_.store->get(rosterKey).has_value());  // a match is running: nothing reset

  page_.store->remove("c1_ongoing_match");
  serverWrite("app_settings", {{"force_update_version", "2.0"}, {"playerStatsSeeTeam", true}});
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return !page_.store->get(rosterKey).has_value(); }));
  EXPECT_EQ(page_.store->get("c1_app_version"), "2.0");
  bool reloaded = false;
  for (const Json& m : page_.sent("cmd")) reloaded = reloaded || m["name"] == "reload";
  EXPECT_TRUE(reloaded);
}

// Writes a club document and one team through the admin commit endpoint, then runs the club
// refresh. The club name and colour reach CLUB_CONFIG, the team list comes from the server, and
// the current team becomes u18 because the previous one is not listed. Although onboardingComplete
// is false, no navigate command may be sent.
TEST_F(TeamSyncTest, TheClubDocumentAndTeamsRefreshTheConfiguration) {
  const std::string prefix = "projects/troka/databases/(default)/documents/clubs/c1";
  Json writes = Json::array(
      {{{"update", {{"name", prefix}, {"fields", {{"name", {{"stringValue", "Étoile Basket"}}},
                                                  {"primaryColor", {{"stringValue", "#ff0000"}}},
                                                  {"onboardingComplete", {{"booleanValue", false}}}}}}}},
       {{"update", {{"name", prefix + "/teams/u18"}, {"fields", {{"name", {{"stringValue", "U18"}}}}}}}}});
  cloud_.admin("POST", cloud_.docsPath() + ":commit", {{"writes", writes}});
  refreshClubFromCloud(core());
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return core().CLUB_CONFIG.name == "Étoile Basket"; }));
  ASSERT_FALSE(core().TROKA_TEAMS.empty());
  EXPECT_EQ(core().CLUB_CONFIG.primaryColor, "#ff0000");
  EXPECT_EQ(core().TROKA_TEAMS[0].name, "U18");
  EXPECT_EQ(core().CLUB_CONFIG.teamId, "u18");  // t1 is not among the club's teams
  for (const Json& m : page_.sent("cmd")) EXPECT_NE(m["name"], "navigate");  // no set-up page yet
}

// No sign-in here, so there is no club. Reads answer a snapshot that does not exist, writes report
// ok, listen returns a stop (called at once) and never delivers, and loadFromCloud calls done
// synchronously.
TEST(TeamSyncInertTest, WithoutAClubEveryReferenceIsInert) {
  TestCore page;
  page.hello();
  TeamSync& sync = page.core->sync();
  CloudRef ref = sync.teamRef("roster").child("x");
  EXPECT_TRUE(ref.inert());
  std::optional<Result<DocSnapshot>> read;
  ref.get([&](Result<DocSnapshot> r) { read = r; });
  ASSERT_TRUE(read && read->ok());
  EXPECT_FALSE((*read)->exists);
  std::optional<Status> wrote;
  ref.set({{"a", 1}}, [&](Status s) { wrote = s; });
  EXPECT_TRUE(wrote && wrote->ok());
  ref.listen({}, [](const DocSnapshot&) { ADD_FAILURE(); })();  // a stop that does nothing
  bool ready = false;
  sync.loadFromCloud([&] { ready = true; });
  EXPECT_TRUE(ready);
}

}  // namespace
}  // namespace troka
