// The SQLite engine: one database file in WAL mode. Writes go through one connection under a
// mutex (SQLite has a single writer anyway); reads use a small pool of read connections, which WAL
// lets run beside the writer.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "base/log.h"
#include "cloud/commit_queue.h"
#include "cloud/engine.h"
#include "wire/document_path.h"

namespace troka::cloud {
namespace {

// documents is keyed by path alone. coll holds the parent collection path and coll_id its last
// segment; both are filled on every insert. The DROP INDEX statements remove those indexes from a
// database that has them; reads use key ranges on path or the coll_id column instead. In changes,
// seq is an INTEGER PRIMARY KEY and so the table's rowid.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS documents (
  path TEXT PRIMARY KEY,
  coll TEXT NOT NULL,
  coll_id TEXT NOT NULL,
  data TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL
) WITHOUT ROWID;
DROP INDEX IF EXISTS documents_coll;
DROP INDEX IF EXISTS documents_coll_id;
CREATE TABLE IF NOT EXISTS changes (
  seq INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  commit_time INTEGER NOT NULL
);
)sql";

// Commit times are in microseconds.
std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One connection with its prepared statements. Not thread-safe: owners lock around it.
class Connection {
 public:
  ~Connection() {
    // Cached statements are finalized before the close, since SQLite refuses to close a connection
    // that still has unfinalized statements.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close(db_);
  }

  Status open(const std::string& file, bool writer, bool synchronous = true) {
    const int flags = writer ? (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : SQLITE_OPEN_READONLY;
    // NOMUTEX drops SQLite's own per-connection locking. Each connection is used by one thread at
    // a time under its owner's lock.
    if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      return makeError(ErrorCode::kUnavailable, "cannot open " + file + ": " + sqlite3_errmsg(db_));
    }
    // A statement meeting a locked database retries for up to 10 s before failing with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 10000);
    // FULL in WAL mode: a commit is on disk when it returns. NORMAL: it survives the process
    // being killed; only a power loss may lose the last commits. The benchmark measures raw
    // SQLite in both modes beside the service.
    auto status = exec(!writer       ? "PRAGMA query_only=1;"
                       : synchronous ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                                     : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    if (!status) return status;
    return Status::Ok();
  }

  Status exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "unknown error";
      sqlite3_free(message);
      return makeError(ErrorCode::kInternal, std::string("sqlite: ") + text);
    }
    return Status::Ok();
  }

  // A reset statement for `sql`, prepared once per connection.
  sqlite3_stmt* statement(const char* sql) {
    // Statements are cached by the address of their SQL text, not its content. Each caller
    // therefore passes one of the constant strings below to reuse its statement.
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
      // Reset and cleared here so a statement left mid-row or with old bindings by its last user
      // starts fresh.
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    // PERSISTENT tells SQLite the statement is long-lived, since it stays in the cache until the
    // connection closes.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      log::error("cloud", std::string("[sqlite] prepare failed: ") + sqlite3_errmsg(db_));
      return nullptr;
    }
    statements_[sql] = stmt;
    return stmt;
  }

  sqlite3* handle() const { return db_; }

  Error lastError() const {
    return makeError(ErrorCode::kInternal, std::string("sqlite: ") + sqlite3_errmsg(db_));
  }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the step.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* stmt, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  // A NULL column gives an empty string. The length comes from column_bytes, so embedded NUL bytes
  // are kept.
  return text ? std::string(text, sqlite3_column_bytes(stmt, index)) : std::string();
}

Document readRow(sqlite3_stmt* stmt) {
  Document doc;
  doc.path = columnText(stmt, 0);
  // Parsed without exceptions. Unreadable data becomes an empty object rather than an error, so
  // one bad row cannot fail a whole listing.
  doc.fields = Json::parse(columnText(stmt, 1), nullptr, false);
  if (doc.fields.is_discarded()) doc.fields = Json::object();
  doc.createTime = sqlite3_column_int64(stmt, 2);
  doc.updateTime = sqlite3_column_int64(stmt, 3);
  return doc;
}

constexpr char kGet[] =
    "SELECT path, data, create_time, update_time FROM documents WHERE path = ?1";
// A collection's documents are a range of the primary key: every path that starts with
// "{collection}/" sorts between "{collection}/" and "{collection}0" ('0' follows '/'), and the
// coll column keeps out the documents of deeper sub-collections. No secondary index to maintain
// on every write.
constexpr char kList[] =
    "SELECT path, data, create_time, update_time FROM documents "
    "WHERE path > ?1 || '/' AND path < ?1 || '0' AND coll = ?1";
// Matches by coll_id: every collection with that id anywhere in the tree, at any depth.
constexpr char kListGroup[] =
    "SELECT path, data, create_time, update_time FROM documents WHERE coll_id = ?1";
