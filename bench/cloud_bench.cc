// The cloud service's throughput and fan-out, measured in one run:
//   RawSqliteInsert/sync     one row per transaction into SQLite in WAL mode, synchronous=FULL
//                            (sync:1, each commit on disk when it returns) or NORMAL (sync:0):
//                            the floor the service's own writes are compared with
//   ServiceCommit            a one-document :commit through DocumentService (JSON parsing, value
//                            checks, rules, engine, change log), in process, synchronous commits
//   HttpCommit/sync/threads  the same commit through the HTTP API on loopback, keep-alive
//                            clients, with the service's synchronous commits on (1) or off (0)
//   PostgresCommit/threads   one-document commits straight to the PostgreSQL engine, synchronous
//                            commits (TROKA_PG_STATE names the state file of
//                            scripts/pg-test-server.sh; skipped without it): from 16 threads the
//                            commits share transactions, so writes per second grow with threads
//   FanOut1000               one write delivered to 1,000 listeners of that document (manual
//                            time: from the commit to the last delivery)
// The writes-per-second counters are comparable at the same sync value: with synchronous
// commits, concurrent clients share one transaction and one flush to disk (group commit), so
// HttpCommit/1/threads:16 stores more writes per second than RawSqliteInsert/1, which flushes
// once per row.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/documents.h"
#include "cloud/engine.h"
#include "cloud/listen_hub.h"
#include "net/http_server.h"
#include "wire/document_path.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder(const char* name) {
  std::random_device random;
  fs::path folder = fs::temp_directory_path() /
                    (std::string("troka-bench-") + name + "-" + std::to_string(random()));
  fs::create_directories(folder);
  return folder;
}

// A season-statistics-sized document: a few hundred bytes of typed fields.
Json sampleFields(int i) {
  return {{"id", {{"stringValue", "m" + std::to_string(i)}}},
          {"scoreUs", {{"integerValue", std::to_string(60 + i % 40)}}},
          {"scoreThem", {{"integerValue", std::to_string(55 + i % 30)}}},
          {"home", {{"booleanValue", i % 2 == 0}}},
          {"opponent", {{"stringValue", "Basket Club Opposant"}}},
          {"notes", {{"stringValue", std::string(200, 'n')}}}};
}

// One commit writing match document m<i>, as a client sends it.
std::string commitBody(int i) {
  return Json{{"writes",
               Json::array({{{"update",
                              {{"name", documentName("troka", "clubs/c/teams/t/app/history/"
                                                              "matches/m" + std::to_string(i))},
                               {"fields", sampleFields(i)}}}}})}}
      .dump();
}

