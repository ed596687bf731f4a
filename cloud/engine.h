#pragma once
// The storage engine behind the document service: documents by path, atomic read-modify-write
// commits, and a change log whose sequence numbers order every committed write. SQLite and
// PostgreSQL implement it; the service above is engine-neutral and the same behaviour suite runs
// against both.
//
// Paths whose first segment is of the reserved form "__x__" hold the service's own records
// (accounts, refresh tokens, keys, the mail outbox). They are stored like documents but never
// enter the change log, and the public API cannot name them.
//
// Implementations are thread-safe.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "wire/document.h"

namespace troka::cloud {

// One write decided inside a commit: the whole new content of `path`, or its deletion.
struct Mutation {
  Mutation() = default;
  Mutation(std::string path, std::optional<Json> fields, std::int64_t createTime,
           std::string serialized = "")
      : path(std::move(path)),
        fields(std::move(fields)),
        createTime(createTime),
        serialized(std::move(serialized)) {}

  std::string path;
  std::optional<Json> fields;   // nullopt deletes
  std::int64_t createTime = 0;  // kept from the current document, or the commit time when new
  std::string serialized;       // fields->dump() when the caller has it already
};

// One committed write, as the change log records it.
struct Change {
  std::int64_t sequence = 0;
  std::string path;
  std::int64_t commitTime = 0;
};

using CurrentDocuments = std::map<std::string, std::optional<Document>>;
// Given the current state of the locked paths and the commit time, returns the writes to apply,
// or an error that aborts the commit with nothing written. May be called more than once when the
// engine retries after a conflict, so it must not have side effects. An exception it throws
// aborts the commit too (kInvalidArgument for a JSON type error, else kInternal).
using DecideWrites =
    std::function<Result<std::vector<Mutation>>(const CurrentDocuments&, std::int64_t commitTime)>;

struct CommitOutcome {
  std::int64_t commitTime = 0;    // microseconds; every written document's updateTime
  std::int64_t lastSequence = 0;  // of this commit's changes (0 when it logged none)
};

class Engine {
 public:
  virtual ~Engine() = default;

  virtual Result<std::optional<Document>> get(const std::string& path) = 0;
  // The documents directly inside `collectionPath`.
  virtual Result<std::vector<Document>> listCollection(const std::string& collectionPath) = 0;
  // Every document in a collection named `collectionId`, at any depth (callers filter by parent).
  virtual Result<std::vector<Document>> listCollectionGroup(const std::string& collectionId) = 0;
  // Every document below the document path `documentPath`, in any sub-collection at any depth
  // (not the document itself), ordered by path.
  virtual Result<std::vector<Document>> listDescendants(const std::string& documentPath) = 0;
  // Reads `paths`, asks `decide` for the writes and applies them with one commit time and
  // consecutive sequence numbers, all or nothing. Writes to one path are serialised with every
  // other commit touching it. Returns decide's error unchanged, or kUnavailable/kInternal for a
  // storage failure.
  virtual Result<CommitOutcome> commit(const std::vector<std::string>& paths,
                                       const DecideWrites& decide) = 0;

  // Changes with a sequence above `after`, oldest first, at most `limit`.
  virtual Result<std::vector<Change>> changesAfter(std::int64_t after, int limit) = 0;
  // The newest sequence committed (0 when none), and the oldest still kept in the log.
  virtual Result<std::int64_t> lastSequence() = 0;
  virtual Result<std::int64_t> firstRetainedSequence() = 0;

  // `callback` runs (on an engine thread) after changes may have been committed: by this process
  // at once, by other processes sharing the database when the engine learns of them.
  virtual void onChanges(std::function<void()> callback) = 0;

  // A cheap round trip to the database, for the health endpoint.
  virtual Status ping() {
    auto sequence = lastSequence();
    if (!sequence) return sequence.error();
    return Status::Ok();
  }
  virtual void close() = 0;
};

// Writes `fields` at `path` unless a document is already there, and returns the document that
// is there afterwards: the one written, or the one another instance or an earlier start wrote.
Result<Document> createOnce(Engine& engine, const std::string& path, const Json& fields);

// How many changes the log keeps for resuming listeners.
inline constexpr std::int64_t kChangeLogRetention = 200000;

// Runs `decide`, turning an exception into an error (engines never let one escape a commit).
Result<std::vector<Mutation>> decideSafely(const DecideWrites& decide,
                                           const CurrentDocuments& current,
                                           std::int64_t commitTime);

// A reserved (service-internal) path: first segment "__x__".
bool isInternalPath(const std::string& path);

// Opens SQLite in `dataDir` (created when missing) or PostgreSQL at `databaseUrl`.
// With `synchronousCommits` (the default) a commit returns once it is on disk and survives a
// power loss (SQLite: synchronous=FULL in WAL mode; PostgreSQL: synchronous_commit=on); without,
// it survives the process being killed but a power loss may take the last commits (SQLite:
// synchronous=NORMAL; PostgreSQL: synchronous_commit=off). Concurrent commits share one
// transaction and so one flush to disk (SQLite; PostgreSQL groups flushes itself).
Result<std::unique_ptr<Engine>> openSqliteEngine(const std::string& dataDir,
                                                 bool synchronousCommits = true);
Result<std::unique_ptr<Engine>> openPostgresEngine(const std::string& databaseUrl,
                                                   bool synchronousCommits = true);

}  // namespace troka::cloud
