/*
 * Keeps the cloud client's offline state in SQLite: cached documents, where a row with NULL fields
 * marks a document known to be missing, stored query results as lists of paths, queued write
 * batches in insertion order, and one account row. open tries the given file with WAL and full
 * sync. On any failure, or with no file given, it falls back to an in-memory database and records
 * why in status_. Every method prepares a Statement, binds values, then steps once or loops over
 * rows. JSON is stored as dumped text and parsed without exceptions, so bad rows are skipped or
 * read as empty objects.
 */
#include "core/cloud/offline_cache.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/log.h"

namespace troka {
namespace {

// Finalizes its statement when destroyed. A failed prepare leaves stmt_ null, so step returns
// SQLITE_ERROR and callers treat the call as finding nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as parentOf(...) or dump()
    // may be bound.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
  }
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  bool isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
  std::string text(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // Uses the byte count, so embedded NULs are kept; a NULL column gives an empty string.
    return p ? std::string(p, sqlite3_column_bytes(stmt_, i)) : std::string();
  }
  std::int64_t integer(int i) const { return sqlite3_column_int64(stmt_, i); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// NULL fields in docs means known missing; docs_parent serves collection lookups; AUTOINCREMENT
// never reuses batch ids, so ordering by id gives commit order; CHECK (k = 1) allows at most one
// account row.
constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS docs(
    path TEXT PRIMARY KEY, parent TEXT NOT NULL, fields TEXT,
    create_time INTEGER NOT NULL DEFAULT 0, update_time INTEGER NOT NULL DEFAULT 0);
  CREATE INDEX IF NOT EXISTS docs_parent ON docs(parent);
  CREATE TABLE IF NOT EXISTS query_results(key TEXT PRIMARY KEY, paths TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS batches(
    id INTEGER PRIMARY KEY AUTOINCREMENT, write_id TEXT NOT NULL, uid TEXT NOT NULL,
    writes TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS account(k INTEGER PRIMARY KEY CHECK (k = 1), v TEXT NOT NULL);
)";

// "a/b/c" gives "a/b"; a path with no slash gives "".
std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<OfflineCache> OfflineCache::open(const std::string& file) {
  std::unique_ptr<OfflineCache> cache(new OfflineCache);
  // Closes any earlier handle, so the memory fallback reuses the same object; returns "" on
  // success, otherwise the error message.
  auto openAt = [&](const std::string& where) -> std::string {
    if (cache->db_) sqlite3_close(cache->db_);
    cache->db_ = nullptr;
    if (sqlite3_open_v2(where.c_str(), &cache->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // sqlite3_open_v2 can set a handle even when it fails, so the message comes from it when it
      // is there.
      return cache->db_ ? sqlite3_errmsg(cache->db_) : "ouverture impossible";
    }
    // A locked file is retried for up to 2000 ms before SQLITE_BUSY ends the open.
    sqlite3_busy_timeout(cache->db_, 2000);
    // One cache per page core: keep its page cache small (512 KiB), the file does the rest.
    cache->exec("PRAGMA cache_size=-512");
    // An in-memory database needs neither file permissions nor a journal mode.
    if (where != ":memory:") {
      chmod(where.c_str(), 0600);  // it holds the account's refresh token
      // FULL sync with WAL makes a completed insert durable before step returns, so queued batches
      // survive a killed process.
      if (!cache->exec("PRAGMA journal_mode=WAL") || !cache->exec("PRAGMA synchronous=FULL"))
        return sqlite3_errmsg(cache->db_);
    }
    if (!cache->exec(kSchema)) return sqlite3_errmsg(cache->db_);
    return "";
  };
  if (!file.empty()) {
    std::error_code ec;
    // Errors here are ignored; the open that follows reports the failure.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    const std::string failure = openAt(file);
    if (failure.empty()) {
      cache->status_ = {true, ""};
      return cache;
    }
    // The prefixed reason is logged, and control falls through to the memory fallback.
    cache->status_ = {false, "cache local indisponible : " + failure};
    log::warn("cloud", cache->status_.reason);
  } else {
    cache->status_ = {false, "cache local désactivé"};
  }
  const std::string failure = openAt(":memory:");
  // Even this failure only logs: a cache object is returned in every case.
  if (!failure.empty()) log::error("cloud", "cache en mémoire impossible : " + failure);
  return cache;
}

OfflineCache::~OfflineCache() { sqlite3_close(db_); }

bool OfflineCache::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    log::warn("cloud", std::string("cache : ") + (message ? message : "erreur"));
    sqlite3_free(message);
    return false;
  }
  return true;
}

// No row gives nullopt, never seen; a row with NULL fields gives an entry that does not exist,
// known missing; bad JSON reads as an empty object.
std::optional<OfflineCache::Entry> OfflineCache::doc(const std::string& path) const {
  Statement st(db_, "SELECT fields, create_time, update_time FROM docs WHERE path = ?1");
  st.bind(1, path);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  Entry entry;
  entry.doc.path = path;
  if (st.isNull(0)) return entry;
  entry.exists = true;
  entry.doc.fields = Json::parse(st.text(0), nullptr, false);
  if (!entry.doc.fields.is_object()) entry.doc.fields = Json::object();
  entry.doc.createTime = st.integer(1);
  entry.doc.updateTime = st.integer(2);
  return entry;
}

// Matches the parent exactly, so documents of subcollections are excluded, and markers of missing
// documents are skipped; no ORDER BY, so order is not fixed.
std::vector<cloud::Document> OfflineCache::collection(const std::string& collectionPath) const {
  std::vector<cloud::Document> out;
  Statement st(db_,
               "SELECT path, fields, create_time, update_time FROM docs "
               "WHERE parent = ?1 AND fields IS NOT NULL");
  st.bind(1, collectionPath);
  while (st.step() == SQLITE_ROW) {
    cloud::Document doc{st.text(0), Json::parse(st.text(1), nullptr, false), st.integer(2),
                        st.integer(3)};
    if (!doc.fields.is_object()) doc.fields = Json::object();
    out.push_back(std::move(doc));
  }
  return out;
}

// Upserts by path; parent is derived from the path so collection can find the row.
void OfflineCache::putDoc(const cloud::Document& doc) {
  Statement st(db_,
               "INSERT INTO docs(path, parent, fields, create_time, update_time) "
               "VALUES(?1, ?2, ?3, ?4, ?5) ON CONFLICT(path) DO UPDATE SET "
               "fields = excluded.fields, create_time = excluded.create_time, "
               "update_time = excluded.update_time");
  st.bind(1, doc.path).bind(2, parentOf(doc.path)).bind(3, doc.fields.dump());
  st.bind(4, doc.createTime).bind(5, doc.updateTime);
  if (st.step() != SQLITE_DONE) log::warn("cloud", std::string("cache : ") + sqlite3_errmsg(db_));
}

// Keeps the row but marks it missing and resets both times to 0.
void OfflineCache::putMissing(const std::string& path) {
  Statement st(db_,
               "INSERT INTO docs(path, parent, fields) VALUES(?1, ?2, NULL) "
               "ON CONFLICT(path) DO UPDATE SET fields = NULL, create_time = 0, update_time = 0");
  st.bind(1, path).bind(2, parentOf(path));
  if (st.step() != SQLITE_DONE) log::warn("cloud", std::string("cache : ") + sqlite3_errmsg(db_));
}

// nullopt when the key was never stored or its text is not an array; non-string entries are
// dropped.
std::optional<std::vector<std::string>> OfflineCache::queryResult(const std::string& key) const {
  Statement st(db_, "SELECT paths FROM query_results WHERE key = ?1");
  st.bind(1, key);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  Json paths = Json::parse(st.text(0), nullptr, false);
  if (!paths.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& p : paths)
    if (p.is_string()) out.push_back(p.get<std::string>());
  return out;
}

// Replaces the whole path list stored for the key.
void OfflineCache::putQueryResult(const std::string& key, const std::vector<std::string>& paths) {
  Statement st(db_,
               "INSERT INTO query_results(key, paths) VALUES(?1, ?2) "
               "ON CONFLICT(key) DO UPDATE SET paths = excluded.paths");
  st.bind(1, key).bind(2, Json(paths).dump());
  st.step();
}

// Returns batches oldest first; a row whose writes are not an array is skipped here but stays in
// the table.
std::vector<OfflineCache::Batch> OfflineCache::batches() const {
  std::vector<Batch> out;
  Statement st(db_, "SELECT id, write_id, uid, writes FROM batches ORDER BY id");
  while (st.step() == SQLITE_ROW) {
    Json writes = Json::parse(st.text(3), nullptr, false);
    if (!writes.is_array()) continue;
    out.push_back({st.integer(0), st.text(1), st.text(2), std::move(writes)});
  }
  return out;
}

// Returns the new row id, the value removeBatch takes; a full disk maps to kResourceExhausted.
Result<std::int64_t> OfflineCache::addBatch(const std::string& writeId, const std::string& uid,
                                            const Json& writes) {
  Statement st(db_, "INSERT INTO batches(write_id, uid, writes) VALUES(?1, ?2, ?3)");
  st.bind(1, writeId).bind(2, uid).bind(3, writes.dump());
  const int rc = st.step();
  if (rc != SQLITE_DONE) {
    return makeError(rc == SQLITE_FULL ? ErrorCode::kResourceExhausted : ErrorCode::kInternal,
                     sqlite3_errmsg(db_));
  }
  return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_));
}

