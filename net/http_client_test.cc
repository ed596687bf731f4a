/*
 * Tests the HTTP client and WebSocket against a local HttpServer, some with a TcpProxy in between
 * that can cut the network. Each request blocks the test thread on a promise that the network
 * thread fulfils. TLS cases write fresh certificates into a temporary folder, point setExtraCaFile
 * at their authority or at nothing, and compare the exact refusal messages. Tests that change the
 * authority setting reset it to "" at the end, because that setting is process-wide.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "net/http_server.h"
#include "net/tcp_proxy.h"
#include "net/test_certificates.h"

namespace troka::net {
namespace {

using namespace std::chrono_literals;

// The promise is set once by done on the network thread; get() blocks until then, so capturing
// `answer` by reference stays valid.
Result<ClientResponse> send(ClientRequest request) {
  std::promise<Result<ClientResponse>> answer;
  sendRequest(std::move(request), [&](Result<ClientResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

// An echo service, over TLS with `tls`'s certificate when given.
struct Server {
  HttpServer http;
  int port = 0;
  // /echo answers 201 with the method, body size, Authorization header and origin, plus an X-Extra
  // header; /slow answers after one second on its own thread; /ws echoes each message prefixed
  // with "echo:".
  explicit Server(const TestCertificates* tls = nullptr) {
    http.route("*", "/echo", [](const HttpRequest& r, Respond respond) {
      auto res = HttpResponse::json(201, {{"method", r.method}, {"size", r.body.size()},
                                          {"auth", r.header("authorization")},
                                          {"origin", r.origin()}});
      res.headers.emplace_back("X-Extra", "oui");
      respond(std::move(res));
    });
    http.route("GET", "/slow", [](const HttpRequest&, Respond respond) {
      std::thread([respond] {
        std::this_thread::sleep_for(1s);
        respond(HttpResponse::text(200, "tard"));
      }).detach();
    });
    http.webSocket("/ws", [](const HttpRequest& r, std::shared_ptr<WebSocketConnection> c) {
      return WebSocketHandlers{[c](std::string m) { c->send("echo:" + m); }, [] {}};
    });
    // TLS is configured before listen, so the listening address serves TLS.
    if (tls) {
      auto used = http.useTls(tls->certFile, tls->keyFile);
      if (!used) throw std::runtime_error(used.error().message);
    }
    // Port 0 lets the system choose a free port, which listen returns.
    port = *http.listen("127.0.0.1", 0);
    http.start(1);
  }
  ~Server() { http.stop(); }
  // A nonzero `p` aims the same path at another port, such as the proxy's.
  std::string url(const std::string& path, int p = 0) const {
    return "http://127.0.0.1:" + std::to_string(p ? p : port) + path;
  }
};

TEST(HttpClientTest, RequestsProgressAndFailures) {
  Server server;
  ClientRequest post{"POST", server.url("/echo"), {{"Authorization", "Bearer t"}},
                     std::string(200 * 1024, 'x')};
  std::vector<std::uint64_t> progress;
  post.onUploadProgress = [&](std::uint64_t sent, std::uint64_t total) {
    EXPECT_EQ(total, 200u * 1024);
    progress.push_back(sent);
  };
  auto r = send(post);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->status, 201);
  // The server's X-Extra is found under its lower-cased name.
  EXPECT_EQ(r->headers["x-extra"], "oui");
  auto body = Json::parse(r->body);
  EXPECT_EQ(body["size"], 200 * 1024);
  EXPECT_EQ(body["auth"], "Bearer t");
  ASSERT_EQ(progress.size(), 4u);  // 64 KiB chunks
  EXPECT_EQ(progress.back(), 200u * 1024);

  ClientRequest slow{"GET", server.url("/slow")};
  // A 200 ms deadline against a one-second answer must end in kTimeout, not kUnavailable.
  slow.timeout = 200ms;
  r = send(slow);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kTimeout);

  TcpProxy proxy("127.0.0.1", server.port);
  const int proxyPort = *proxy.start();
  // While the proxy is offline the request fails as kUnavailable; once it is back online the same
  // address works again.
  proxy.setOnline(false);
  r = send({"GET", server.url("/echo", proxyPort)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kUnavailable);
  proxy.setOnline(true);
  r = send({"GET", server.url("/echo", proxyPort)});
  ASSERT_TRUE(r.ok());

  // An unsupported scheme is rejected by parseUrl before any connection.
  r = send({"GET", "ftp://example.invalid/"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kInvalidArgument);
}

TEST(HttpClientTest, ParsesAddressesWithTheirSchemesDefaultPort) {
  const struct {
    const char* url;
    const char* host;
    const char* port;
    const char* target;
    bool tls;
  } kCases[] = {
      {"http://club.example/v1/x?y=1", "club.example", "80", "/v1/x?y=1", false},
      {"ws://127.0.0.1:8085/v1/listen", "127.0.0.1", "8085", "/v1/listen", false},
      {"https://club.example", "club.example", "443", "/", true},
      {"wss://club.example/v1/listen", "club.example", "443", "/v1/listen", true},
      {"https://[::1]:8443/a", "::1", "8443", "/a", true},
      {"wss://[::1]/a", "::1", "443", "/a", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    auto parsed = parseUrl(c.url);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->target, c.target);
    EXPECT_EQ(parsed->tls, c.tls);
  }
  // The bad addresses: an unknown scheme, no scheme at all, an empty host, and an empty host with
  // a port.
  for (const char* bad : {"ftp://club.example/", "club.example:443", "https://", "https://:443/"}) {
    SCOPED_TRACE(bad);
    auto parsed = parseUrl(bad);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().code, ErrorCode::kInvalidArgument);
  }
}

// A folder of its own under the system's temporary one, removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("troka-" + name + "-" + std::to_string(::getpid()))) {
    // The folder is cleared first, so each test starts from an empty one.
    std::filesystem::remove_all(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// What a request and a WebSocket to `url` (an echo service) end with: the request's origin as the
// server saw it and the socket's echo, or the error of each.
struct Outcome {
  // Both results start as errors until the exchange fills them in.
  Result<std::string> origin = Error{};
  Result<std::string> echo = Error{};
};

Outcome requestAndSocket(const std::string& base) {
  Outcome outcome;
  auto r = send({"POST", base + "/echo", {}, std::string(100 * 1024, 'x')});
  if (!r) {
    outcome.origin = r.error();
  } else {
    EXPECT_EQ(r->status, 201);
    EXPECT_EQ(Json::parse(r->body)["size"], 100 * 1024);
    outcome.origin = Json::parse(r->body)["origin"].get<std::string>();
  }
  // The handlers may still run on the network thread after this function returned.
  struct Answer {
    std::promise<Result<std::string>> promise;
    std::once_flag once;
    void settle(Result<std::string> value) {
      std::call_once(once, [&] { promise.set_value(std::move(value)); });
    }
  };
  auto answer = std::make_shared<Answer>();
  std::string socketUrl = base;
  socketUrl.replace(0, socketUrl.find(':'), socketUrl.rfind("https", 0) == 0 ? "wss" : "ws");
  auto socket = openSocket(socketUrl + "/ws", {},
                           {[] {}, [answer](std::string m) { answer->settle(std::move(m)); },
                            [answer](Error e) { answer->settle(std::move(e)); }});
  // The frame is sent before the connection opens and must still arrive.
  socket->send("salut");
  auto done = answer->promise.get_future();
  // The five-second bound turns a hung connection into an error instead of blocking the test.
  if (done.wait_for(5s) == std::future_status::ready) {
    outcome.echo = done.get();
  } else {
    outcome.echo = makeError(ErrorCode::kTimeout, "no echo");
  }
  socket->close();
  return outcome;
}

// HTTPS and WSS reach a TLS server only when its certificate chains to an authority the client
// trusts and names the host the client asked for.
TEST(HttpClientTest, TlsNeedsATrustedCertificateForTheHostAsked) {
  const struct {
    const char* what;
    std::vector<std::string> certificateNames;
    bool trustTheAuthority;
    const char* host;
    const char* refusal;  // why, or null when the connection is accepted
  } kCases[] = {
      {"trusted, by name", {"localhost", "127.0.0.1"}, true, "localhost", nullptr},
      {"trusted, by address", {"localhost", "127.0.0.1"}, true, "127.0.0.1", nullptr},
      {"unknown authority", {"localhost", "127.0.0.1"}, false, "localhost",
       "il n'est signé par aucune autorité de certification reconnue par cet appareil. Si le "
       "club signe lui-même ses certificats, donnez son autorité (TROKA_CA_FILE)."},
      {"another host's certificate", {"autre.example"}, true, "localhost",
       "il n'est pas établi pour « localhost ». Vérifiez l'adresse du serveur."},
      {"another address's certificate", {"localhost", "127.0.0.2"}, true, "127.0.0.1",
       "il n'est pas établi pour « 127.0.0.1 ». Vérifiez l'adresse du serveur."},
  };
  TempDir dir("tls-client");
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case writes its certificates to a folder of its own, numbered by `index`, so files
    // never collide.
    const TestCertificates files =
        writeTestCertificates(dir.path / std::to_string(index++), c.certificateNames);
    // The authority is set before the server and the connections start, so both the request and
    // the socket use it.
    ASSERT_TRUE(setExtraCaFile(c.trustTheAuthority ? files.caFile : "").ok());
    Server server(&files);
    const std::string base = std::string("https://") + c.host + ":" + std::to_string(server.port);
    const Outcome outcome = requestAndSocket(base);
    if (!c.refusal) {
      ASSERT_TRUE(outcome.origin.ok()) << outcome.origin.error().message;
      // The origin the server reports must equal the address the client used, port included.
      EXPECT_EQ(*outcome.origin, base);
      ASSERT_TRUE(outcome.echo.ok()) << outcome.echo.error().message;
      EXPECT_EQ(*outcome.echo, "echo:salut");
      continue;
    }
    const std::string message = std::string("Certificat du serveur refusé : ") + c.refusal;
    // The HTTPS request and the WSS socket must fail with the same message.
    for (const auto* result : {&outcome.origin, &outcome.echo}) {
      ASSERT_FALSE(result->ok());
      EXPECT_EQ(result->error().code, ErrorCode::kUnavailable);
      EXPECT_EQ(result->error().message, message);
    }
  }
  // Resetting to the system's authorities alone keeps later tests from inheriting this one's
  // setting.
  ASSERT_TRUE(setExtraCaFile("").ok());
}

// An authorities' file that cannot be used is refused when given, and the one given before stays.
TEST(HttpClientTest, AnUnusableCaFileIsRefusedAndTheSettingStays) {
  TempDir dir("tls-ca-file");
  const TestCertificates files = writeTestCertificates(dir.path, {"localhost"});
  ASSERT_TRUE(setExtraCaFile(files.caFile).ok());
  // A missing file, and the key file, which holds no certificate authority, must both be refused.
  for (const std::string& unusable : {(dir.path / "absent.pem").string(), files.keyFile}) {
    SCOPED_TRACE(unusable);
    const Status set = setExtraCaFile(unusable);
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().code, ErrorCode::kInvalidArgument);
    EXPECT_EQ(set.error().message.rfind("autorités de certification illisibles (" + unusable + ") : ", 0),
              0u)
        << set.error().message;
  }
  Server server(&files);
  // The request still succeeds, showing the CA file set first is still in use after the refusals.
  auto r = send({"GET", "https://localhost:" + std::to_string(server.port) + "/echo"});
  EXPECT_TRUE(r.ok()) << r.error().message;
  ASSERT_TRUE(setExtraCaFile("").ok());
}

// Beside its TLS address a server may keep a plain one on loopback for its own process; plain
// HTTP sent to the TLS address is refused, not left hanging.
TEST(HttpClientTest, TlsServerKeepsAPlainLoopbackAddress) {
  TempDir dir("tls-loopback");
  const TestCertificates files = writeTestCertificates(dir.path, {"localhost"});
  Server server(&files);
  // listenLoopback opens a plain address beside the TLS one and returns its port.
  const int loopback = *server.http.listenLoopback();
  const std::string plain = "http://127.0.0.1:" + std::to_string(loopback);
  const Outcome outcome = requestAndSocket(plain);
  ASSERT_TRUE(outcome.origin.ok()) << outcome.origin.error().message;
  EXPECT_EQ(*outcome.origin, plain);
  ASSERT_TRUE(outcome.echo.ok()) << outcome.echo.error().message;
  EXPECT_EQ(*outcome.echo, "echo:salut");

  // Behind a reverse proxy that received HTTPS, the addresses handed back say https.
  auto proxied = send({"GET", plain + "/echo", {{"X-Forwarded-Proto", "https"}}});
  ASSERT_TRUE(proxied.ok());
  EXPECT_EQ(Json::parse(proxied->body)["origin"], "https://127.0.0.1:" + std::to_string(loopback));

  ClientRequest wrongProtocol{"GET", server.url("/echo")};
  wrongProtocol.timeout = 5s;
  auto r = send(wrongProtocol);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kUnavailable);
}

TEST(HttpClientTest, SocketEchoesAndReportsACutNetwork) {
  Server server;
  TcpProxy proxy("127.0.0.1", server.port);
  const int proxyPort = *proxy.start();

  std::promise<void> opened;
  std::promise<std::string> message;
  std::promise<Error> closed;
  auto socket = openSocket("ws://127.0.0.1:" + std::to_string(proxyPort) + "/ws", {},
                           {[&] { opened.set_value(); },
                            [&](std::string m) { message.set_value(std::move(m)); },
                            [&](Error e) { closed.set_value(std::move(e)); }});
  // The frame waits in the outbox and goes out once the handshake completes.
  socket->send("salut");  // queued before the connection is open
  ASSERT_EQ(opened.get_future().wait_for(5s), std::future_status::ready);
  auto m = message.get_future();
  ASSERT_EQ(m.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(m.get(), "echo:salut");

  // Taking the proxy offline must reach onClose within five seconds as kUnavailable.
  proxy.setOnline(false);
  auto c = closed.get_future();
  ASSERT_EQ(c.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(c.get().code, ErrorCode::kUnavailable);
  // close() after a failure calls nothing more, since fail() has already marked the socket closed.
  socket->close();
}

}  // namespace
}  // namespace troka::net
