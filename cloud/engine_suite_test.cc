// The behaviour every storage engine must show, run against SQLite (a temporary folder) and
// PostgreSQL (a fresh database on the test server whose state file TROKA_PG_STATE names).

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "base/log.h"
#include "cloud/documents.h"
#include "cloud/engine.h"
#include "cloud/listen_hub.h"
#include "cloud/tokens.h"
#include "wire/document_path.h"
#include "wire/query.h"

namespace troka::cloud {
namespace {

const std::string kProject = "troka";

// Builds the full resource name of a path in the test project. str and integer build typed wire
// values; integerValue is carried as a string.
std::string name(const std::string& path) { return documentName(kProject, path); }
Json str(const std::string& s) { return {{"stringValue", s}}; }
Json integer(long long n) { return {{"integerValue", std::to_string(n)}}; }

// The operator caller, with only admin set. Every write the suite makes through the service uses
// it.
Caller admin() {
  Caller c;
  c.admin = true;
  return c;
}

// The base URL from the test server's state file, or "" when the suite runs without one.
std::string postgresUrl() {
  const char* state = std::getenv("TROKA_PG_STATE");
  if (!state) return "";
  std::ifstream in(state);
  std::string url;
  std::getline(in, url);
  return url;
}

// Opens a fresh connection for each statement. The result is true only when the connection
// succeeds and the statement returns PGRES_COMMAND_OK; DDL such as CREATE DATABASE is expected.
bool execOn(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  const bool ok =
      PQstatus(c) == CONNECTION_OK && PQresultStatus(PQexec(c, sql.c_str())) == PGRES_COMMAND_OK;
  PQfinish(c);
  return ok;
}

// Runs each test once per engine. The parameter is "sqlite" or "postgres", and each run gets a
// fresh, empty store.
class EngineSuite : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    std::random_device random;
    // Two random numbers make the folder or database name, so concurrent runs do not share
    // storage.
    const std::string suffix = std::to_string(random()) + std::to_string(random());
    if (GetParam() == "sqlite") {
      folder_ = std::filesystem::temp_directory_path() / ("troka-engine-" + suffix);
      auto engine = openSqliteEngine(folder_.string());
      ASSERT_TRUE(engine.ok()) << engine.error().message;
      engine_ = std::move(*engine);
    } else {
      const std::string base = postgresUrl();
      if (base.empty()) GTEST_SKIP() << "TROKA_PG_STATE not set: run through ctest";
      database_ = "troka_suite_" + suffix.substr(0, 12);
      ASSERT_TRUE(execOn(base, "CREATE DATABASE " + database_)) << "cannot create " << database_;
      // Keeps everything of the base URL up to its last '/' and puts the new database's name after
      // it.
      url_ = base.substr(0, base.rfind('/') + 1) + database_;
      auto engine = openPostgresEngine(url_);
      ASSERT_TRUE(engine.ok()) << engine.error().message;
      engine_ = std::move(*engine);
    }
    // The limit is 6 MiB (6 << 20 bytes). LargeDocumentsFitAndOversizedOnesAreRefused depends on
    // it: 5 MiB fits, 7 MiB does not.
    documents_ = std::make_unique<DocumentService>(*engine_, kProject, 6u << 20);
  }

  // The service holds a reference to the engine, so it is destroyed before the engine is closed.
  // WITH (FORCE) lets the drop go ahead while sessions are still connected to the database.
  void TearDown() override {
    documents_.reset();
    if (engine_) engine_->close();
    engine_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    if (!database_.empty()) {
      const std::string base = postgresUrl();
      execOn(base, "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    }
  }

  // Commits a "writes" array as the operator, with no write id.
  Result<Json> write(Json writes) {
    return documents_->commit(admin(), {{"writes", std::move(writes)}});
  }
  Json update(const std::string& path, Json fields) {
    return {{"update", {{"name", name(path)}, {"fields", fields}}}};
  }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<DocumentService> documents_;
  std::filesystem::path folder_;
  std::string database_, url_;
};

TEST_P(EngineSuite, CommitsAreAtomicAndLoggedInOrder) {
  auto before = engine_->lastSequence();
  ASSERT_TRUE(before.ok());

  // The reserved path "__keys__/x" is written in the same commit as a/1 and a/2, but only those
  // two may appear in the change log.
  auto outcome = engine_->commit({"a/1", "a/2", "__keys__/x"}, [](const CurrentDocuments& current,
                                                                  std::int64_t) {
    // The database is fresh, so a/1 cannot exist yet.
    EXPECT_FALSE(current.at("a/1").has_value());
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{"a/1", Json{{"v", integer(1)}}, 0},
                                                               {"a/2", Json{{"v", integer(2)}}, 0},
                                                               {"__keys__/x", Json::object(), 0}});
  });
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  // A decision that returns an error must leave no document and no log entry behind.
  auto refused = engine_->commit(
      {"a/3"}, [](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
        return makeError(ErrorCode::kFailedPrecondition, "no");
      });

  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::kFailedPrecondition);
  auto changes = engine_->changesAfter(*before, 100);
  ASSERT_TRUE(changes.ok());
  ASSERT_EQ(changes->size(),
            2u);  // the reserved path is not logged, the refused commit left nothing
  EXPECT_EQ((*changes)[0].path, "a/1");
  EXPECT_EQ((*changes)[1].path, "a/2");
  EXPECT_EQ((*changes)[1].sequence, (*changes)[0].sequence + 1);
  // The outcome's lastSequence is the sequence of the commit's last logged write, here a/2.
  EXPECT_EQ(outcome->lastSequence, (*changes)[1].sequence);
  auto doc = engine_->get("a/2");
  ASSERT_TRUE(doc.ok() && doc->has_value());
  // Every document written by one commit carries that commit's time as its updateTime.
  EXPECT_EQ((*doc)->updateTime, outcome->commitTime);
  EXPECT_FALSE(engine_->get("a/3")->has_value());
}

