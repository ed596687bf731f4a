/*
 * Implements `LocalStore` over one SQLite table `kv(ns, k, v)`, where each store sees only the
 * rows of its own namespace. Every operation locks the database's mutex, runs its statements
 * through `Statement` and keeps `used_`, the cached byte total per namespace, in step with the
 * rows. A write that would push the total past the store's quota is refused before anything is
 * written. `store()` relies on `shared_from_this`, so it needs a database made by `open`, which
 * always returns one inside a `shared_ptr`.
 */
#include "core/sqlite_local_store.h"

#include <sqlite3.h>

#include "base/log.h"

namespace troka {
namespace {

// A prepared statement finalised on scope exit.
class Statement {
 public:
  // When preparing fails, `stmt_` stays null and `step` answers `SQLITE_ERROR`. `sqlite3_finalize`
  // on null does nothing.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(int index, std::string_view text) {
    // `SQLITE_TRANSIENT` makes SQLite copy the text, so the viewed string need not outlive the
    // call.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string column(int i) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // Copies exactly `column_bytes` bytes; a NULL column gives an empty string.
    return p ? std::string(p, sqlite3_column_bytes(stmt_, i)) : std::string();
  }
  sqlite3_int64 integer(int i) const { return sqlite3_column_int64(stmt_, i); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

class SqliteLocalStore : public LocalStore {
 public:
  SqliteLocalStore(std::shared_ptr<SqliteLocalDatabase> db, std::string ns, std::size_t quota)
      : db_(std::move(db)), ns_(std::move(ns)), quota_(quota) {}

  std::optional<std::string> get(std::string_view key) const override {
    std::lock_guard lock(db_->mutex_);
    Statement st(db_->db_, "SELECT v FROM kv WHERE ns = ?1 AND k = ?2");
    st.bind(1, ns_).bind(2, key);
    // A key with no row gives `nullopt`, not an empty string.
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return st.column(0);
  }

  bool set(std::string_view key, std::string_view value) override {
    std::lock_guard lock(db_->mutex_);
    // `used` is the namespace's current total; `old` is the key's bytes plus its stored value's
    // bytes, or 0 when the key is absent.
    std::size_t used = db_->usedLocked(ns_);
    std::size_t old = 0;
    {
      // Casting to BLOB makes `length` count bytes; on TEXT it would count characters.
      Statement st(db_->db_, "SELECT length(CAST(v AS BLOB)) FROM kv WHERE ns = ?1 AND k = ?2");
      st.bind(1, ns_).bind(2, key);
      if (st.step() == SQLITE_ROW) old = key.size() + static_cast<std::size_t>(st.integer(0));
    }
    // With quota 20 and "k" holding 10 bytes (used 11), storing 19 bytes under "k" gives 11 - 11 +
    // 1 + 19 = 20, which is accepted; 20 bytes gives 21, which is refused and leaves the old value
    // in place.
    const std::size_t next = used - old + key.size() + value.size();
    if (next > quota_) return false;
    Statement st(db_->db_,
                 "INSERT INTO kv(ns, k, v) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(ns, k) DO UPDATE SET v = excluded.v");
    st.bind(1, ns_).bind(2, key).bind(3, value);
    if (st.step() != SQLITE_DONE) {
      log::error("store", std::string("écriture impossible : ") + sqlite3_errmsg(db_->db_));
      return false;
    }
    // The cached total changes only after the write succeeded.
    db_->used_[ns_] = next;
    return true;
  }

  // A missing key returns without any change. The cached total drops only when the delete
  // succeeds.
  void remove(std::string_view key) override {
    std::lock_guard lock(db_->mutex_);
    std::size_t used = db_->usedLocked(ns_);
    Statement sel(db_->db_, "SELECT length(CAST(v AS BLOB)) FROM kv WHERE ns = ?1 AND k = ?2");
    sel.bind(1, ns_).bind(2, key);
    if (sel.step() != SQLITE_ROW) return;
    const std::size_t old = key.size() + static_cast<std::size_t>(sel.integer(0));
    Statement st(db_->db_, "DELETE FROM kv WHERE ns = ?1 AND k = ?2");
    st.bind(1, ns_).bind(2, key);
    if (st.step() == SQLITE_DONE) db_->used_[ns_] = used - old;
  }

  std::vector<std::string> keys() const override {
    std::lock_guard lock(db_->mutex_);
    std::vector<std::string> out;
    // Keys come back sorted by key.
    Statement st(db_->db_, "SELECT k FROM kv WHERE ns = ?1 ORDER BY k");
    st.bind(1, ns_);
    while (st.step() == SQLITE_ROW) out.push_back(st.column(0));
    return out;
  }

 private:
  std::shared_ptr<SqliteLocalDatabase> db_;
  std::string ns_;
  std::size_t quota_;
};

Result<std::shared_ptr<SqliteLocalDatabase>> SqliteLocalDatabase::open(const std::string& path) {
  sqlite3* db = nullptr;
  // On failure SQLite may still hand back a handle, which must be closed; closing null does
  // nothing.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "mémoire insuffisante";
    sqlite3_close(db);
    return makeError(ErrorCode::kUnavailable, "stockage local inaccessible (" + path + ") : " + why);
  }
  // Waits up to 5000 ms on a locked database before a statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  char* err = nullptr;
  // WAL with `synchronous=NORMAL`; the table is keyed by `(ns, k)` without a rowid, so each key
  // exists at most once per namespace.
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS kv(ns TEXT NOT NULL, k TEXT NOT NULL, v TEXT NOT NULL,"
      " PRIMARY KEY(ns, k)) WITHOUT ROWID;";
  if (sqlite3_exec(db, schema, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : "?";
    sqlite3_free(err);
    sqlite3_close(db);
    return makeError(ErrorCode::kUnavailable, "stockage local illisible (" + path + ") : " + why);
  }
  // The private constructor is reached only here, always inside a `shared_ptr`.
  return std::shared_ptr<SqliteLocalDatabase>(new SqliteLocalDatabase(db));
}

SqliteLocalDatabase::~SqliteLocalDatabase() { sqlite3_close(db_); }

std::unique_ptr<LocalStore> SqliteLocalDatabase::store(std::string ns, std::size_t quotaBytes) {
  // Each store holds the database through a `shared_ptr`, so the connection lives as long as any
  // store.
  return std::make_unique<SqliteLocalStore>(shared_from_this(), std::move(ns), quotaBytes);
}

// The caller must hold the mutex. The first call for a namespace sums the byte lengths of its keys
// and values, and later calls return the cached number, which stays right only while every change
// goes through these stores.
std::size_t SqliteLocalDatabase::usedLocked(const std::string& ns) {
  auto it = used_.find(ns);
  if (it != used_.end()) return it->second;
  Statement st(db_,
               "SELECT COALESCE(SUM(length(CAST(k AS BLOB)) + length(CAST(v AS BLOB))), 0) "
               "FROM kv WHERE ns = ?1");
  st.bind(1, ns);
  std::size_t used = st.step() == SQLITE_ROW ? static_cast<std::size_t>(st.integer(0)) : 0;
  used_[ns] = used;
  return used;
}

}  // namespace troka
