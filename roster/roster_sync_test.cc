#include "roster/roster.h"

#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/club_config.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing_support::SignedInPage;

// A coach's page with the application's subsystems, on a loopback cloud.
class RosterSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(signed_.signIn("coach")); }

  Roster& roster() { return *signed_.core().find<Roster>(); }
  void serverWrite(const std::string& name, Json data) {
    const Status s = signed_.serverWrite(name, std::move(data));
    ASSERT_TRUE(s.ok()) << s.error().message;
  }

  SignedInPage signed_{installSubsystems};
  testing::TestCloud& cloud_ = signed_.cloud;
  testing_support::TestCore& page_ = signed_.page;
};

TEST_F(RosterSyncTest, TheListenerMirrorsTheRosterAndGivesMissingIdentities) {
  serverWrite("roster", {{"players", Json::array({{{"id", 4}, {"name", "Léa"}, {"position", "Meneur (1)"}}})}});
  ASSERT_TRUE(signed_.loadAndWait());
  EXPECT_EQ(roster().baseRoster[0]["name"], "Léa");
  EXPECT_EQ(signed_.teamKey("roster")[0]["id"], 4);
  ASSERT_TRUE(roster().player(4).has_value());
  EXPECT_EQ(roster().player(4)->name, "Léa");
  // The staff's device gives the player his stable identity, written once in the cloud.
  ASSERT_TRUE(page_.scheduler.runUntil([&] {
    const Json stored = cloud_.storedFields(signed_.sync().teamRef("roster").path());
    return stored["players"]["arrayValue"]["values"][0]["mapValue"]["fields"].contains("uid");
  }));
}

// A roster written by another client with values of the wrong type (a null name, a numeric uid,
// an entry that is no record) is read without failing: those values are left out, the rest is
// used.
TEST_F(RosterSyncTest, EntriesWithValuesOfTheWrongTypeAreReadWithoutThem) {
  serverWrite("roster", {{"players", Json::array({{{"id", 4}, {"name", nullptr}, {"uid", 7}},
                                                  "#5",
                                                  {{"id", 6}, {"name", "Noé"}, {"firstName", Json::array()}}})}});
  ASSERT_TRUE(signed_.loadAndWait());
  ASSERT_EQ(roster().baseRoster.size(), 2u);
  EXPECT_FALSE(roster().baseRoster[0].contains("name"));
  EXPECT_TRUE(roster().baseRoster[0]["uid"].is_string()) << "a new identity replaces the bad one";
  ASSERT_TRUE(roster().player(6).has_value());
  EXPECT_EQ(roster().player(6)->name, "Noé");
  EXPECT_EQ(roster().player(6)->firstName, "");
}

// Before the cloud answers the page shows this device's copy of the roster, else the club's
// default; a roster the server never gave is not written over the team's.
TEST_F(RosterSyncTest, StartsFromTheLocalCopyElseTheDefaultAndNeverWritesTheDefaultOver) {
  Core& core = signed_.core();
  const std::string key = trokaTeamKey(core.CLUB_CONFIG, "roster");
  ASSERT_TRUE(page_.store->set(key, R"([{"id":8,"name":"Zoé"},{"id":null}])"));
  roster().loadInitial();
  ASSERT_TRUE(roster().player(8).has_value());
  EXPECT_EQ(roster().players().size(), 1u);

  page_.store->remove(key);
  core.CLUB_CONFIG.defaultRoster = {{5, "Joueur défaut"}};
  roster().loadInitial();
  ASSERT_TRUE(roster().player(5).has_value());
  std::optional<TeamSync::SaveResult> saved;
  roster().persist([&](TeamSync::SaveResult r) { saved = r; });
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->ok);
  EXPECT_NE(roster().saveMessage(*saved, "").find("pas encore été reçu du serveur"), std::string::npos);
  page_.scheduler.advance(1s);
  EXPECT_TRUE(cloud_.storedFields(signed_.sync().teamRef("roster").path()).is_null());

  // Once the server has given the team's roster, changes to it are written.
  serverWrite("roster", {{"players", Json::array({{{"id", 9}, {"name", "Inès"}, {"uid", "p_9"}}})}});
  ASSERT_TRUE(signed_.loadAndWait());
  EXPECT_FALSE(roster().player(5).has_value());
  roster().baseRoster.push_back({{"id", 10}, {"name", "Jade"}, {"uid", "p_10"}});
  saved.reset();
  roster().persist([&](TeamSync::SaveResult r) { saved = r; });
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return saved.has_value(); }));
  EXPECT_TRUE(saved->ok);
}

TEST_F(RosterSyncTest, ARosterSavedOfflineSurvivesAndIsConfirmedByTheServer) {
  serverWrite("roster", {{"players", Json::array({{{"id", 1}}})}});
  ASSERT_TRUE(signed_.loadAndWait());
  cloud_.network().setOnline(false);
  ASSERT_TRUE(signed_.waitOnline(false));

  roster().baseRoster = Json::array({{{"id", 1}}, {{"id", 2}}});
  std::optional<TeamSync::SaveResult> saved;
  roster().persist([&](TeamSync::SaveResult r) { saved = r; });
  page_.scheduler.advance(5000ms);
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->ok);
  EXPECT_TRUE(saved->offline);
  EXPECT_EQ(roster().saveMessage(*saved, "ok"),
            "Enregistré sur cet appareil. La synchronisation partira au retour du réseau.");
  EXPECT_EQ(signed_.sync().syncToastState(), "offline");
  EXPECT_EQ(roster().baseRoster.size(), 2u);
  EXPECT_GT(roster().localRev(), roster().confirmedRev());

  cloud_.network().setOnline(true);
  ASSERT_TRUE(signed_.waitOnline(true));
  ASSERT_TRUE(page_.scheduler.runUntil(
      [&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return roster().confirmedRev() == roster().localRev(); }));
  EXPECT_EQ(roster().baseRoster.size(), 2u);
  EXPECT_EQ(cloud_.storedFields(signed_.sync().teamRef("roster").path())["players"]["arrayValue"]
                ["values"].size(),
            2u);
}

TEST(RosterGuardTest, OnlyAStaleCachedSnapshotLoses) {
  const struct {
    bool fromCache, pending;
    int confirmed, local;
    bool stale;
  } kCases[] = {
      {true, false, 1, 2, true},    // cached, older than an unconfirmed local save
      {true, true, 1, 2, false},    // it shows the local save itself
      {false, false, 1, 2, false},  // from the server: it confirms the save
      {true, false, 2, 2, false},   // every save confirmed
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(rosterSnapshotIsStale(c.fromCache, c.pending, c.confirmed, c.local), c.stale)
        << c.fromCache << c.pending << c.confirmed << c.local;
  }
}

}  // namespace
}  // namespace troka