TEST_P(EngineSuite, AThrowingDecisionAbortsOnlyItsCommit) {
  auto thrown = engine_->commit(
      {"a/1"}, [](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
        throw std::runtime_error("bug in a caller");
      });
  ASSERT_FALSE(thrown.ok());
  EXPECT_EQ(thrown.error().code, ErrorCode::kInternal);

  // The engine still commits afterwards (a stuck writer would hang here).
  auto next = engine_->commit({"a/2"}, [](const CurrentDocuments&, std::int64_t) {
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{"a/2", Json::object(), 0}});
  });
  EXPECT_TRUE(next.ok());
  // The commit whose decision threw left a/1 unwritten.
  EXPECT_FALSE(engine_->get("a/1")->has_value());
}

// Four threads each increment one counter 20 times. Serialised commits must add up to exactly 80,
// with 80 log entries. Both sequence and commit time must strictly increase from one entry to the
// next.
TEST_P(EngineSuite, ConcurrentWritersAreSerialised) {
  constexpr int kThreads = 4, kEach = 20;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        auto r = write(
            Json::array({{{"transform",
                           {{"document", name("counters/c")},
                            {"fieldTransforms",
                             Json::array({{{"fieldPath", "n"}, {"increment", integer(1)}}})}}}}}));
        if (!r.ok()) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(failures, 0);
  auto doc = documents_->getDocument(admin(), "counters/c");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ((*doc)["fields"]["n"], integer(kThreads * kEach));
  auto changes = engine_->changesAfter(0, 1000);
  ASSERT_TRUE(changes.ok());
  ASSERT_EQ(changes->size(), static_cast<std::size_t>(kThreads * kEach));
  for (std::size_t i = 1; i < changes->size(); ++i) {
    EXPECT_GT((*changes)[i].sequence, (*changes)[i - 1].sequence);
    EXPECT_GT((*changes)[i].commitTime, (*changes)[i - 1].commitTime);
  }
}

// Commits arriving together share a transaction; one refused among them costs only itself.
TEST_P(EngineSuite, ARefusedCommitAmongConcurrentOnesLeavesTheOthersStored) {
  // This makes 120 commits. A commit is refused when (t + i) % 3 == 0, and otherwise throws when i
  // % 5 == 4. For example, t=1, i=2 is refused, while t=0, i=4 throws.
  constexpr int kThreads = 8, kEach = 15;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string path = "batch/" + std::to_string(t) + "-" + std::to_string(i);
        const bool refused = (t + i) % 3 == 0;
        auto r = engine_->commit({path}, [&](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
          if (refused) return makeError(ErrorCode::kFailedPrecondition, "refused on purpose");
          if (i % 5 == 4) throw std::runtime_error("bug in a caller");
          return std::vector<Mutation>{{path, Json{{"t", t}, {"i", i}}, 0}};
        });
        const bool thrown = !refused && i % 5 == 4;
        // A commit must succeed exactly when it was neither refused nor thrown. r.ok() equal to
        // (refused || thrown) therefore means it got another commit's outcome.
        if (r.ok() == (refused || thrown)) ++wrong;
        if (refused && !r.ok() && r.error().code != ErrorCode::kFailedPrecondition) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0) << "each commit answers its own outcome";
  int stored = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      // The stored count must equal the number of logged changes, since refused and thrown commits
      // log nothing.
      const bool kept = (t + i) % 3 != 0 && i % 5 != 4;
      auto doc = engine_->get("batch/" + std::to_string(t) + "-" + std::to_string(i));
      ASSERT_TRUE(doc.ok());
      EXPECT_EQ(doc->has_value(), kept) << t << "-" << i;
      stored += kept;
    }
  auto changes = engine_->changesAfter(0, 1000);
  ASSERT_TRUE(changes.ok());
  EXPECT_EQ(changes->size(), static_cast<std::size_t>(stored)) << "only stored commits are logged";
}

