/*
 * Tests the directory against the real embedded data. The loader tests use a fixture whose load
 * function only records its completion callbacks, so each test decides when and how a load
 * finishes.
 */
#include "core/club/clubs_db.h"

#include <gtest/gtest.h>

#include "base/fake_scheduler.h"

namespace troka {
namespace {

TEST(ClubsDbTest, BuiltinDirectoryLoadsAndFindsClubsByName) {
  const auto loaded = loadBuiltinClubsDb();
  ASSERT_TRUE(loaded.ok());
  const ClubsDirectory& db = **loaded;

  EXPECT_GE(db.entries().size(), 20u);
  const ClubsDbEntry* ncb = db.findByName("ncb");
  ASSERT_NE(ncb, nullptr);
  EXPECT_EQ(ncb->slug, "north-city-basket-association");
  // Comparing pointers checks that the full name and the short form land on one entry, not merely
  // on equal data.
  EXPECT_EQ(db.findByName("Jeunesse Athletique Roncevaux"), db.findByName("JAR"));
  EXPECT_EQ(db.findByName("nobody"), nullptr);
  EXPECT_EQ(db.logoPathFor("nobody"), "");
}

// Counts load_ and ready_ calls and keeps every pending completion so a test can finish the load
// when it chooses.
struct LoaderFixture {
  int loads = 0;
  int ready = 0;
  std::vector<std::function<void(ClubsDbLoader::Loaded)>> pending;
  ClubsDbLoader loader{[this](auto done) {
                         ++loads;
                         pending.push_back(std::move(done));
                       },
                       [this] { ++ready; }};
};

TEST(ClubsDbLoaderTest, ConcurrentCallsShareOneLoadAndReadyIsSentOnce) {
  LoaderFixture f;
  int answered = 0;

  f.loader.trokaEnsureClubsDB([&](const ClubsDirectory* db) { answered += db != nullptr; });
  f.loader.trokaEnsureClubsDB([&](const ClubsDirectory* db) { answered += db != nullptr; });
  // The second call arrives while the first load is pending, so only one completion is recorded.
  ASSERT_EQ(f.pending.size(), 1u);
  // An empty directory is still a non-null pointer, so this counts as a successful load and
  // answers both waiters.
  f.pending[0](std::make_shared<const ClubsDirectory>(std::vector<ClubsDbEntry>{}));
  f.loader.trokaEnsureClubsDB([&](const ClubsDirectory* db) { answered += db != nullptr; });

  EXPECT_EQ(f.loads, 1);
  EXPECT_EQ(answered, 3);
  EXPECT_EQ(f.ready, 1);
}

TEST(ClubsDbLoaderTest, AFailedLoadIsRetriedAtTheNextCall) {
  LoaderFixture f;
  // Starts as a non-null sentinel so the check below proves the callback ran and passed nullptr.
  const ClubsDirectory* seen = reinterpret_cast<const ClubsDirectory*>(1);

  f.loader.trokaEnsureClubsDB([&](const ClubsDirectory* db) { seen = db; });
  f.pending[0](makeError(ErrorCode::kInternal, "broken"));
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(f.ready, 0);
  // Without a callback, the retry shows only in the load count.
  f.loader.trokaEnsureClubsDB();

  EXPECT_EQ(f.loads, 2);
}

TEST(ClubsDbLoaderTest, PreloadRunsOnTheScheduler) {
  FakeScheduler scheduler;
  ClubsDbLoader loader([](auto done) { done(loadBuiltinClubsDb()); }, [] {});

  loader.schedulePreload(scheduler, kClubsDbPreloadAfterLoad);
  // kClubsDbPreloadAfterLoad is 2500 ms, so 2499 ms leaves the timer unfired and the next 1 ms
  // fires it; this load function completes synchronously.
  scheduler.advance(Millis(2499));
  EXPECT_EQ(loader.directory(), nullptr);
  scheduler.advance(Millis(1));

  EXPECT_NE(loader.directory(), nullptr);
}

}  // namespace
}  // namespace troka
