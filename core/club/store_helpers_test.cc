/*
 * Exercises trokaLsSet on small quota-limited in-memory stores in three cases: a write that fits
 * after eviction, one that still fails, and one made with no club. Then checks that the JSON
 * readers return the fallback for each unreadable case.
 */
#include "core/club/store_helpers.h"

#include <gtest/gtest.h>

#include "core/club/test_store.h"

namespace troka {
namespace {

using testing_support::TestStore;

// 100 bytes: the three seeded keys take 75, the new write needs 50.
TEST(TrokaLsSetTest, AFullStoreEvictsOnlyForeignKeys) {
  TestStore store(100);
  ASSERT_TRUE(store->set("other_seniors_history", std::string(20, 'o')));
  ASSERT_TRUE(store->set("troka_lang", "fr"));
  ASSERT_TRUE(store->set("zolt_seniors_roster", "[1]"));
  // Confirms the store is really full before the helper runs, so the eviction path is the one
  // taken.
  ASSERT_FALSE(store->set("zolt_seniors_history", std::string(30, 'h')));

  EXPECT_TRUE(trokaLsSet(*store, "zolt", "zolt_seniors_history", std::string(30, 'h')));

  EXPECT_FALSE(store->get("other_seniors_history").has_value());
  EXPECT_EQ(store->get("troka_lang"), "fr");
  EXPECT_EQ(store->get("zolt_seniors_roster"), "[1]");
  EXPECT_EQ(store->get("zolt_seniors_history"), std::string(30, 'h'));
}

TEST(TrokaLsSetTest, AnswersFalseWhenEvictionIsNotEnough) {
  TestStore store(60);
  ASSERT_TRUE(store->set("zolt_seniors_roster", std::string(20, 'r')));
  ASSERT_TRUE(store->set("zoltx_seniors_roster", "1"));  // another club whose id extends ours

  // Eviction happens even though the write then fails: the other club's key is gone afterwards,
  // while the own-club key stays.
  EXPECT_FALSE(trokaLsSet(*store, "zolt", "zolt_seniors_history", std::string(30, 'h')));

  EXPECT_EQ(store->get("zolt_seniors_roster"), std::string(20, 'r'));
  EXPECT_FALSE(store->get("zoltx_seniors_roster").has_value());
  EXPECT_FALSE(store->get("zolt_seniors_history").has_value());
}

TEST(TrokaLsSetTest, WithoutClubEveryNonGlobalKeyMayGo) {
  TestStore store(60);
  ASSERT_TRUE(store->set("zolt_seniors_roster", std::string(20, 'r')));
  ASSERT_TRUE(store->set("troka_lang", "fr"));

  // With an empty club id no club prefix is protected, so only the "troka_" key survives.
  EXPECT_TRUE(trokaLsSet(*store, "", "troka_known_clubs", std::string(30, 'k')));

  EXPECT_FALSE(store->get("zolt_seniors_roster").has_value());
  EXPECT_EQ(store->get("troka_lang"), "fr");
}

TEST(JsonReadTest, FallbackForMissingEmptyOrMalformed) {
  TestStore store;
  store->set("good", R"({"a":1})");
  store->set("empty", "");
  store->set("bad", "{not json");
  const Json fallback = Json::array();

  EXPECT_EQ(lsGetJson(*store, "good", fallback), (Json{{"a", 1}}));
  EXPECT_EQ(lsGetJson(*store, "missing", fallback), fallback);
  // An empty stored value is treated like a missing one rather than parsed.
  EXPECT_EQ(lsGetJson(*store, "empty", fallback), fallback);
  EXPECT_EQ(lsGetJson(*store, "bad", fallback), fallback);
  EXPECT_EQ(safeJsonParse("[1,2]"), (Json{1, 2}));
  EXPECT_EQ(safeJsonParse("", 7), 7);
  EXPECT_EQ(safeJsonParse("[1,", "x"), "x");
}

}  // namespace
}  // namespace troka