TEST_P(EngineSuite, WritesHonourPreconditionsAndMasks) {
  ASSERT_TRUE(
      write(Json::array({update(
                "t/d",
                {{"a", integer(1)},
                 {"m", {{"mapValue", {{"fields", {{"x", integer(1)}, {"y", integer(2)}}}}}}}})}))
          .ok());
  auto first = documents_->getDocument(admin(), "t/d");
  ASSERT_TRUE(first.ok());
  const std::string firstUpdate = (*first)["updateTime"];

  Json masked = update("t/d", {{"m", {{"mapValue", {{"fields", {{"y", integer(3)}}}}}}}});
  // The mask touches only m.y: a and m.x survive. "gone" is in neither the stored document nor the
  // update, and that does not fail the write.
  masked["updateMask"] = {{"fieldPaths", {"m.y", "gone"}}};
  // This precondition holds, because firstUpdate is still the document's current updateTime.
  masked["currentDocument"] = {{"updateTime", firstUpdate}};
  ASSERT_TRUE(write(Json::array({masked})).ok());
  auto second = documents_->getDocument(admin(), "t/d");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ((*second)["fields"]["a"], integer(1));
  EXPECT_EQ((*second)["fields"]["m"]["mapValue"]["fields"]["x"], integer(1));
  EXPECT_EQ((*second)["fields"]["m"]["mapValue"]["fields"]["y"], integer(3));
  EXPECT_EQ((*second)["createTime"], (*first)["createTime"]);
  EXPECT_GT((*second)["updateTime"].get<std::string>(), firstUpdate);

  Json createExisting = update("t/d", Json::object());
  createExisting["currentDocument"] = {{"exists", false}};
  Json updateMissing = update("t/none", Json::object());
  updateMissing["currentDocument"] = {{"exists", true}};
  Json stale = update("t/d", Json::object());
  // This one is stale, because the masked write above has moved updateTime past firstUpdate.
  stale["currentDocument"] = {{"updateTime", firstUpdate}};
  const struct {
    const char* name;
    Json write;
    ErrorCode code;
  } kCases[] = {{"create over an existing document", createExisting, ErrorCode::kAlreadyExists},
                {"update of a missing document", updateMissing, ErrorCode::kNotFound},
                {"stale update time", stale, ErrorCode::kFailedPrecondition}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each failing write is paired with a good one: neither may be applied.
    auto r = write(Json::array({update("t/other", {{"a", integer(9)}}), c.write}));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_FALSE(engine_->get("t/other")->has_value());
  }
  // An unchanged updateTime proves that no case in the loop touched t/d.
  EXPECT_EQ((*documents_->getDocument(admin(), "t/d"))["updateTime"], (*second)["updateTime"]);
  // Deleting a document that never existed succeeds when no precondition is given.
  EXPECT_TRUE(documents_->deleteDocument(admin(), "t/never", {}).ok());
}

TEST_P(EngineSuite, ARepeatedWriteIdAppliesOnce) {
  Json inc = {{"transform",
               {{"document", name("t/counter")},
                {"fieldTransforms", Json::array({{{"fieldPath", "n"}, {"increment", integer(1)}}})}}}};
  Json body = {{"writes", Json::array({inc})}};
  auto first = documents_->commit(admin(), body, "w-0001-abcdef");
  ASSERT_TRUE(first.ok()) << first.error().message;
  // The repeat answers the first commit's result unchanged, and the counter is not incremented
  // again.
  auto again = documents_->commit(admin(), body, "w-0001-abcdef");  // the answer was lost: resend
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *first);
  ASSERT_TRUE(documents_->commit(admin(), body, "w-0002-abcdef").ok());
  // There were three commits and two distinct ids, so n is 2.
  EXPECT_EQ((*documents_->getDocument(admin(), "t/counter"))["fields"]["n"], integer(2));

  // "a/b" is refused for its form: '/' is not an allowed character, and three characters are fewer
  // than eight.
  auto bad = documents_->commit(admin(), body, "a/b");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, ErrorCode::kInvalidArgument);
}

