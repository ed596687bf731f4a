/*
 * Checks quota accounting in bytes, separation of namespaces, persistence across reopening and the
 * error for an unopenable path.
 */
#include "core/sqlite_local_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace troka {
namespace {

TEST(SqliteLocalStoreTest, QuotaRefusesWritesAndKeepsTheOldValue) {
  // An in-memory database vanishes once `db` is released.
  auto db = *SqliteLocalDatabase::open(":memory:");
  auto store = db->store("device", 20);
  EXPECT_TRUE(store->set("k", "0123456789"));      // 11 bytes
  // "k2" is two bytes, so the total would be 11 + 2 + 10 = 23.
  EXPECT_FALSE(store->set("k2", "0123456789"));    // 11 more: over 20
  EXPECT_FALSE(store->get("k2"));
  // 11 - 11 + 1 + 19 = 20 equals the quota; the next line would reach 21.
  EXPECT_TRUE(store->set("k", "0123456789012345678"));  // replacing counts only the difference
  EXPECT_FALSE(store->set("k", "01234567890123456789"));
  EXPECT_EQ(store->get("k"), "0123456789012345678");
  // Removing "k" frees its bytes, so the 12 bytes of "k2" now fit.
  store->remove("k");
  EXPECT_TRUE(store->set("k2", "0123456789"));
}

TEST(SqliteLocalStoreTest, NamespacesAreSeparateAndSurviveReopening) {
  // The process id in the name keeps concurrent runs apart; the file is removed before and after.
  const auto path = std::filesystem::temp_directory_path() / ("troka-store-" + std::to_string(::getpid()) + ".sqlite");
  std::filesystem::remove(path);
  {
    auto db = *SqliteLocalDatabase::open(path.string());
    auto a = db->store("a");
    auto b = db->store("b");
    ASSERT_TRUE(a->set("troka_lang", "en"));
    EXPECT_FALSE(b->get("troka_lang"));
    // "é" counts as two UTF-8 bytes.
    ASSERT_TRUE(b->set("x", "é"));
  }
  auto db = *SqliteLocalDatabase::open(path.string());
  EXPECT_EQ(db->store("a")->get("troka_lang"), "en");
  EXPECT_EQ(db->store("b")->keys(), std::vector<std::string>{"x"});
  std::filesystem::remove(path);
}

TEST(SqliteLocalStoreTest, UnopenableFileIsAnError) {
  auto db = SqliteLocalDatabase::open("/nonexistent-dir/x/store.sqlite");
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error().code, ErrorCode::kUnavailable);
}

}  // namespace
}  // namespace troka