// '0' follows '/' in byte order: the range is every path starting with "{path}/".
constexpr char kListDescendants[] =
    "SELECT path, data, create_time, update_time FROM documents "
    "WHERE path > ?1 || '/' AND path < ?1 || '0' ORDER BY path";
// On conflict only data and the two times change. coll and coll_id stay as first inserted, which
// holds because they derive from the path, the key itself.
constexpr char kUpsert[] =
    "INSERT INTO documents (path, coll, coll_id, data, create_time, update_time) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(path) DO UPDATE SET data = excluded.data, "
    "create_time = excluded.create_time, update_time = excluded.update_time";
constexpr char kDelete[] = "DELETE FROM documents WHERE path = ?1";
constexpr char kLogChange[] = "INSERT INTO changes (path, commit_time) VALUES (?1, ?2)";
constexpr char kChangesAfter[] =
    "SELECT seq, path, commit_time FROM changes WHERE seq > ?1 ORDER BY seq LIMIT ?2";
// COALESCE gives 0 on an empty log, the same value as "no change yet".
constexpr char kLastSeq[] = "SELECT COALESCE(MAX(seq), 0) FROM changes";
constexpr char kFirstSeq[] = "SELECT COALESCE(MIN(seq), 0) FROM changes";
constexpr char kLastTime[] = "SELECT COALESCE(MAX(update_time), 0) FROM documents";
constexpr char kPrune[] = "DELETE FROM changes WHERE seq <= ?1";
// IMMEDIATE takes the write lock at BEGIN, so a busy database is met here rather than at the first
// write inside the batch.
constexpr char kBegin[] = "BEGIN IMMEDIATE";
constexpr char kCommit[] = "COMMIT";
// One fixed savepoint name, opened and released again for each commit of a batch.
constexpr char kSavepoint[] = "SAVEPOINT one_commit";
constexpr char kRollbackToSavepoint[] = "ROLLBACK TO one_commit";
constexpr char kRelease[] = "RELEASE one_commit";