TEST_P(EngineSuite, WriteReceiptsBelongToTheirCallerAndExpire) {
  Json inc = {{"transform",
               {{"document", name("t/counter")},
                {"fieldTransforms", Json::array({{{"fieldPath", "n"}, {"increment", integer(1)}}})}}}};
  const Json increment = {{"writes", Json::array({inc})}};
  auto counter = [&] {
    auto doc = documents_->getDocument(admin(), "t/counter");
    return doc.ok() ? (*doc)["fields"]["n"] : Json();
  };
  Caller anonymous;
  Caller member;
  member.uid = "memberUid0000000000000000000";
  // Nobody may write anything anonymously, but an empty commit needs no rule to pass.
  ASSERT_TRUE(documents_->commit(anonymous, {{"writes", Json::array()}}, "shared-id-1").ok());
  ASSERT_TRUE(documents_->commit(member, {{"writes", Json::array()}}, "shared-id-1").ok());
  ASSERT_TRUE(documents_->commit(admin(), increment, "shared-id-1").ok());
  EXPECT_EQ(counter(), integer(1));
  ASSERT_TRUE(documents_->commit(admin(), increment, "shared-id-1").ok());  // a true repeat
  EXPECT_EQ(counter(), integer(1));
  // A second anonymous caller with the same id is not taken for the first.
  ASSERT_TRUE(documents_->commit(anonymous, {{"writes", Json::array()}}, "shared-id-2").ok());
  ASSERT_TRUE(documents_->commit(admin(), increment, "shared-id-2").ok());
  EXPECT_EQ(counter(), integer(2));

  // A lifetime of 300 ms (300000 microseconds). The 350 ms sleep puts every earlier receipt past
  // it.
  documents_->setWriteReceiptLifetime(300 * 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // The expired receipt no longer answers, so the increment applies again and the receipt is
  // written anew.
  ASSERT_TRUE(documents_->commit(admin(), increment, "shared-id-1").ok());  // its receipt is past
  EXPECT_EQ(counter(), integer(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // Three receipts remain: the member's "shared-id-1" and the operator's "shared-id-1" and
  // "shared-id-2". The anonymous commits left none. After the second sleep all three are past
  // their lifetime.
  EXPECT_EQ(documents_->pruneWriteReceipts(), 3);  // member's, operator's two
  EXPECT_TRUE(engine_->listCollection("__write_receipts__")->empty());
}

TEST_P(EngineSuite, TransactionAbortsWhenAReadDocumentChanged) {
  ASSERT_TRUE(write(Json::array({update("t/x", {{"n", integer(1)}})})).ok());
  auto begun = documents_->beginTransaction(admin(), Json::object());
  ASSERT_TRUE(begun.ok());
  const std::string tx = (*begun)["transaction"];
  ASSERT_TRUE(
      documents_->batchGet(admin(), {{"documents", {name("t/x")}}, {"transaction", tx}}).ok());

  // A write outside the transaction changes t/x, so the commit's check finds a different version.
  ASSERT_TRUE(write(Json::array({update("t/x", {{"n", integer(5)}})})).ok());
  auto committed = documents_->commit(
      admin(),
      {{"writes", Json::array({update("t/x", {{"n", integer(2)}})})}, {"transaction", tx}});

  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.error().code, ErrorCode::kAborted);
  EXPECT_EQ((*documents_->getDocument(admin(), "t/x"))["fields"]["n"], integer(5));
  // The aborted commit used the transaction up, so a later rollback of it is refused.
  EXPECT_EQ(documents_->rollback(admin(), {{"transaction", tx}}).error().code,
            ErrorCode::kInvalidArgument);
}

TEST_P(EngineSuite, ATransactionMayContinueOnAnotherInstance) {
  // A second engine on the same folder or database stands in for another instance. The transaction
  // begun on the first is read and committed through the second, which works only because the read
  // set lives in the shared store.
  auto secondEngine =
      GetParam() == "sqlite" ? openSqliteEngine(folder_.string()) : openPostgresEngine(url_);
  ASSERT_TRUE(secondEngine.ok());
  DocumentService other(**secondEngine, kProject, 6u << 20);
  ASSERT_TRUE(write(Json::array({update("t/x", {{"n", integer(1)}})})).ok());

  auto begun = documents_->beginTransaction(admin(), Json::object());
  ASSERT_TRUE(begun.ok());
  const std::string tx = (*begun)["transaction"];
  ASSERT_TRUE(other.batchGet(admin(), {{"documents", {name("t/x")}}, {"transaction", tx}}).ok());
  auto committed = other.commit(
      admin(),
      {{"writes", Json::array({update("t/x", {{"n", integer(2)}})})}, {"transaction", tx}});

  ASSERT_TRUE(committed.ok()) << committed.error().message;
  EXPECT_EQ((*documents_->getDocument(admin(), "t/x"))["fields"]["n"], integer(2));
  (*secondEngine)->close();
}

TEST_P(EngineSuite, QueriesSeeTheirCollectionOnly) {
  ASSERT_TRUE(write(Json::array({update("a/x/c/1", {{"k", integer(1)}}),
                                 update("a/x/c/2", {{"k", integer(2)}}),
                                 update("a/x/c/2/c/3", {{"k", integer(3)}}),
                                 update("a/y/c/4", {{"k", integer(4)}})}))
                  .ok());
  auto ids = [](const Json& rows) {
    std::vector<std::string> out;
    for (const Json& r : rows) {
      if (r.contains("document"))
        out.push_back(r["document"]["name"].get<std::string>().substr(name("").size()));
    }
    return out;
  };
  // A query under a/x over collection "c" sees only a/x/c/1 and a/x/c/2. The deeper a/x/c/2/c/3
  // and the other parent's a/y/c/4 are excluded.
  auto direct = documents_->runQuery(admin(), "a/x",
                                     {{"structuredQuery", {{"from", {{{"collectionId", "c"}}}}}}});
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(ids(*direct), (std::vector<std::string>{"a/x/c/1", "a/x/c/2"}));
  // With allDescendants and the root as parent, every collection named "c" at any depth is
  // searched.
  auto group = documents_->runQuery(
      admin(), "",
      {{"structuredQuery", {{"from", {{{"collectionId", "c"}, {"allDescendants", true}}}}}}});
  ASSERT_TRUE(group.ok());
  EXPECT_EQ(ids(*group),
            (std::vector<std::string>{"a/x/c/1", "a/x/c/2", "a/x/c/2/c/3", "a/y/c/4"}));
  auto count = documents_->runAggregationQuery(
      admin(), "a/x",
      {{"structuredAggregationQuery",
        {{"structuredQuery", {{"from", {{{"collectionId", "c"}}}}}},
         {"aggregations", {{{"alias", "n"}, {"count", Json::object()}}}}}}});
  ASSERT_TRUE(count.ok());
  // The count comes back as an integerValue under the alias "n".
  EXPECT_EQ((*count)[0]["result"]["aggregateFields"]["n"], integer(2));
}

// A team's whole subtree is found to delete it; a neighbour whose id extends it ("a/x2",
// "a/x-b") is not part of it.
TEST_P(EngineSuite, DescendantsAreEveryDocumentBelowAPath) {
  ASSERT_TRUE(write(Json::array({update("a/x", {{"k", integer(0)}}),
                                 update("a/x/c/1", {{"k", integer(1)}}),
                                 update("a/x/c/1/d/2/e/3", {{"k", integer(3)}}),
                                 update("a/x/f/4", {{"k", integer(4)}}),
                                 update("a/x2/c/5", {{"k", integer(5)}}),
                                 update("a/x-b/c/6", {{"k", integer(6)}})}))
                  .ok());
  // The result leaves out a/x itself and the neighbours a/x2 and a/x-b, and is ordered by path.
  auto below = engine_->listDescendants("a/x");
  ASSERT_TRUE(below.ok()) << below.error().message;
  std::vector<std::string> paths;
  for (const Document& d : *below) paths.push_back(d.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"a/x/c/1", "a/x/c/1/d/2/e/3", "a/x/f/4"}));
  auto none = engine_->listDescendants("a/y");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST_P(EngineSuite, LargeDocumentsFitAndOversizedOnesAreRefused) {
  // 5 MiB is under the service's 6 MiB limit.
  const std::string archive(5u << 20, 'x');  // a season archive runs to several MB
  ASSERT_TRUE(
      write(Json::array({update("clubs/c/teams/t/archives/2024", {{"history", str(archive)}})}))
          .ok());
  EXPECT_EQ((*documents_->getDocument(
                admin(), "clubs/c/teams/t/archives/2024"))["fields"]["history"]["stringValue"]
                .get<std::string>()
                .size(),
            archive.size());

  // 7 MiB is over the limit. The write is refused as kInvalidArgument, and nothing is stored.
  auto tooBig = write(Json::array(
      {update("clubs/c/teams/t/archives/2025", {{"history", str(std::string(7u << 20, 'x'))}})}));
  ASSERT_FALSE(tooBig.ok());
  EXPECT_EQ(tooBig.error().code, ErrorCode::kInvalidArgument);
  EXPECT_FALSE(engine_->get("clubs/c/teams/t/archives/2025")->has_value());
}

// Records what the hub sends, standing in for a socket.
class RecordingSocket : public net::WebSocketConnection {
 public:
  // Guarded by the mutex, because the hub may send from its own thread while the test calls take.
  void send(std::string text) override {
    std::lock_guard lock(mutex);
    messages.push_back(Json::parse(text));
  }
  void close() override {}
  std::vector<Json> take() {
    std::lock_guard lock(mutex);
    // Swaps the recorded messages for an empty list, so each take returns only what arrived since
    // the previous one.
    return std::exchange(messages, {});
  }
  std::mutex mutex;
  std::vector<Json> messages;
};

TEST_P(EngineSuite, ListenersReceiveCommittedChanges) {
  ListenHub hub(*engine_, *documents_, [](const std::string&) -> Result<Caller> {
    return makeError(ErrorCode::kUnauthenticated, "none");
  });
  hub.start();
  auto socket = std::make_shared<RecordingSocket>();
  auto handlers = hub.attach(socket, admin());
  // Listens to the matches collection under .../app/history. The first drain delivers one snapshot
  // with reset set.
  handlers.onMessage(R"({"add": {"targetId": 1, "query": {"parent": "clubs/c/teams/t/app/history",
                         "structuredQuery": {"from": [{"collectionId": "matches"}]}}}})");
  hub.drain();
  auto initial = socket->take();
  ASSERT_EQ(initial.size(), 1u);
  EXPECT_TRUE(initial[0]["reset"].get<bool>());

  // The roster document lies outside the listened collection, so only the match's creation reaches
  // the listener.
  ASSERT_TRUE(
      write(Json::array({update("clubs/c/teams/t/app/history/matches/m1", {{"s", integer(1)}}),
                         update("clubs/c/teams/t/app/roster", {{"p", integer(1)}})}))
          .ok());
  hub.drain();  // the hub coalesces what it has not delivered yet: let it see the creation first
  ASSERT_TRUE(
      documents_->deleteDocument(admin(), "clubs/c/teams/t/app/history/matches/m1", {}).ok());
  hub.drain();

  auto live = socket->take();
  std::vector<std::string> types;
  for (const Json& m : live) {
    for (const Json& c : m["changes"]) types.push_back(c["type"]);
  }
  // One "added" for the creation and one "removed" for the deletion, with nothing for the roster.
  EXPECT_EQ(types, (std::vector<std::string>{"added", "removed"}));
  hub.stop();
}

