/*
 * Exercises HttpServer end to end over loopback. Each test registers routes or WebSocket paths,
 * listens on port 0 so the kernel picks a free port, starts worker threads and then talks to the
 * server with synchronous Beast clients. `request` and `upgrade` open a fresh connection per call
 * and parse the answer body as JSON with exceptions off, so error bodies can be checked field by
 * field. `ClientSocket` keeps a WebSocket that reads, and so answers pings, only inside `read`.
 * The remaining tests check TLS file validation before anything listens, and that running out of
 * file descriptors pauses accepting without spinning the CPU.
 */
#include "net/http_server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "net/test_certificates.h"

namespace troka::net {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using namespace std::chrono_literals;

struct Answer {
  int status;
  Json body;
};

// Sends one HTTP/1.1 request on a new connection and blocks until the whole response is read. The
// `false` passed to Json::parse turns off exceptions, so a body that is not JSON gives an unusable
// value instead of throwing out of the test.
Answer request(int port, http::verb method, const std::string& target, std::string body = "") {
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  http::request<http::string_body> req{method, target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.body() = std::move(body);
  // Sets Content-Length from the body. The body-limit case depends on this, because it sends
  // exactly 17 bytes.
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  // The status comes back as a plain int so tests can compare it with numeric literals.
  return {static_cast<int>(res.result_int()), Json::parse(res.body(), nullptr, false)};
}

// A page's task that throws is that page's failure: the server's threads go on, the same
// scheduler runs its next tasks and timers, and requests are still answered.
TEST(HttpServerTest, AFailingPageTaskStopsNothingElse) {
  HttpServer server;
  server.route("GET", "/ok", [](const HttpRequest&, Respond respond) {
    respond(HttpResponse::json(200, {{"ok", true}}));
  });
  // The Result holds the port the kernel chose for port 0; every later helper call connects to
  // `*port`.
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  // With a single worker thread, the final /ok request can only be answered if that thread
  // outlived the throwing tasks.
  server.start(1);
  auto page = server.newScheduler();
  std::promise<void> ran, ticked;
  // Both the posted task and the 1 ms timer throw. The post and the 5 ms timer queued after them
  // must still run on the same scheduler.
  page->post([] { throw std::runtime_error("roster illisible"); });
  page->after(1ms, [] { throw std::logic_error("encore"); });
  page->post([&] { ran.set_value(); });
  page->after(5ms, [&] { ticked.set_value(); });
  // The 2 s bounds turn a hung scheduler into a failed expectation instead of a test that never
  // ends.
  EXPECT_EQ(ran.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_EQ(ticked.get_future().wait_for(2s), std::future_status::ready);
  EXPECT_EQ(request(*port, http::verb::get, "/ok").status, 200);
}

TEST(HttpServerTest, RoutesAndItsOwnErrors) {
  HttpServer server;
  // "*" accepts any method, and the path acts as a prefix, so /api also catches /api/deep/x when
  // the deeper route does not apply.
  server.route("*", "/api", [](const HttpRequest& r, Respond respond) {
    respond(HttpResponse::json(200, {{"route", "api"}, {"path", r.path}, {"q", r.queryParam("x")}}));
  });
  server.route("GET", "/api/deep", [](const HttpRequest&, Respond respond) {
    respond(HttpResponse::json(200, {{"route", "deep"}}));
  });
  server.route("POST", "/boom", [](const HttpRequest&, Respond) -> void {
    throw std::runtime_error("panne");
  });
  // 16 bytes is the largest accepted body, so the 17-byte body in kErrors is one byte over and is
  // expected to get 413.
  server.setBodyLimit(16);
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  server.start(1);

  auto a = request(*port, http::verb::get, "/api/deep/x");
  EXPECT_EQ(a.body["route"], "deep");  // the longest prefix wins
  // The query value is the UTF-8 percent-encoding of "été". The handler echoes it back decoded,
  // which checks parseQuery through the server.
  a = request(*port, http::verb::post, "/api/deep/x?x=%C3%A9t%C3%A9");
  EXPECT_EQ(a.body["route"], "api");   // wrong method for the deeper route
  EXPECT_EQ(a.body["q"], "été");

  // For each error the test expects the body's error.code to repeat the HTTP status, and
  // error.status to carry the matching name.
  const struct { http::verb verb; const char* target; std::string body; int status; const char* name; } kErrors[] = {
      {http::verb::get, "/nowhere", "", 404, "NOT_FOUND"},
      {http::verb::post, "/api", std::string(17, 'x'), 413, "INVALID_ARGUMENT"},
      {http::verb::post, "/boom", "", 500, "INTERNAL"},
  };
  for (const auto& c : kErrors) {
    SCOPED_TRACE(c.target);
    a = request(*port, c.verb, c.target, c.body);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body["error"]["code"], c.status);
    EXPECT_EQ(a.body["error"]["status"], c.name);
  }
  server.stop();
}

// The answer to a WebSocket upgrade request, read as plain HTTP.
Answer upgrade(int port, const std::string& path) {
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  http::request<http::string_body> req{http::verb::get, path, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::upgrade, "websocket");
  req.set(http::field::connection, "Upgrade");
  // A fixed key is enough here: only the server's status and body are read, never its accept hash.
  req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  req.set(http::field::sec_websocket_version, "13");
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  beast::error_code ec;
  // The error_code overload keeps a server that closes right after refusing from throwing. `res`
  // then holds whatever was read before the close.
  http::read(stream, buffer, res, ec);
  return {static_cast<int>(res.result_int()), Json::parse(res.body(), nullptr, false)};
}

// A client WebSocket that reads only when told to (so it answers pings only then).
struct ClientSocket {
  boost::asio::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  int status = 0;  // of the upgrade

  ClientSocket(int port, const std::string& path) {
    beast::get_lowest_layer(ws).connect(
        {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    websocket::response_type response;
    beast::error_code ec;
    // Handshake with an error_code, so a refused upgrade leaves `status` to report it instead of
    // throwing from the constructor.
    ws.handshake(response, "127.0.0.1", path, ec);
    status = static_cast<int>(response.result_int());
    if (ec) status = 0;  // declined: Beast keeps the refusal's status to itself
  }
  // The next message, or "" with `ec` set when the socket ended or `wait` passed.
  std::string read(beast::error_code& ec, std::chrono::milliseconds wait = 5000ms) {
    beast::get_lowest_layer(ws).expires_after(wait);  // applies to asynchronous reads only
    beast::flat_buffer buffer;
    // The read is asynchronous so that the expiry set above applies. The handler only stores the
    // error, and `buffer` stays alive because run() returns before this function does.
    ws.async_read(buffer, [&](beast::error_code e, std::size_t) { ec = e; });
    // restart() is needed because the previous run() returned when it ran out of work; without it
    // run() would return at once.
    ioc.restart();
    ioc.run();
    // A received empty message also comes back as "", so callers that loop until "" stop on it as
    // well.
    return ec ? "" : beast::buffers_to_string(buffer.data());
  }
};

TEST(HttpServerTest, WebSocketLimitsLetGoOfSilentSlowAndSurplusPeers) {
  HttpServer server;
  const std::string notice = R"({"type":"error"})";
  server.webSocket(
      "/flood",
      [](const HttpRequest&, std::shared_ptr<WebSocketConnection> c) {
        // Any incoming message triggers 3000 sends of 10000 bytes each, about 30 MB, far past the
        // queue bound.
        return WebSocketHandlers{[c](std::string) {
                                   for (int i = 0; i < 3000; ++i) c->send(std::string(10000, 'x'));
                                 },
                                 [] {}};
      },
      {.maxQueuedBytes = 256u << 10, .overflowMessage = notice});
  server.webSocket(
      "/quiet",
      [](const HttpRequest&, std::shared_ptr<WebSocketConnection>) { return WebSocketHandlers{}; },
      {.idleTimeout = 1s, .maxPerClient = 2});
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  server.start(2);

  {
    SCOPED_TRACE("a peer that does not read is sent the notice and let go");
    ClientSocket slow(*port, "/flood");
    ASSERT_EQ(slow.status, 101);
    // The "go" message starts the flood. The client then does not read for 500 ms, so the server's
    // send queue overflows.
    slow.ws.write(boost::asio::buffer(std::string("go")));
    std::this_thread::sleep_for(500ms);
    int received = 0;
    std::string last;
    beast::error_code ec;
    // The loop reads until an error. The test expects fewer than 3000 messages, with the overflow
    // notice last, and an error that is not the client's own timeout, meaning the server closed
    // the socket.
    for (std::string m; !(m = slow.read(ec)).empty();) {
      ++received;
      last = m;
    }
    EXPECT_NE(ec, beast::error::timeout);
    EXPECT_LT(received, 3000);
    EXPECT_EQ(last, notice);
  }
  {
    SCOPED_TRACE("a silent peer is closed, one that answers pings stays");
    ClientSocket silent(*port, "/quiet");
    ClientSocket live(*port, "/quiet");
    ASSERT_EQ(silent.status, 101);
    ASSERT_EQ(live.status, 101);
    beast::error_code liveEnd;
    // `silent` does not read during these 2500 ms, so it never answers pings. `live` answers them
    // and sees no message, so it ends on its own timeout.
    live.read(liveEnd, 2500ms);  // answers the pings while it waits
    EXPECT_EQ(liveEnd, beast::error::timeout);
    beast::error_code silentEnd;
    // By now `silent` has been silent for more than 2.5 s, well past the 1 s timeout, so the test
    // expects the server's close or EOF rather than a timeout.
    silent.read(silentEnd, 2500ms);  // the server gave up on it long ago
    EXPECT_TRUE(silentEnd);
    EXPECT_NE(silentEnd, beast::error::timeout);
  }
  {
    SCOPED_TRACE("one address holds two sockets at most");
    // Held by unique_ptr so the first socket can be destroyed in the middle of this scope.
    auto first = std::make_unique<ClientSocket>(*port, "/quiet");
    ClientSocket second(*port, "/quiet");
    EXPECT_EQ(first->status, 101);
    EXPECT_EQ(second.status, 101);
    // A third upgrade from the same address exceeds maxPerClient = 2. It is read as plain HTTP
    // because the expected answer is 429 with a JSON body.
    const Answer third = upgrade(*port, "/quiet");
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.body["error"]["status"], "RESOURCE_EXHAUSTED");
    first->ws.close(websocket::close_code::normal);
    first.reset();
    int status = 0;
    // The server learns of the close asynchronously, so the test retries up to 50 times at 20 ms,
    // about 1 s, until an upgrade succeeds again.
    for (int i = 0; i < 50 && status != 101; ++i) {
      std::this_thread::sleep_for(20ms);
      status = ClientSocket(*port, "/quiet").status;
    }
    EXPECT_EQ(status, 101);  // a closed socket gives its place back
  }
  server.stop();
}

// Files that cannot serve TLS are refused when given, with the reason, before anything listens.
TEST(HttpServerTest, RefusesTlsFilesThatCannotServe) {
  // The process id in the name keeps concurrent test runs from sharing files.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("troka-tls-files-" + std::to_string(::getpid()));
  const TestCertificates one = writeTestCertificates(dir / "one", {"localhost"});
  // Same names but its own key, so pairing one's certificate with other's key makes a mismatched
  // pair.
  const TestCertificates other = writeTestCertificates(dir / "other", {"localhost"});
  const std::string missing = (dir / "absent.pem").string();
  const struct {
    const char* what;
    std::string cert, key;
    const char* messageStart;  // null: accepted
  } kCases[] = {
      {"a certificate and its key", one.certFile, one.keyFile, nullptr},
      {"no certificate file", missing, one.keyFile, "certificat TLS illisible ("},
      {"no key file", one.certFile, missing, "clé privée TLS illisible ("},
      {"a key as the certificate", one.keyFile, one.keyFile, "certificat TLS illisible ("},
      {"another certificate's key", one.certFile, other.keyFile, "clé privée TLS illisible ("},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    HttpServer server;
    const Status used = server.useTls(c.cert, c.key);
    if (!c.messageStart) {
      EXPECT_TRUE(used.ok()) << used.error().message;
      continue;
    }
    ASSERT_FALSE(used.ok());
    EXPECT_EQ(used.error().code, ErrorCode::kInvalidArgument);
    // rfind(prefix, 0) == 0 is a starts-with test; the rest of the message after "(" carries the
    // underlying reason.
    EXPECT_EQ(used.error().message.rfind(c.messageStart, 0), 0u) << used.error().message;
  }
  std::filesystem::remove_all(dir);
}

// CPU time of the whole process, user plus system, in seconds. It includes the server's threads,
// since they run in this process.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(HttpServerTest, RunningOutOfDescriptorsPausesAcceptingAndServingResumes) {
  HttpServer server;
  server.route("GET", "/ping", [](const HttpRequest&, Respond respond) {
    respond(HttpResponse::json(200, {{"pong", true}}));
  });
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  server.start(1);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::size_t open = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++open;
  rlimit tight = saved;
  // Only four descriptors beyond those already open. The client sockets below take some of them,
  // so the server's accept soon fails with EMFILE.
  tight.rlim_cur = open + 4;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  // Connections the kernel completes but the server cannot take: every accept fails (EMFILE)
  // with a connection still waiting.
  boost::asio::io_context ioc;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> clients;
  // Up to six connections. A connect fails once this process has no descriptor left, and the loop
  // keeps the ones already made.
  for (int i = 0; i < 6; ++i) {
    auto socket = std::make_unique<boost::asio::ip::tcp::socket>(ioc);
    beast::error_code ec;
    socket->connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(*port)},
                    ec);
    if (ec) break;
    clients.push_back(std::move(socket));
  }
  const double before = cpuSeconds();
  std::this_thread::sleep_for(1s);
  // An accept loop that retried at once would burn close to the full second; the test expects
  // under 0.3 s.
  const double spent = cpuSeconds() - before;
  // The limit is restored before the clients are closed, so the server can take new descriptors
  // again.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_LT(spent, 0.3) << "the accept loop spins while descriptors are out";

  // Closing the clients frees their descriptors; the ping that follows must be answered, showing
  // that accepting resumed.
  clients.clear();
  EXPECT_EQ(request(*port, http::verb::get, "/ping").body["pong"], true);
  server.stop();
}

}  // namespace
}  // namespace troka::net