void RawSqliteInsert(benchmark::State& state) {
  const bool synchronous = state.range(0) != 0;
  state.SetLabel(synchronous ? "synchronous=FULL" : "synchronous=NORMAL");
  const fs::path folder = freshFolder("raw");
  sqlite3* db = nullptr;
  sqlite3_open((folder / "raw.sqlite").c_str(), &db);
  sqlite3_exec(db,
               synchronous ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                           : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE docs (path TEXT PRIMARY KEY, data TEXT) WITHOUT ROWID;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO docs (path, data) VALUES (?1, ?2)", -1, &insert,
                     nullptr);
  const std::string data = sampleFields(1).dump();
  int i = 0;
  for (auto _ : state) {
    const std::string path = "clubs/c/teams/t/app/history/matches/m" + std::to_string(i++);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, data.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  state.counters["writes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  fs::remove_all(folder);
}
BENCHMARK(RawSqliteInsert)->ArgName("sync")->Arg(1)->Arg(0)->UseRealTime();

void ServiceCommit(benchmark::State& state) {
  log::setQuiet(true);
  const fs::path folder = freshFolder("service");
  auto engine = openSqliteEngine(folder.string());
  DocumentService documents(**engine, "troka", 16u << 20);
  Caller admin;
  admin.admin = true;
  int i = 0;
  for (auto _ : state) {
    const std::string body = commitBody(i);
    ++i;
    auto result = documents.commit(admin, Json::parse(body));
    if (!result) state.SkipWithError(result.error().message.c_str());
  }
  state.counters["writes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  (*engine)->close();
  fs::remove_all(folder);
}
BENCHMARK(ServiceCommit)->UseRealTime();

// A minimal keep-alive HTTP/1.1 client for loopback: enough for JSON requests and replies.
class LoopbackClient {
 public:
  explicit LoopbackClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~LoopbackClient() { close(fd_); }

  // Sends a POST and returns the status code (0 on a transport failure).
  int post(const std::string& target, const std::string& token, const std::string& body) {
    if (!connected_) return 0;
    const std::string request =
        "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n" + body;
    if (::send(fd_, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
      return 0;
    std::size_t headerEnd;
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return 0;
    }
    const int status = std::atoi(buffer_.c_str() + 9);
    std::size_t length = 0;
    const std::size_t at = buffer_.find("Content-Length: ");
    if (at != std::string::npos && at < headerEnd)
      length = std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
    while (buffer_.size() < headerEnd + 4 + length) {
      if (!fill()) return 0;
    }
    buffer_.erase(0, headerEnd + 4 + length);
    return status;
  }

 private:
  bool fill() {
    char chunk[16384];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;
};

struct HttpFixture {
  fs::path folder = freshFolder("http");
  std::unique_ptr<CloudService> service;
  net::HttpServer server;
  int port = 0;
  const std::string token = "bench-admin-token";
  explicit HttpFixture(bool synchronous) {
    log::setQuiet(true);
    CloudOptions options;
    options.dataDir = folder.string();
    options.adminToken = token;
    options.synchronousCommits = synchronous;
    auto opened = CloudService::open(options);
    service = std::move(*opened);
    service->registerRoutes(server);
    port = *server.listen("127.0.0.1", 0);
    server.start(net::kCloudServerThreads);  // as troka cloud serves
  }
  ~HttpFixture() {
    service->shutdown();
    server.stop();
    fs::remove_all(folder);
  }
};

HttpFixture* gHttp = nullptr;
std::atomic<int> gNextDocument{0};

void HttpCommit(benchmark::State& state) {
  if (state.thread_index() == 0) gHttp = new HttpFixture(state.range(0) != 0);
  state.SetLabel(state.range(0) ? "synchronous commits" : "commits not synchronous");
  // Google Benchmark starts every thread's loop together, after thread 0's set-up above has
  // run (it synchronises at the loop's start).
  LoopbackClient* client = nullptr;
  for (auto _ : state) {
    if (!client) client = new LoopbackClient(gHttp->port);
    const int i = gNextDocument++;
    const std::string body = commitBody(i);
    if (client->post("/v1/projects/troka/databases/(default)/documents:commit", gHttp->token,
                     body) != 200) {
      state.SkipWithError("commit failed");
      break;
    }
  }
  delete client;
  state.counters["writes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Every thread has left the loop (Google Benchmark waits for all of them at its end).
  if (state.thread_index() == 0) {
    delete gHttp;
    gHttp = nullptr;
  }
}
BENCHMARK(HttpCommit)
    ->ArgName("sync")
    ->Arg(1)
    ->Arg(0)
    ->Threads(1)
    ->Threads(4)
    ->Threads(16)
    ->UseRealTime();

std::unique_ptr<Engine> gPostgres;

void PostgresCommit(benchmark::State& state) {
  const char* stateFile = std::getenv("TROKA_PG_STATE");
  if (!stateFile) {
    state.SkipWithError("TROKA_PG_STATE not set: no PostgreSQL server to measure");
    return;
  }
  if (state.thread_index() == 0) {
    log::setQuiet(true);
    std::ifstream in(stateFile);
    std::string url;
    std::getline(in, url);
    auto engine = openPostgresEngine(url, true);
    if (engine) gPostgres = std::move(*engine);
  }
  for (auto _ : state) {
    if (!gPostgres) {
      state.SkipWithError("PostgreSQL unreachable");
      break;
    }
    const std::string path = "clubs/c/teams/t/app/history/matches/pg" + std::to_string(gNextDocument++);
    auto r = gPostgres->commit({path}, [&](const CurrentDocuments&, std::int64_t) {
      return Result<std::vector<Mutation>>(std::vector<Mutation>{{path, Json{{"n", 1}}, 0}});
    });
    if (!r) {
      state.SkipWithError(r.error().message.c_str());
      break;
    }
  }
  state.counters["writes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (state.thread_index() == 0 && gPostgres) {
    gPostgres->close();
    gPostgres.reset();
  }
}
BENCHMARK(PostgresCommit)->Threads(1)->Threads(16)->UseRealTime();

// Counts deliveries and notes when the last expected one arrived.
class CountingSocket : public net::WebSocketConnection {
 public:
  CountingSocket(std::atomic<int>& delivered, int expected, std::mutex& mutex,
                 std::condition_variable& done)
      : delivered_(delivered), expected_(expected), mutex_(mutex), done_(done) {}
  void send(std::string) override {
    if (delivered_.fetch_add(1) + 1 == expected_) {
      std::lock_guard lock(mutex_);
      done_.notify_all();
    }
  }
  void close() override {}

 private:
  std::atomic<int>& delivered_;
  int expected_;
  std::mutex& mutex_;
  std::condition_variable& done_;
};

void FanOut1000(benchmark::State& state) {
  constexpr int kListeners = 1000;
  log::setQuiet(true);
  const fs::path folder = freshFolder("fanout");
  auto engine = openSqliteEngine(folder.string());
  DocumentService documents(**engine, "troka", 16u << 20);
  ListenHub hub(**engine, documents, [](const std::string&) -> Result<Caller> {
    return makeError(ErrorCode::kUnauthenticated, "none");
  });
  hub.start();
  Caller admin;
  admin.admin = true;
  const std::string path = "clubs/c/teams/t/app/live_match";
  std::atomic<int> delivered{0};
  std::mutex mutex;
  std::condition_variable done;
  std::vector<net::WebSocketHandlers> handlers;
  for (int i = 0; i < kListeners; ++i) {
    auto socket = std::make_shared<CountingSocket>(delivered, kListeners, mutex, done);
    handlers.push_back(hub.attach(socket, admin));
    handlers.back().onMessage(R"({"add": {"targetId": 1, "document": ")" + path + R"("}})");
  }
  hub.drain();
  int round = 0;
  for (auto _ : state) {
    delivered = 0;
    const std::string body =
        Json{{"writes", Json::array({{{"update",
                                       {{"name", documentName("troka", path)},
                                        {"fields", sampleFields(++round)}}}}})}}
            .dump();
    const auto start = std::chrono::steady_clock::now();
    auto result = documents.commit(admin, Json::parse(body));
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      break;
    }
    {
      std::unique_lock lock(mutex);
      done.wait_for(lock, std::chrono::seconds(5), [&] { return delivered.load() >= kListeners; });
    }
    const auto elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (delivered.load() < kListeners) {
      state.SkipWithError("not every listener was reached within 5 s");
      break;
    }
    state.SetIterationTime(elapsed);
  }
  for (auto& h : handlers) h.onClose();
  hub.stop();
  (*engine)->close();
  fs::remove_all(folder);
}
BENCHMARK(FanOut1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka::cloud

BENCHMARK_MAIN();