TEST_P(EngineSuite, ADocumentOneTargetCannotReceiveCostsThatTargetAlone) {
  // PostgreSQL's text columns refuse bytes that are not UTF-8, so only SQLite can hold the id.
  if (GetParam() == "postgres") GTEST_SKIP() << "PostgreSQL cannot store such an id";
  ListenHub hub(*engine_, *documents_, [](const std::string&) -> Result<Caller> {
    return makeError(ErrorCode::kUnauthenticated, "none");
  });
  hub.start();
  auto socket = std::make_shared<RecordingSocket>();
  auto handlers = hub.attach(socket, admin());
  handlers.onMessage(
      R"({"add": {"targetId": 1, "query": {"parent": "clubs/c1/teams/t/app/push_subscriptions",
                         "structuredQuery": {"from": [{"collectionId": "subs"}]}}}})");
  // Two targets on one socket: target 1 on c1's subs collection, target 2 on c2's matches.
  handlers.onMessage(R"({"add": {"targetId": 2, "query": {"parent": "clubs/c2/teams/t/app/history",
                         "structuredQuery": {"from": [{"collectionId": "matches"}]}}}})");
  hub.drain();
  ASSERT_EQ(socket->take().size(), 2u);

  // The service refuses such an id now, but a database may hold one written before.
  const std::string bad = "clubs/c1/teams/t/app/push_subscriptions/subs/\xFFx";
  auto stored = engine_->commit({bad}, [&](const CurrentDocuments&, std::int64_t) {
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{bad, Json{{"v", integer(1)}}, 0}});
  });
  ASSERT_TRUE(stored.ok()) << stored.error().message;
  ASSERT_TRUE(
      write(Json::array({update("clubs/c2/teams/t/app/history/matches/m1", {{"s", integer(1)}}),
                         update("clubs/c2/teams/t/app/history/matches/m2", {{"s", integer(2)}})}))
          .ok());
  hub.drain();

  std::map<int, std::vector<Json>> byTarget;
  for (const Json& m : socket->take()) byTarget[m.value("targetId", 0)].push_back(m);
  // Target 1 receives exactly one message, an error, and is dropped.
  ASSERT_EQ(byTarget[1].size(), 1u);
  EXPECT_EQ(byTarget[1][0]["type"], "error");
  std::set<std::string> received;
  for (const Json& m : byTarget[2]) {
    for (const Json& c : m["changes"]) received.insert(c["document"]["name"]);
  }
  // Target 2 still gets both of its matches in the same delivery round.
  EXPECT_EQ(received, (std::set<std::string>{name("clubs/c2/teams/t/app/history/matches/m1"),
                                             name("clubs/c2/teams/t/app/history/matches/m2")}));

  // The dropped target hears nothing more; the other one goes on.
  ASSERT_TRUE(
      write(Json::array({update("clubs/c2/teams/t/app/history/matches/m3", {{"s", integer(3)}})}))
          .ok());
  hub.drain();
  auto later = socket->take();
  // After m3 is written, only target 2 receives anything.
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]["targetId"], 2);
  hub.stop();
}

