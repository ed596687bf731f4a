#include "net/http_client.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "net/http_server.h"
#include "net/tcp_proxy.h"

namespace troka::net {
namespace {

using namespace std::chrono_literals;

Result<ClientResponse> send(ClientRequest request) {
  std::promise<Result<ClientResponse>> answer;
  sendRequest(std::move(request), [&](Result<ClientResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

struct Server {
  HttpServer http;
  int port = 0;
  Server() {
    http.route("*", "/echo", [](const HttpRequest& r, Respond respond) {
      auto res = HttpResponse::json(201, {{"method", r.method}, {"size", r.body.size()},
                                          {"auth", r.header("authorization")}});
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
    port = *http.listen("127.0.0.1", 0);
    http.start(1);
  }
  ~Server() { http.stop(); }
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
  EXPECT_EQ(r->headers["x-extra"], "oui");
  auto body = Json::parse(r->body);
  EXPECT_EQ(body["size"], 200 * 1024);
  EXPECT_EQ(body["auth"], "Bearer t");
  ASSERT_EQ(progress.size(), 4u);  // 64 KiB chunks
  EXPECT_EQ(progress.back(), 200u * 1024);

  ClientRequest slow{"GET", server.url("/slow")};
  slow.timeout = 200ms;
  r = send(slow);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kTimeout);

  TcpProxy proxy("127.0.0.1", server.port);
  const int proxyPort = *proxy.start();
  proxy.setOnline(false);
  r = send({"GET", server.url("/echo", proxyPort)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kUnavailable);
  proxy.setOnline(true);
  r = send({"GET", server.url("/echo", proxyPort)});
  ASSERT_TRUE(r.ok());

  r = send({"GET", "https://example.invalid/"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::kInvalidArgument);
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
  socket->send("salut");  // queued before the connection is open
  ASSERT_EQ(opened.get_future().wait_for(5s), std::future_status::ready);
  auto m = message.get_future();
  ASSERT_EQ(m.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(m.get(), "echo:salut");

  proxy.setOnline(false);
  auto c = closed.get_future();
  ASSERT_EQ(c.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(c.get().code, ErrorCode::kUnavailable);
  socket->close();
}

}  // namespace
}  // namespace troka::net
