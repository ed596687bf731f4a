// Matches set aside reach the team's cloud, and a draft left by another device is listed from the
// server and resumed on this one.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/nav/navigation.h"
#include "core/app_shell.h"
#include "match/signed_in_match_test_support.h"
#include "core/sync/team_sync.h"
#include "match/drafts.h"
#include "match/live_match.h"
#include "match/match_json.h"
#include "roster/roster.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

TEST(MatchDraftsSyncTest, ADraftFromAnotherDeviceIsListedFromTheServerAndResumedHere) {
  SignedInPage signed_{installSubsystems};
  ASSERT_TRUE(testing_support::startSignedInMatch(signed_));
  auto& page = signed_.page;
  page.click("match-opp-score", {{"n", 2}});
  LiveMatch& live = *signed_.core().find<LiveMatch>();
  // What another device set aside: the same running match under another key, with 3 more points.
  Json other = match::matchStateToJson(*live.state());
  other["scoreOpp"] = 5;
  other["_clubId"] = "someone-else";  // not trusted: the collection says whose it is
  const CloudRef cloudDrafts = signed_.sync().teamCollection("filmDrafts");
  ASSERT_TRUE(testing::await<Status>(page.scheduler, [&](auto done) {
    signed_.core().cloud()->commit({Write::set(cloudDrafts.child("live-other").path(), {{"videoKey", "live-other"}, {"state", other.dump()}, {"opponent", "SAINT-JEAN"},
                                   {"actions", 1}, {"scoreOpp", 5}, {"savedAt", 1000}})}, done);
  }).ok());

  page.click("match-end-open");
  page.click("match-end-choose", {{"choice", "save"}});
  page.click("match-end-confirm");
  ASSERT_EQ(signed_.core().nav().currentView(), "drafts-view");
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  ASSERT_TRUE(page.scheduler.runUntil([&] { return !live.cloudDraftsLoading(); }));
  ASSERT_TRUE(live.refreshCloudDrafts(true, nullptr));
  ASSERT_TRUE(page.scheduler.runUntil([&] { return !live.cloudDraftsLoading(); }));
  page.click("nav-go", {{"target", "drafts-view"}});

  const std::vector<match::DraftSummary> drafts = live.drafts();
  ASSERT_EQ(drafts.size(), 2u);
  const match::DraftSummary& mine = drafts[0].key == "live-other" ? drafts[1] : drafts[0];
  EXPECT_TRUE(mine.onDevice && mine.inCloud);
  const std::string html = page.html("#troka-root");
  EXPECT_NE(html.find("cet appareil + serveur"), std::string::npos);
  EXPECT_NE(html.find("serveur · "), std::string::npos);

  page.click("match-draft-open", {{"key", "live-other"}});
  ASSERT_TRUE(page.scheduler.runUntil([&] { return live.state() != nullptr; }));
  EXPECT_EQ(signed_.core().nav().currentView(), "game-view");
  EXPECT_EQ(live.state()->scoreOpp, 5);
  EXPECT_EQ(live.state()->draftKey, "live-other");
  EXPECT_TRUE(lsGetJson(*page.store, std::string(match::kDraftKeyPrefix) + "live-other").is_object())
      << "kept on this device from now on";

  // Deleting it removes the server's copy too.
  page.click("match-draft-delete", {{"key", "live-other"}});
  page.click("confirm-yes");
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  EXPECT_TRUE(signed_.cloud.storedFields(cloudDrafts.child("live-other").path()).empty());
  EXPECT_FALSE(signed_.cloud.storedFields(cloudDrafts.child(mine.key).path()).empty());
}

// A device that can no longer save the running match says which copy holds it: the server's draft,
// written at once, or none while the network is cut.
TEST(MatchDraftsSyncTest, AFullDeviceSaysTrulyWhetherTheServersCopyHoldsTheMatch) {
  SignedInPage signed_{installSubsystems};
  ASSERT_TRUE(testing_support::startSignedInMatch(signed_));
  auto& page = signed_.page;
  LiveMatch& live = *signed_.core().find<LiveMatch>();
  const std::string key = live.state()->draftKey;
  // Filled to the brim by what may not be evicted.
  for (int i = 0; page.store->set("troka_junk" + std::to_string(i), std::string(64 * 1024, 'x')); ++i) {}
  for (int i = 0; page.store->set("troka_crumb" + std::to_string(i), std::string(512, 'x')); ++i) {}
  for (int i = 0; page.store->set("troka_dust" + std::to_string(i), std::string(16, 'x')); ++i) {}
  const auto lastToast = [&] {
    const std::vector<Json> toasts = page.sent("toast");
    return toasts.empty() ? std::string() : toasts.back()["text"].get<std::string>();
  };

  page.click("match-opp-score", {{"n", 2}});
  EXPECT_EQ(lastToast().rfind("Mémoire locale saturée", 0), 0u) << lastToast();
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  const Json copy = signed_.cloud.storedFields(signed_.sync().teamCollection("filmDrafts").child(key).path());
  ASSERT_TRUE(copy.contains("state"));
  EXPECT_EQ(Json::parse(copy["state"]["stringValue"].get<std::string>())["scoreOpp"], 2);

  signed_.cloud.network().setOnline(false);
  ASSERT_TRUE(signed_.waitOnline(false));
  page.click("match-opp-score", {{"n", 3}});
  EXPECT_EQ(lastToast().rfind("Le match n'a pas pu être enregistré", 0), 0u) << lastToast();
  EXPECT_EQ(live.state()->scoreOpp, 5) << "scoring goes on";
}

}  // namespace
}  // namespace troka
