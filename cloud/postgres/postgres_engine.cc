// The PostgreSQL engine, on plain libpq. Several `troka cloud` instances may share one database:
//   - every commit first locks the single row of troka_clock, so commits are serialised across
//     instances and their sequence numbers are handed out in commit order (a listener that has
//     seen sequence N has seen everything before N: there are no late-committing gaps);
//   - a commit that logged changes sends NOTIFY troka_changes; each instance LISTENs on a
//     dedicated connection and wakes its listen hub. The hub also polls every second, which
//     covers databases without notifications.
// Every statement is parameterised. Connections come from a pool that grows on demand (a commit
// may read member documents on a second connection while it holds its own).

#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log.h"
#include "cloud/commit_queue.h"
#include "cloud/engine.h"
#include "wire/document_path.h"

namespace troka::cloud {
namespace {

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS troka_documents (
  path TEXT PRIMARY KEY,
  coll TEXT NOT NULL,
  coll_id TEXT NOT NULL,
  data TEXT NOT NULL,
  create_time BIGINT NOT NULL,
  update_time BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS troka_documents_coll ON troka_documents (coll);
CREATE INDEX IF NOT EXISTS troka_documents_coll_id ON troka_documents (coll_id);
CREATE TABLE IF NOT EXISTS troka_changes (
  seq BIGINT PRIMARY KEY,
  path TEXT NOT NULL,
  commit_time BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS troka_clock (
  id INT PRIMARY KEY,
  seq BIGINT NOT NULL,
  commit_time BIGINT NOT NULL
);
INSERT INTO troka_clock (id, seq, commit_time) VALUES (1, 0, 0) ON CONFLICT (id) DO NOTHING;
)sql";

constexpr int kMaxIdleConnections = 8;
constexpr int kMaxAttempts = 5;

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Owns one PGresult.
class PgResult {
 public:
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { PQclear(r_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PGresult* get() const { return r_; }
  bool ok() const {
    const auto s = PQresultStatus(r_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int rows() const { return PQntuples(r_); }
  std::string text(int row, int column) const {
    return std::string(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
  }
  std::int64_t integer(int row, int column) const {
    return std::stoll(PQgetvalue(r_, row, column));
  }
  std::string sqlState() const {
    const char* state = PQresultErrorField(r_, PG_DIAG_SQLSTATE);
    return state ? state : "";
  }

 private:
  PGresult* r_;
};

Result<std::shared_ptr<PgResult>> run(PGconn* conn, const char* sql,
                                      const std::vector<std::string>& params = {}) {
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p.c_str());
  auto result = std::make_shared<PgResult>(PQexecParams(
      conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  if (!result->ok()) {
    const std::string state = result->sqlState();
    const ErrorCode code = (state == "40001" || state == "40P01") ? ErrorCode::kAborted
                           : PQstatus(conn) != CONNECTION_OK      ? ErrorCode::kUnavailable
                                                                  : ErrorCode::kInternal;
    return makeError(code, std::string("postgres: ") + PQerrorMessage(conn));
  }
  return result;
}

Document readDocument(const PgResult& r, int row) {
  Document doc;
  doc.path = r.text(row, 0);
  doc.fields = Json::parse(r.text(row, 1), nullptr, false);
  if (doc.fields.is_discarded()) doc.fields = Json::object();
  doc.createTime = r.integer(row, 2);
  doc.updateTime = r.integer(row, 3);
  return doc;
}

constexpr char kGet[] =
    "SELECT path, data, create_time, update_time FROM troka_documents WHERE path = $1";
constexpr char kList[] =
    "SELECT path, data, create_time, update_time FROM troka_documents WHERE coll = $1";
constexpr char kListGroup[] =
    "SELECT path, data, create_time, update_time FROM troka_documents WHERE coll_id = $1";
// Compared by prefix rather than by range, so the column's collation does not matter.
constexpr char kListDescendants[] =
    "SELECT path, data, create_time, update_time FROM troka_documents "
    "WHERE left(path, length($1) + 1) = $1 || '/' ORDER BY path COLLATE \"C\"";
constexpr char kUpsert[] =
    "INSERT INTO troka_documents (path, coll, coll_id, data, create_time, update_time) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data, "
    "create_time = EXCLUDED.create_time, update_time = EXCLUDED.update_time";
constexpr char kDelete[] = "DELETE FROM troka_documents WHERE path = $1";
constexpr char kLockClock[] = "SELECT seq, commit_time FROM troka_clock WHERE id = 1 FOR UPDATE";
constexpr char kSetClock[] = "UPDATE troka_clock SET seq = $1, commit_time = $2 WHERE id = 1";
constexpr char kLogChange[] =
    "INSERT INTO troka_changes (seq, path, commit_time) VALUES ($1, $2, $3)";
constexpr char kChangesAfter[] =
    "SELECT seq, path, commit_time FROM troka_changes WHERE seq > $1 ORDER BY seq LIMIT $2";
constexpr char kLastSeq[] = "SELECT seq FROM troka_clock WHERE id = 1";
constexpr char kFirstSeq[] = "SELECT COALESCE(MIN(seq), 0) FROM troka_changes";
constexpr char kPrune[] = "DELETE FROM troka_changes WHERE seq <= $1";

class PostgresEngine : public Engine {
 public:
  PostgresEngine(std::string url, bool synchronous)
      : url_(std::move(url)), synchronous_(synchronous) {}
  ~PostgresEngine() override {
    close();
    for (PGconn* c : idle_) PQfinish(c);
  }

  Status open() {
    auto conn = acquire();
    if (!conn) return conn.error();
    // Two instances starting together may race on CREATE … IF NOT EXISTS: try again once.
    // (A fixed script without parameters: PQexec runs several statements, PQexecParams one.)
    auto createSchema = [&] {
      PgResult r(PQexec(*conn, kSchema));
      return r.ok();
    };
    const bool created = createSchema() || createSchema();
    const std::string message = PQerrorMessage(*conn);
    release(*conn);
    if (!created) return makeError(ErrorCode::kUnavailable, "cannot create the schema: " + message);
    listener_ = std::thread([this] { listenLoop(); });
    return Status::Ok();
  }

  Result<std::optional<Document>> get(const std::string& path) override {
    return withConnection([&](PGconn* c) -> Result<std::optional<Document>> {
      auto r = run(c, kGet, {path});
      if (!r) return r.error();
      if ((*r)->rows() == 0) return std::optional<Document>();
      return std::optional<Document>(readDocument(**r, 0));
    });
  }

  Result<std::vector<Document>> listCollection(const std::string& collectionPath) override {
    return list(kList, collectionPath);
  }

  Result<std::vector<Document>> listCollectionGroup(const std::string& collectionId) override {
    return list(kListGroup, collectionId);
  }

  Result<std::vector<Document>> listDescendants(const std::string& documentPath) override {
    return list(kListDescendants, documentPath);
  }

  // Commits of this instance arriving together share one transaction (see CommitQueue), each
  // inside its own savepoint, so one refused commit leaves the others intact. A commit aborted by
  // the server (a conflict with another instance) is tried again, at most kMaxAttempts times.
  Result<CommitOutcome> commit(const std::vector<std::string>& paths,
                               const DecideWrites& decide) override {
    return queue_.commit(
        paths, decide,
        [this](CommitQueue::Batch& batch) {
          bool logged = false;
          CommitQueue::Batch left = batch;
          for (int attempt = 1; !left.empty(); ++attempt) {
            logged = runBatch(left) || logged;
            // What the server aborted goes again; every other outcome is final.
            CommitQueue::Batch again;
            for (auto& pending : left)
              if (attempt < kMaxAttempts && retryable(pending->outcome)) again.push_back(pending);
            left = std::move(again);
          }
          return logged;
        },
        [this] { notifyLocal(); });
  }

  Result<std::vector<Change>> changesAfter(std::int64_t after, int limit) override {
    return withConnection([&](PGconn* c) -> Result<std::vector<Change>> {
      auto r = run(c, kChangesAfter, {std::to_string(after), std::to_string(limit)});
      if (!r) return r.error();
      std::vector<Change> out;
      for (int i = 0; i < (*r)->rows(); ++i) {
        out.push_back({(*r)->integer(i, 0), (*r)->text(i, 1), (*r)->integer(i, 2)});
      }
      return out;
    });
  }

  Result<std::int64_t> lastSequence() override { return scalar(kLastSeq); }
  Result<std::int64_t> firstRetainedSequence() override { return scalar(kFirstSeq); }

  void onChanges(std::function<void()> callback) override {
    std::lock_guard lock(callbackMutex_);
    callback_ = std::move(callback);
  }

  void close() override {
    {
      std::lock_guard lock(callbackMutex_);
      callback_ = nullptr;
    }
    stopping_ = true;
    if (listener_.joinable()) listener_.join();
  }

 private:
  Result<PGconn*> acquire() {
    {
      std::lock_guard lock(poolMutex_);
      if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
      }
    }
    PGconn* c = PQconnectdb(url_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      std::string message = PQerrorMessage(c);
      PQfinish(c);
      return makeError(ErrorCode::kUnavailable, "cannot connect to PostgreSQL: " + message);
    }
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    // The server's default may be either: say which this service wants, on every connection.
    PGresult* set = PQexec(c, synchronous_ ? "SET synchronous_commit = on"
                                           : "SET synchronous_commit = off");
    const bool ok = PQresultStatus(set) == PGRES_COMMAND_OK;
    PQclear(set);
    if (!ok) {
      std::string message = PQerrorMessage(c);
      PQfinish(c);
      return makeError(ErrorCode::kUnavailable, "cannot set synchronous_commit: " + message);
    }
    return c;
  }

  void release(PGconn* c) {
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) {
      PQfinish(c);
      return;
    }
    std::lock_guard lock(poolMutex_);
    if (idle_.size() >= kMaxIdleConnections) {
      PQfinish(c);
    } else {
      idle_.push_back(c);
    }
  }

  template <typename Fn>
  auto withConnection(Fn&& fn) -> decltype(fn(static_cast<PGconn*>(nullptr))) {
    auto conn = acquire();
    if (!conn) return conn.error();
    auto result = fn(*conn);
    release(*conn);
    return result;
  }

  Result<std::int64_t> scalar(const char* sql) {
    return withConnection([&](PGconn* c) -> Result<std::int64_t> {
      auto r = run(c, sql);
      if (!r) return r.error();
      return (*r)->rows() ? (*r)->integer(0, 0) : 0;
    });
  }

  Result<std::vector<Document>> list(const char* sql, const std::string& key) {
    return withConnection([&](PGconn* c) -> Result<std::vector<Document>> {
      auto r = run(c, sql, {key});
      if (!r) return r.error();
      std::vector<Document> out;
      for (int i = 0; i < (*r)->rows(); ++i) out.push_back(readDocument(**r, i));
      return out;
    });
  }

  static bool retryable(const Result<CommitOutcome>& outcome) {
    return !outcome && outcome.error().code == ErrorCode::kAborted &&
           outcome.error().message.rfind("postgres:", 0) == 0;
  }

  // Applies `batch` in one transaction, each commit ending with its outcome; returns whether any
  // change was logged.
  bool runBatch(CommitQueue::Batch& batch) {
    bool logged = false;
    const Status done = withConnection([&](PGconn* c) -> Status {
      if (auto r = run(c, "BEGIN"); !r) return r.error();
      const auto fail = [&](const Error& e) {
        (void)run(c, "ROLLBACK");
        return Status(e);
      };
      // The clock row is locked once for the whole batch: commits of other instances wait.
      auto locked = run(c, kLockClock);
      if (!locked) return fail(locked.error());
      if ((*locked)->rows() != 1) return fail(Error{ErrorCode::kInternal, "troka_clock has no row"});
      const Clock before{(*locked)->integer(0, 0), (*locked)->integer(0, 1)};
      Clock clock = before;
      const bool alone = batch.size() == 1;  // a lone commit needs no savepoint: it rolls back whole
      for (auto& pending : batch) {
        if (!alone) {
          if (auto r = run(c, "SAVEPOINT troka_commit"); !r) return fail(r.error());
        }
        const Clock kept = clock;
        pending->outcome = commitInTransaction(c, pending->paths, pending->decide, clock);
        if (!pending->outcome) {
          clock = kept;
          if (alone) {
            (void)run(c, "ROLLBACK");
            return Status::Ok();
          }
          if (auto r = run(c, "ROLLBACK TO SAVEPOINT troka_commit"); !r) return fail(r.error());
        }
        if (!alone) {
          if (auto r = run(c, "RELEASE SAVEPOINT troka_commit"); !r) return fail(r.error());
        }
      }
      if (clock.time != before.time) {
        if (auto s = closeClock(c, before, clock); !s) return fail(s.error());
      }
      if (auto r = run(c, "COMMIT"); !r) return fail(r.error());
      for (auto& pending : batch) logged = logged || (pending->outcome && pending->outcome->lastSequence > 0);
      return Status::Ok();
    });
    // The transaction itself failed: nothing of the batch was stored.
    if (!done) {
      logged = false;
      for (auto& pending : batch)
        if (pending->outcome) pending->outcome = done.error();
    }
    return logged;
  }

  // The clock row as a transaction holds it: the last sequence handed out and the last commit time.
  struct Clock {
    std::int64_t sequence = 0, time = 0;
  };

  // One commit inside the open transaction, which holds the clock row: reads, decides, writes and
  // logs, advancing `clock`.
  Result<CommitOutcome> commitInTransaction(PGconn* c, const std::vector<std::string>& paths,
                                            const DecideWrites& decide, Clock& clock) {
    CommitOutcome outcome;
    outcome.commitTime = std::max(nowMicros(), clock.time + 1);
    CurrentDocuments current;
    for (const std::string& path : paths) {
      auto r = run(c, kGet, {path});
      if (!r) return r.error();
      current[path] = (*r)->rows() ? std::optional<Document>(readDocument(**r, 0)) : std::nullopt;
    }
    auto writes = decideSafely(decide, current, outcome.commitTime);
    if (!writes) return writes.error();
    const std::string time = std::to_string(outcome.commitTime);
    std::int64_t sequence = clock.sequence;
    for (const Mutation& m : *writes) {
      if (m.fields) {
        const std::string coll = parentCollection(m.path);
        auto r = run(c, kUpsert,
                     {m.path, coll, lastSegment(coll),
                      m.serialized.empty() ? m.fields->dump() : m.serialized,
                      std::to_string(m.createTime ? m.createTime : outcome.commitTime), time});
        if (!r) return r.error();
      } else {
        auto r = run(c, kDelete, {m.path});
        if (!r) return r.error();
      }
      if (isInternalPath(m.path)) continue;
      ++sequence;
      auto r = run(c, kLogChange, {std::to_string(sequence), m.path, time});
      if (!r) return r.error();
      outcome.lastSequence = sequence;
    }
    clock = {sequence, outcome.commitTime};
    return outcome;
  }

  // After the commits of a transaction: the clock row takes the new values, listeners of every
  // instance are told, and the change log is trimmed each time it enters a new thousand.
  Status closeClock(PGconn* c, const Clock& before, const Clock& after) {
    if (auto r = run(c, kSetClock, {std::to_string(after.sequence), std::to_string(after.time)}); !r)
      return r.error();
    if (after.sequence == before.sequence) return Status::Ok();
    if (auto r = run(c, "SELECT pg_notify('troka_changes', '')"); !r) return r.error();
    if (after.sequence / 1000 != before.sequence / 1000) {
      if (auto r = run(c, kPrune, {std::to_string(after.sequence - kChangeLogRetention)}); !r) return r.error();
    }
    return Status::Ok();
  }

  void notifyLocal() {
    std::function<void()> callback;
    {
      std::lock_guard lock(callbackMutex_);
      callback = callback_;
    }
    if (callback) callback();
  }

  // Holds one connection in LISTEN and wakes the hub on every notice (from any instance).
  void listenLoop() {
    PGconn* conn = nullptr;
    while (!stopping_) {
      if (!conn) {
        conn = PQconnectdb(url_.c_str());
        if (PQstatus(conn) != CONNECTION_OK || !run(conn, "LISTEN troka_changes")) {
          PQfinish(conn);
          conn = nullptr;
          std::this_thread::sleep_for(std::chrono::seconds(1));
          continue;
        }
      }
      pollfd fd{PQsocket(conn), POLLIN, 0};
      const int ready = ::poll(&fd, 1, 250);
      if (ready < 0) continue;
      if (ready > 0) {
        if (!PQconsumeInput(conn)) {
          log::warn("cloud", "[postgres] notification connection lost; reconnecting");
          PQfinish(conn);
          conn = nullptr;
          continue;
        }
        bool any = false;
        while (PGnotify* notice = PQnotifies(conn)) {
          any = true;
          PQfreemem(notice);
        }
        if (any) notifyLocal();
      }
    }
    if (conn) PQfinish(conn);
  }

  std::string url_;
  bool synchronous_ = true;
  std::mutex poolMutex_;
  std::vector<PGconn*> idle_;
  std::mutex callbackMutex_;
  std::function<void()> callback_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;
  CommitQueue queue_;
};

}  // namespace

Result<std::unique_ptr<Engine>> openPostgresEngine(const std::string& databaseUrl,
                                                   bool synchronousCommits) {
  auto engine = std::make_unique<PostgresEngine>(databaseUrl, synchronousCommits);
  if (auto s = engine->open(); !s) return s.error();
  log::info("cloud", "[postgres] documents in the configured database");
  return std::unique_ptr<Engine>(std::move(engine));
}

}  // namespace troka::cloud