TEST_P(EngineSuite, OversizedListenMessagesAreRefusedAndListeningGoesOn) {
  ListenHub hub(*engine_, *documents_, [](const std::string&) -> Result<Caller> {
    return makeError(ErrorCode::kUnauthenticated, "none");
  });
  hub.start();
  auto socket = std::make_shared<RecordingSocket>();
  auto handlers = hub.attach(socket, admin());
  // Wraps an IS_NULL filter in `composites` single-child OR filters, which nests the filter that
  // many levels deep.
  auto addWithFilters = [&](int targetId, int composites) {
    Json filter = {{"unaryFilter", {{"field", {{"fieldPath", "n"}}}, {"op", "IS_NULL"}}}};
    for (int i = 0; i < composites; ++i)
      filter = {{"compositeFilter", {{"op", "OR"}, {"filters", Json::array({filter})}}}};
    handlers.onMessage(Json({{"add",
                              {{"targetId", targetId},
                               {"query",
                                {{"parent", ""},
                                 {"structuredQuery",
                                  {{"from", Json::array({{{"collectionId", "t"}}})},
                                   {"where", filter}}}}}}}})
                           .dump());
  };
  // A message of 100000 nested brackets is refused with an error that carries no targetId.
  handlers.onMessage(std::string(100000, '[') + std::string(100000, ']'));
  // One level past kMaxFilterDepth is refused as INVALID_ARGUMENT for target 1. Exactly
  // kMaxFilterDepth is accepted and answers a snapshot for target 2. Replies arrive in the order
  // the messages were sent.
  addWithFilters(1, kMaxFilterDepth + 1);
  addWithFilters(2, kMaxFilterDepth);
  hub.drain();
  auto replies = socket->take();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0]["type"], "error");
  EXPECT_FALSE(replies[0].contains("targetId"));
  EXPECT_EQ(replies[1]["targetId"], 1);
  EXPECT_EQ(replies[1]["error"]["status"], "INVALID_ARGUMENT");
  EXPECT_EQ(replies[2]["targetId"], 2);
  EXPECT_EQ(replies[2]["type"], "snapshot");
  hub.stop();
}

