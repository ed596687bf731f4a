#include "net/http_server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <stdexcept>

namespace troka::net {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

struct Answer {
  int status;
  Json body;
};

Answer request(int port, http::verb method, const std::string& target, std::string body = "") {
  boost::asio::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  http::request<http::string_body> req{method, target, 11};
  req.set(http::field::host, "127.0.0.1");
  req.body() = std::move(body);
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  return {static_cast<int>(res.result_int()), Json::parse(res.body(), nullptr, false)};
}

TEST(HttpServerTest, RoutesAndItsOwnErrors) {
  HttpServer server;
  server.route("*", "/api", [](const HttpRequest& r, Respond respond) {
    respond(HttpResponse::json(200, {{"route", "api"}, {"path", r.path}, {"q", r.queryParam("x")}}));
  });
  server.route("GET", "/api/deep", [](const HttpRequest&, Respond respond) {
    respond(HttpResponse::json(200, {{"route", "deep"}}));
  });
  server.route("POST", "/boom", [](const HttpRequest&, Respond) -> void {
    throw std::runtime_error("panne");
  });
  server.setBodyLimit(16);
  auto port = server.listen("127.0.0.1", 0);
  ASSERT_TRUE(port.ok());
  server.start(1);

  auto a = request(*port, http::verb::get, "/api/deep/x");
  EXPECT_EQ(a.body["route"], "deep");  // the longest prefix wins
  a = request(*port, http::verb::post, "/api/deep/x?x=%C3%A9t%C3%A9");
  EXPECT_EQ(a.body["route"], "api");   // wrong method for the deeper route
  EXPECT_EQ(a.body["q"], "été");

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

}  // namespace
}  // namespace troka::net
