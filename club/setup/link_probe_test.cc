/*
 * Tests reachableStatus at the edges of the 200–399 range, then runs headStatus against a local
 * server whose routes answer fixed statuses, and against the same port once it is stopped.
 */
#include "club/setup/link_probe.h"

#include <gtest/gtest.h>

#include "net/http_server.h"

namespace troka::setup {
namespace {

TEST(LinkProbeTest, OnlySuccessAndRedirectStatusesAreReachable) {
  for (long status : {200L, 204L, 301L, 399L}) EXPECT_TRUE(reachableStatus(status)) << status;
  for (long status : {0L, 199L, 400L, 404L, 500L}) EXPECT_FALSE(reachableStatus(status)) << status;
}

TEST(LinkProbeTest, HeadRequestReadsTheStatusWithoutFollowingRedirects) {
  net::HttpServer server;
  auto answer = [](int status) {
    return [status](const net::HttpRequest& req, net::Respond respond) {
      // Any method other than HEAD gets 405, so a wrong method would show up as a mismatch.
      auto res = net::HttpResponse::text(req.method == "HEAD" ? status : 405, "");
      if (status == 302) res.setHeader("Location", "/missing");
      respond(std::move(res));
    };
  };
  server.route("HEAD", "/ok", answer(200));
  server.route("HEAD", "/moved", answer(302));
  server.route("HEAD", "/missing", answer(404));
  server.route("HEAD", "/broken", answer(500));
  const int port = *server.listen("127.0.0.1", 0);
  server.start(1);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  auto status = [&](const char* path) {
    const Result<long> r = headStatus(base + path);
    return r.ok() ? *r : -1L;
  };
  EXPECT_EQ(status("/ok"), 200);
  // 302 and not 404, because the Location header pointing to /missing is not followed.
  EXPECT_EQ(status("/moved"), 302);
  EXPECT_EQ(status("/missing"), 404);
  EXPECT_EQ(status("/broken"), 500);
  server.stop();

  // After stop the connection fails, giving kUnavailable, with the wait bounded at 2 seconds.
  const Result<long> refused = headStatus(base + "/ok", std::chrono::milliseconds(2000));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::kUnavailable);
}

}  // namespace
}  // namespace troka::setup