// What a listening client holds: document name → updateTime, and the sequence to resume after.
struct ListeningClient {
  std::map<std::string, std::string> held;
  std::int64_t sequence = -1;

  void apply(const Json& message) {
    // Any message other than a snapshot (an error, for example) fails the test.
    if (message.value("type", "") != "snapshot") {
      ADD_FAILURE() << message.dump();
      return;
    }
    // A reset snapshot replaces everything held. Otherwise changes are applied one by one:
    // "removed" carries the name at top level, and the other changes carry the whole document.
    if (message["reset"].get<bool>()) {
      held.clear();
      for (const Json& doc : message["documents"]) held[doc["name"]] = doc["updateTime"];
    } else {
      for (const Json& change : message["changes"]) {
        if (change["type"] == "removed") {
          held.erase(change["name"].get<std::string>());
        } else {
          held[change["document"]["name"]] = change["document"]["updateTime"];
        }
      }
    }
    // The last sequence seen is what the next connection resumes after.
    sequence = message["sequence"].get<std::int64_t>();
  }
};

TEST_P(EngineSuite, AClientThatKeepsResumingMissesNoChange) {
  ListenHub hub(*engine_, *documents_, [](const std::string&) -> Result<Caller> {
    return makeError(ErrorCode::kUnauthenticated, "none");
  });
  hub.start();
  const std::string collection = "clubs/c/teams/t/app/history/matches";
  std::atomic<bool> writing{true};
  std::atomic<int> written{0};
  std::vector<std::thread> writers;
  auto stopWriting = [&] {
    writing = false;
    for (auto& writer : writers) {
      if (writer.joinable()) writer.join();
    }
  };
  // Its destructor stops and joins the writers even when an ASSERT returns early from the test
  // body. Destroying a thread that is still joinable would terminate the process.
  struct Joiner {
    std::function<void()> join;
    ~Joiner() { join(); }
  } joiner{stopWriting};
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&, w] {
      // Each writer has its own fixed seed. Of each roll of 0 to 9, 0 to 6 creates a document, 7
      // and 8 update one, and 9 deletes one; while the writer has no document of its own, it
      // always creates.
      std::mt19937 random(7919 * (w + 1));
      std::vector<int> mine;
      for (int n = 0; writing; ++n) {
        const int roll = static_cast<int>(random() % 10);
        Json writes;
        if (roll < 7 || mine.empty()) {
          mine.push_back(n);
          writes = Json::array({update(collection + "/w" + std::to_string(w) + "-" +
                                           std::to_string(n),
                                       {{"n", integer(n)}})});
        } else {
          const std::size_t pick = random() % mine.size();
          const std::string path = collection + "/w" + std::to_string(w) + "-" +
                                   std::to_string(mine[pick]);
          if (roll < 9) {
            // An update stores -n, so the value and the updateTime both change.
            writes = Json::array({update(path, {{"n", integer(-n)}})});
          } else {
            writes = Json::array({{{"delete", name(path)}}});
            mine.erase(mine.begin() + static_cast<long>(pick));
          }
        }
        ASSERT_TRUE(write(std::move(writes)).ok());
        ++written;
      }
    });
  }

  const std::string add = R"({"add": {"targetId": 4, "query": {"parent": "clubs/c/teams/t/app/history",
                               "structuredQuery": {"from": [{"collectionId": "matches"}]}}}})";
  ListeningClient client;
  // The fixed seed repeats the same pattern of connection lengths from run to run.
  std::mt19937 random(20261216);
  auto listen = [&] {
    auto socket = std::make_shared<RecordingSocket>();
    auto handlers = hub.attach(socket, admin());
    Json message = Json::parse(add);
    // The first connection has no sequence yet (it is -1), so it asks for a full snapshot. Every
    // later one resumes after the last sequence the client applied.
    if (client.sequence >= 0) message["resumeAfter"] = client.sequence;
    handlers.onMessage(message.dump());
    return std::make_pair(socket, handlers);
  };
  // Thirty reconnects at least, and as many as it takes to see 600 writes on a slow machine.
  for (int reconnect = 0; reconnect < 30 || written < 600; ++reconnect) {
    auto [socket, handlers] = listen();
    // Each connection lives 2 to 26 ms before it is dropped, often in the middle of a stream of
    // changes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 25));
    // What the socket delivered before it dropped is all the client ever sees of it.
    for (const Json& message : socket->take()) client.apply(message);
    handlers.onClose();
  }
  stopWriting();

  // The writers have stopped. This last connection is drained fully, so the client must end up
  // holding exactly what is stored.
  auto [socket, handlers] = listen();
  hub.drain();
  for (const Json& message : socket->take()) client.apply(message);
  auto stored = engine_->listCollection(collection);
  ASSERT_TRUE(stored.ok());
  std::map<std::string, std::string> expected;
  for (const Document& doc : *stored)
    expected[name(doc.path)] = documents_->encodeDocument(doc)["updateTime"];
  // More than 100 documents makes sure the churn really exercised the resume path.
  EXPECT_GT(expected.size(), 100u);
  std::vector<std::string> wrong;  // missing, stale or extra on the client
  // Each stored document must be held with its current updateTime; one that is missing or stale
  // counts as wrong.
  for (const auto& [doc, updateTime] : expected) {
    auto held = client.held.find(doc);
    if (held == client.held.end() || held->second != updateTime) wrong.push_back(doc);
  }
  // A document the client holds that is no longer stored, for example one whose deletion it
  // missed, also counts as wrong.
  for (const auto& [doc, updateTime] : client.held) {
    if (!expected.count(doc)) wrong.push_back(doc);
  }
  EXPECT_EQ(wrong, std::vector<std::string>()) << wrong.size() << " of " << expected.size();
  hub.stop();
}