// Deleting an unknown id changes nothing.
void OfflineCache::removeBatch(std::int64_t id) {
  Statement st(db_, "DELETE FROM batches WHERE id = ?1");
  st.bind(1, id);
  st.step();
}

std::optional<Json> OfflineCache::account() const {
  Statement st(db_, "SELECT v FROM account WHERE k = 1");
  if (st.step() != SQLITE_ROW) return std::nullopt;
  Json v = Json::parse(st.text(0), nullptr, false);
  if (!v.is_object()) return std::nullopt;
  return v;
}

// nullopt deletes the row; otherwise the single row k = 1 is inserted or replaced.
void OfflineCache::putAccount(const std::optional<Json>& account) {
  if (!account) {
    exec("DELETE FROM account");
    return;
  }
  Statement st(db_,
               "INSERT INTO account(k, v) VALUES(1, ?1) ON CONFLICT(k) DO UPDATE SET v = excluded.v");
  st.bind(1, account->dump());
  st.step();
}

// Empties documents and query results but keeps queued batches and the account, so pending writes
// and the sign-in survive.
Status OfflineCache::clear() {
  if (!exec("DELETE FROM docs; DELETE FROM query_results;"))
    return makeError(ErrorCode::kInternal, sqlite3_errmsg(db_));
  return Status::Ok();
}

}  // namespace troka
