// The demonstration seeding against a real engine (SQLite in a temporary folder): the season's
// recorded matches under the team's history, written once, and the team's current season.
#include "cloud/demo_seed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/log.h"
#include "cloud/tokens.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// The team whose roster, history and config the tests read; its club id is the clubId of
// demoClub().
constexpr char kTeam[] = "clubs/demo-x/teams/seniors";

// The single club seeded; its shortName and roster are what the match source is expected to
// receive.
Json demoClub() {
  return {{"clubId", "demo-x"},
          {"name", "France"},
          {"shortName", "FRA"},
          {"defaultRoster",
           {{{"id", 4}, {"name", "Léo Dufresne"}},
            {{"id", 5}, {"name", "Amadou Keita"}},
            {{"id", 7}, {"name", "Noah Lefèvre"}}}}};
}

class DemoSeedTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A random suffix keeps concurrent runs in separate folders; TearDown removes the folder.
    folder_ = fs::temp_directory_path() / ("troka-demo-seed-" + std::to_string(std::random_device()()));
    engine_ = openSqliteEngine((folder_ / "db").string()).value();
    signer_ = TokenSigner::ephemeral("troka").value();
    // The outbox is placed inside the temporary folder so it is removed with the rest.
    accounts_ = std::make_unique<Accounts>(*engine_, *signer_, "troka", (folder_ / "outbox").string());
    settings_.email = "demo@troka.test";
    settings_.password = "demo-pass-1";
    settings_.clubs = {demoClub()};
    settings_.season = "2025-2026";
    // Twelve records per season, ids growing with the season, as the match model gives them.
    settings_.seasonMatches = [this](const Json& players, const std::string& shortName,
                                     const std::string& season) {
      // Each call is recorded, so tests can check how often the source was asked and with what.
      asked_.push_back({{"players", players}, {"shortName", shortName}, {"season", season}});
      std::vector<Json> records;
      // Ids start at the season's first year times 1000: "2025-2026" gives 2025000 to 2025011, so
      // another season's ids never collide with them.
      const std::int64_t base = std::stoll(season.substr(0, 4)) * 1000;
      for (int i = 0; i < 12; ++i)
        records.push_back({{"id", base + i}, {"season", season}, {"scoreUs", 60 + i}});
      return records;
    };
  }
  // accounts_ is released before the engine it was built on is closed, and the folder is removed
  // last.
  void TearDown() override {
    accounts_.reset();
    engine_->close();
    engine_.reset();
    fs::remove_all(folder_);
  }

  void seed() {
    const Status seeded = seedDemonstration(*engine_, *accounts_, settings_);
    // A fatal assertion here only leaves seed(); the calling test still fails but keeps running.
    ASSERT_TRUE(seeded.ok()) << seeded.error().message;
  }
  std::vector<Json> matches() {
    const auto docs = engine_->listCollection(std::string(kTeam) + "/app/history/matches");
    std::vector<Json> plain;
    for (const Document& doc : docs.value()) plain.push_back(fromWireFields(doc.fields));
    return plain;
  }
  Json read(const std::string& path) {
    const std::optional<Document> doc = engine_->get(path).value();
    return doc ? fromWireFields(doc->fields) : Json();
  }
  // The engine's last sequence moves on any write, so an unchanged value shows a run committed
  // nothing.
  std::int64_t sequence() { return engine_->lastSequence().value(); }

  fs::path folder_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<TokenSigner> signer_;
  std::unique_ptr<Accounts> accounts_;
  DemoSettings settings_;
  std::vector<Json> asked_;
};

TEST_F(DemoSeedTest, TheSeasonsMatchesAreSeededOnceFromTheStoredRoster) {
  seed();

  const std::vector<Json> stored = matches();
  ASSERT_EQ(stored.size(), 12u);
  EXPECT_EQ(read(std::string(kTeam) + "/app/history/matches/2025000"),
            Json({{"id", 2025000}, {"season", "2025-2026"}, {"scoreUs", 60}}));
  EXPECT_EQ(read(std::string(kTeam) + "/app/config"), Json({{"currentSeason", "2025-2026"}}));
  // The matches name the players of the roster as stored, with their identities.
  ASSERT_EQ(asked_.size(), 1u);
  // The source receives the players of the roster document as stored, not the settings' roster
  // directly.
  EXPECT_EQ(asked_[0]["players"], read(std::string(kTeam) + "/app/roster")["players"]);
  EXPECT_EQ(asked_[0]["shortName"], "FRA");

  const std::int64_t before = sequence();
  seed();
  EXPECT_EQ(sequence(), before) << "a second start writes nothing";
  EXPECT_EQ(matches().size(), 12u);
}

TEST_F(DemoSeedTest, ANewSeasonAddsItsMatchesAndBecomesCurrent) {
  seed();
  // A later season: its ids start at 2026000, beside the 2025 matches.
  settings_.season = "2026-2027";

  seed();

  // Twelve matches of each season, since the ids of the two seasons differ.
  EXPECT_EQ(matches().size(), 24u);
  EXPECT_EQ(read(std::string(kTeam) + "/app/config")["currentSeason"], "2026-2027");
}

TEST_F(DemoSeedTest, WithoutAMatchSourceTheClubHasNoHistoryAndNoSeason) {
  // Without a match source the club's documents are still seeded, but no history or config.
  settings_.seasonMatches = nullptr;

  seed();

  EXPECT_FALSE(read(std::string(kTeam) + "/app/roster").is_null());
  EXPECT_TRUE(matches().empty());
  EXPECT_TRUE(read(std::string(kTeam) + "/app/config").is_null());
}

}  // namespace
}  // namespace troka::cloud