TEST_P(EngineSuite, BadInputIsRefusedWithNothingWritten) {
  const struct {
    const char* name;
    Json body;
  } kCases[] = {
      {"wrong value type",
       {{"writes", Json::array({update("t/a", {{"n", {{"integerValue", "x"}}}})})}}},
      {"empty segment", {{"writes", Json::array({update("t//a", Json::object())})}}},
      {"dot dot", {{"writes", Json::array({update("t/../a", Json::object())})}}},
      {"reserved id", {{"writes", Json::array({update("__keys__/signing", Json::object())})}}},
      {"collection path", {{"writes", Json::array({update("t", Json::object())})}}},
      {"other project",
       {{"writes",
         Json::array({{{"delete", "projects/other/databases/(default)/documents/t/a"}}})}}},
      {"unknown write field", {{"writes", Json::array({{{"upsert", name("t/a")}}})}}},
      {"two kinds in one write",
       {{"writes", Json::array({{{"delete", name("t/a")}, {"verify", name("t/a")}}})}}},
      {"unknown body field", {{"writes", Json::array()}, {"extra", 1}}},
      {"writes not a list", {{"writes", 3}}},
      {"id not UTF-8", {{"writes", Json::array({update("t/\xFFx", Json::object())})}}},
      {"mask field not UTF-8",
       {{"writes", Json::array({Json{{"update", {{"name", name("t/a")}}},
                                     {"updateMask", {{"fieldPaths", Json::array({"\xFFx"})}}}}})}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Json body = c.body;
    // Cases whose writes is a non-empty array get a valid write appended, to show that the whole
    // commit is refused and not just the bad write.
    if (body["writes"].is_array() && !body["writes"].empty())
      body["writes"].push_back(update("t/good", Json::object()));
    auto r = documents_->commit(admin(), body);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, ErrorCode::kInvalidArgument);
  }
  EXPECT_FALSE(engine_->get("t/good")->has_value());
  // The database was empty, and no case may have committed anything, so the last sequence is still
  // 0.
  EXPECT_EQ(*engine_->lastSequence(), 0);
}

// The parameter strings name the instances, for example
// Engines/EngineSuite.CommitsAreAtomicAndLoggedInOrder/sqlite.
INSTANTIATE_TEST_SUITE_P(Engines, EngineSuite, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace troka::cloud
