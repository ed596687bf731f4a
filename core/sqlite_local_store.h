#pragma once
// LocalStore on one SQLite file shared by every device a host serves. Each device (a browser's
// cookie, the desktop's user) gets its own namespace, and each namespace its own byte quota, so a
// full store really refuses writes the way a browser's storage does. Writes are committed before
// `set` returns (WAL): a killed process loses nothing that was set.
// Thread-safe: one connection behind a mutex; namespaces may be used from several page cores.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "core/local_store.h"

struct sqlite3;

namespace troka {

class SqliteLocalDatabase : public std::enable_shared_from_this<SqliteLocalDatabase> {
 public:
  // Opens (creating when needed) the database at `path`; ":memory:" for tests.
  static Result<std::shared_ptr<SqliteLocalDatabase>> open(const std::string& path);
  ~SqliteLocalDatabase();

  // The store of one namespace. `quotaBytes` counts the UTF-8 bytes of keys and values.
  std::unique_ptr<LocalStore> store(std::string ns, std::size_t quotaBytes = kDefaultQuota);

  static constexpr std::size_t kDefaultQuota = 5u << 20;

 private:
  friend class SqliteLocalStore;
  explicit SqliteLocalDatabase(sqlite3* db) : db_(db) {}
  std::size_t usedLocked(const std::string& ns);

  sqlite3* db_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> used_;  // bytes per namespace, loaded on first use
};

}  // namespace troka
