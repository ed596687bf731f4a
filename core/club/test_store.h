#pragma once
// A real local store for the club tests: SQLite in memory, with a byte quota when a test needs a
// store that really fills up.

#include <memory>

#include "core/sqlite_local_store.h"

namespace troka::testing_support {

struct TestStore {
  explicit TestStore(std::size_t quotaBytes = SqliteLocalDatabase::kDefaultQuota)
      : db(SqliteLocalDatabase::open(":memory:").value()), store(db->store("device", quotaBytes)) {}

  LocalStore& operator*() { return *store; }
  LocalStore* operator->() { return store.get(); }

  std::shared_ptr<SqliteLocalDatabase> db;
  std::unique_ptr<LocalStore> store;
};

}  // namespace troka::testing_support