class SqliteEngine : public Engine {
 public:
  Status open(const std::string& dataDir, bool synchronous) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
      return makeError(ErrorCode::kUnavailable, "cannot create " + dataDir + ": " + ec.message());
    file_ = (std::filesystem::path(dataDir) / "cloud.sqlite").string();
    if (auto s = writer_.open(file_, true, synchronous); !s) return s;
    // The writer creates the schema before the readers open, since read-only connections cannot
    // create tables.
    if (auto s = writer_.exec(kSchema); !s) return s;
    // Seeded from the newest stored update time, so commit times keep rising across restarts.
    auto last = scalar(writer_, kLastTime);
    if (!last) return last.error();
    lastCommitTime_ = *last;
    for (auto& reader : readers_) {
      reader.connection = std::make_unique<Connection>();
      if (auto s = reader.connection->open(file_, false); !s) return s;
    }
    return Status::Ok();
  }

  Result<std::optional<Document>> get(const std::string& path) override {
    return withReader(
        [&](Connection& c) -> Result<std::optional<Document>> { return getOn(c, path); });
  }

  Result<std::vector<Document>> listCollection(const std::string& collectionPath) override {
    return withReader([&](Connection& c) { return listOn(c, kList, collectionPath); });
  }

  Result<std::vector<Document>> listCollectionGroup(const std::string& collectionId) override {
    return withReader([&](Connection& c) { return listOn(c, kListGroup, collectionId); });
  }

  Result<std::vector<Document>> listDescendants(const std::string& documentPath) override {
    return withReader([&](Connection& c) { return listOn(c, kListDescendants, documentPath); });
  }

  // Commits arriving together share one transaction (see CommitQueue), each inside its own
  // savepoint, so one refused commit leaves the others intact.
  Result<CommitOutcome> commit(const std::vector<std::string>& paths,
                               const DecideWrites& decide) override {
    return queue_.commit(
        paths, decide, [this](CommitQueue::Batch& batch) { return runBatch(batch); }, [this] { notify(); });
  }

  Result<std::vector<Change>> changesAfter(std::int64_t after, int limit) override {
    return withReader([&](Connection& c) -> Result<std::vector<Change>> {
      sqlite3_stmt* stmt = c.statement(kChangesAfter);
      if (!stmt) return c.lastError();
      sqlite3_bind_int64(stmt, 1, after);
      sqlite3_bind_int(stmt, 2, limit);
      std::vector<Change> out;
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        out.push_back(
            {sqlite3_column_int64(stmt, 0), columnText(stmt, 1), sqlite3_column_int64(stmt, 2)});
      }
      if (rc != SQLITE_DONE) return c.lastError();
      return out;
    });
  }

  Result<std::int64_t> lastSequence() override {
    return withReader([&](Connection& c) { return scalar(c, kLastSeq); });
  }

  Result<std::int64_t> firstRetainedSequence() override {
    return withReader([&](Connection& c) { return scalar(c, kFirstSeq); });
  }

  void onChanges(std::function<void()> callback) override {
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(callback);
  }

  void close() override {
    std::lock_guard lock(callbackMutex_);
    callback_ = nullptr;
  }

 private:
  struct Reader {
    std::mutex mutex;
    std::unique_ptr<Connection> connection;
  };

  template <typename Fn>
  auto withReader(Fn&& fn) -> decltype(fn(std::declval<Connection&>())) {
    // The atomic counter spreads calls across readers round-robin. Example: with 4 readers and a
    // counter of 6, start is 2 and readers 2, 3, 0, 1 are tried without blocking. If all are busy,
    // the call waits on reader 2.
    const std::size_t start = nextReader_.fetch_add(1) % readers_.size();
    for (std::size_t i = 0; i < readers_.size(); ++i) {
      Reader& reader = readers_[(start + i) % readers_.size()];
      std::unique_lock lock(reader.mutex, std::try_to_lock);
      if (lock.owns_lock()) return fn(*reader.connection);
    }
    Reader& reader = readers_[start];
    std::lock_guard lock(reader.mutex);
    return fn(*reader.connection);
  }

  static Result<std::int64_t> scalar(Connection& c, const char* sql) {
    sqlite3_stmt* stmt = c.statement(sql);
    if (!stmt) return c.lastError();
    // Aggregate queries always return one row, so anything else is an error.
    if (sqlite3_step(stmt) != SQLITE_ROW) return c.lastError();
    const std::int64_t value = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    return value;
  }

  static Result<std::optional<Document>> getOn(Connection& c, const std::string& path) {
    sqlite3_stmt* stmt = c.statement(kGet);
    if (!stmt) return c.lastError();
    bindText(stmt, 1, path);
    const int rc = sqlite3_step(stmt);
    // No row means no document: an empty optional, not an error.
    if (rc == SQLITE_DONE) return std::optional<Document>();
    if (rc != SQLITE_ROW) return c.lastError();
    Document doc = readRow(stmt);
    // Resetting ends the statement, so the connection holds no open read snapshot after a found
    // row.
    sqlite3_reset(stmt);
    return std::optional<Document>(std::move(doc));
  }

  static Result<std::vector<Document>> listOn(Connection& c, const char* sql,
                                              const std::string& key) {
    sqlite3_stmt* stmt = c.statement(sql);
    if (!stmt) return c.lastError();
    bindText(stmt, 1, key);
    std::vector<Document> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(readRow(stmt));
    if (rc != SQLITE_DONE) return c.lastError();
    return out;
  }

  // Applies `batch` in one transaction; returns whether any change was logged.
  bool runBatch(CommitQueue::Batch& batch) {
    // Serializes batches on the single writer connection.
    std::lock_guard lock(writeMutex_);
    // Restored if the transaction is rolled back, so a rolled-back commit's time is not kept as
    // the last one.
    const std::int64_t timeBefore = lastCommitTime_;
    if (auto s = step(kBegin); !s) {
      for (auto& pending : batch) pending->outcome = s.error();
      return false;
    }
    bool logged = false;
    const bool alone = batch.size() == 1;  // a lone commit needs no savepoint: it rolls back whole
    for (auto& pending : batch) {
      // Savepoint errors are ignored; a failing commit is still caught by its own outcome.
      if (!alone) (void)step(kSavepoint);
      pending->outcome = applyInTransaction(pending->paths, pending->decide);
      if (pending->outcome) {
        // Advancing here gives the next commit in the batch a later time.
        lastCommitTime_ = pending->outcome->commitTime;
        logged = logged || pending->outcome->lastSequence > 0;
      } else if (!alone) {
        (void)step(kRollbackToSavepoint);
      }
      if (!alone) (void)step(kRelease);
    }
    // A lone failed commit has no savepoint, so the whole transaction is rolled back.
    if (alone && !batch.front()->outcome) {
      (void)writer_.exec("ROLLBACK");
      lastCommitTime_ = timeBefore;
      return false;
    }
    // If COMMIT fails, every commit that had succeeded is given that error, since none of them
    // reached the file.
    if (auto s = step(kCommit); !s) {
      (void)writer_.exec("ROLLBACK");
      lastCommitTime_ = timeBefore;
      for (auto& pending : batch) {
        if (pending->outcome) pending->outcome = s.error();
      }
      return false;
    }
    // Trim the change log each time its newest sequence enters a new thousand.
    for (auto& pending : batch) {
      if (!pending->outcome || pending->outcome->lastSequence == 0) continue;
      // Example: sequence 2999 is block 2 and sequence 3000 is block 3, so 3000 triggers a prune.
      // With lastPruneBlock_ starting at 0, sequences below 1000 never prune.
      const std::int64_t block = pending->outcome->lastSequence / 1000;
      if (block != lastPruneBlock_) {
        lastPruneBlock_ = block;
        prune(pending->outcome->lastSequence);
      }
    }
    return logged;
  }

  // Runs a fixed statement without results through the statement cache.
  Status step(const char* sql) {
    // Only for the writer connection.
    sqlite3_stmt* stmt = writer_.statement(sql);
    if (!stmt) return writer_.lastError();
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return writer_.lastError();
    return Status::Ok();
  }

  Result<CommitOutcome> applyInTransaction(const std::vector<std::string>& paths,
                                           const DecideWrites& decide) {
    CurrentDocuments current;
    for (const std::string& path : paths) {
      // Reads through the writer, so it sees the writes of earlier commits in the same open
      // transaction.
      auto doc = getOn(writer_, path);
      if (!doc) return doc.error();
      current[path] = std::move(*doc);
    }
    CommitOutcome outcome;
    // Strictly increasing even if the clock steps back. With a last time of 1000 and a clock
    // reading 900, the commit time is 1001.
    outcome.commitTime = std::max(nowMicros(), lastCommitTime_ + 1);
    auto writes = decideSafely(decide, current, outcome.commitTime);
    if (!writes) return writes.error();
    for (const Mutation& m : *writes) {
      sqlite3_stmt* stmt;
      if (m.fields) {
        stmt = writer_.statement(kUpsert);
        if (!stmt) return writer_.lastError();
        const std::string coll = parentCollection(m.path);
        bindText(stmt, 1, m.path);
        bindText(stmt, 2, coll);
        bindText(stmt, 3, lastSegment(coll));
        // A pre-serialized body is used when the mutation carries one; otherwise the fields are
        // dumped.
        bindText(stmt, 4, m.serialized.empty() ? m.fields->dump() : m.serialized);
        // A createTime of 0 marks a new document, which gets the commit time as its creation time.
        sqlite3_bind_int64(stmt, 5, m.createTime ? m.createTime : outcome.commitTime);
        sqlite3_bind_int64(stmt, 6, outcome.commitTime);
      } else {
        stmt = writer_.statement(kDelete);
        if (!stmt) return writer_.lastError();
        bindText(stmt, 1, m.path);
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) return writer_.lastError();
      // Paths accepted by isInternalPath are written but never logged, so readers of the change
      // log never see them.
      if (isInternalPath(m.path)) continue;
      stmt = writer_.statement(kLogChange);
      if (!stmt) return writer_.lastError();
      bindText(stmt, 1, m.path);
      sqlite3_bind_int64(stmt, 2, outcome.commitTime);
      if (sqlite3_step(stmt) != SQLITE_DONE) return writer_.lastError();
    }
    bool logged = false;
    // lastSequence is 0 when no mutation of this commit was logged.
    for (const Mutation& m : *writes) logged = logged || !isInternalPath(m.path);
    // The change log's seq is its rowid: the last insert on this connection is this commit's.
    outcome.lastSequence = logged ? sqlite3_last_insert_rowid(writer_.handle()) : 0;
    return outcome;
  }

  void prune(std::int64_t lastSequence) {
    sqlite3_stmt* stmt = writer_.statement(kPrune);
    if (!stmt) return;
    // Keeps the newest kChangeLogRetention sequences and deletes everything older.
    sqlite3_bind_int64(stmt, 1, lastSequence - kChangeLogRetention);
    // The result is ignored; a failed prune only leaves older entries in place.
    sqlite3_step(stmt);
  }

  void notify() {
    // The callback is copied under the lock and called outside it. That way it may call onChanges
    // or close without deadlocking on callbackMutex_.
    std::function<void()> callback;
    {
      std::lock_guard lock(callbackMutex_);
      callback = callback_;
    }
    if (callback) callback();
  }

  std::string file_;
  std::mutex writeMutex_;
  Connection writer_;
  std::int64_t lastCommitTime_ = 0;
  std::array<Reader, 4> readers_;
  std::atomic<std::size_t> nextReader_{0};
  std::mutex callbackMutex_;
  std::function<void()> callback_;
  CommitQueue queue_;
  std::int64_t lastPruneBlock_ = 0;
};

}  // namespace

Result<std::unique_ptr<Engine>> openSqliteEngine(const std::string& dataDir,
                                                 bool synchronousCommits) {
  auto engine = std::make_unique<SqliteEngine>();
  // On failure the engine is destroyed here, and its connections close with it.
  if (auto s = engine->open(dataDir, synchronousCommits); !s) return s.error();
  log::info("cloud", "[sqlite] documents in " + dataDir);
  return std::unique_ptr<Engine>(std::move(engine));
}

}  // namespace troka::cloud
