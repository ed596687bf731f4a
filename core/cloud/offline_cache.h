#pragma once
// The cloud client's persistence: the documents last seen from the server (and those known to
// be missing), the result of each listened query, the ordered queue of writes not yet
// acknowledged, and the signed-in account. One SQLite file per device; several clients may share
// it (each write batch carries an id the service uses to apply it once). When the file cannot be
// used the cache lives in memory and `status()` says why. Not thread-safe: one client's executor.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "core/cloud/cloud.h"
#include "wire/document.h"

struct sqlite3;

namespace troka {

class OfflineCache {
 public:
  // Opens (creating) `file`; "" keeps everything in memory.
  static std::unique_ptr<OfflineCache> open(const std::string& file);
  ~OfflineCache();

  PersistenceStatus status() const { return status_; }

  struct Entry {
    bool exists = false;
    cloud::Document doc;  // fields in wire form
  };
  // What the cache knows of `path`: a document, a known absence, or nothing (nullopt).
  std::optional<Entry> doc(const std::string& path) const;
  // The cached documents directly inside `collectionPath`.
  std::vector<cloud::Document> collection(const std::string& collectionPath) const;
  void putDoc(const cloud::Document& doc);
  void putMissing(const std::string& path);

  // The document paths a listened query last answered, by the query's key.
  std::optional<std::vector<std::string>> queryResult(const std::string& key) const;
  void putQueryResult(const std::string& key, const std::vector<std::string>& paths);

  struct Batch {
    std::int64_t id = 0;
    std::string writeId;
    std::string uid;
    Json writes;  // the commit's writes in wire form
  };
  std::vector<Batch> batches() const;
  // Stores a batch; its id orders it. kResourceExhausted or kInternal when the disk refuses.
  Result<std::int64_t> addBatch(const std::string& writeId, const std::string& uid,
                                const Json& writes);
  void removeBatch(std::int64_t id);

  std::optional<Json> account() const;
  void putAccount(const std::optional<Json>& account);

  // Forgets the documents and query results; the queued writes and the account stay.
  Status clear();

 private:
  OfflineCache() = default;
  bool exec(const char* sql);

  sqlite3* db_ = nullptr;
  PersistenceStatus status_;
};

}  // namespace troka
