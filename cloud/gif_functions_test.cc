// The GIF picker's server function against a stand-in GIF service on loopback: the key stays on
// the server, members only, the choices read from the service's reply shape.
#include "cloud/gif_functions.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/log.h"
#include "net/http_server.h"

namespace troka::cloud {
namespace {

// Builds the {"url": …} object that the service's reply uses for each image kind.
Json image(const std::string& url) { return {{"url", url}}; }

// Five entries go in and three come out. The first uses both preferred kinds, and the second uses
// the second choice for each. The third has only fixed_width, which fills both fields. The fourth
// is dropped because its only address is not http(s), and the fifth is not an object.
TEST(GifChoicesTest, PreviewAndSentAddressesFallBackInOrder) {
  Json data = Json::array();
  data.push_back({{"images",
                   {{"fixed_width", image("https://g/fw.gif")},
                    {"downsized_medium", image("https://g/dm.gif")}}}});
  data.push_back({{"images", {{"downsized", image("https://g/d.gif")},
                              {"original", image("https://g/o.gif")}}}});
  data.push_back({{"images", {{"fixed_width", image("https://g/only.gif")}}}});
  data.push_back({{"images", {{"original", image("javascript:alert(1)")}}}});
  data.push_back("pas une image");
  const Json reply = {{"data", data}};
  const Json choices = gifChoices(reply);
  ASSERT_EQ(choices.size(), 3u) << choices.dump();
  EXPECT_EQ(choices[0], Json({{"preview", "https://g/fw.gif"}, {"url", "https://g/dm.gif"}}));
  EXPECT_EQ(choices[1], Json({{"preview", "https://g/d.gif"}, {"url", "https://g/o.gif"}}));
  EXPECT_EQ(choices[2], Json({{"preview", "https://g/only.gif"}, {"url", "https://g/only.gif"}}));
  // A reply that is an array rather than an object gives no choices, not an error.
  EXPECT_TRUE(gifChoices(Json::parse("[1,2]")).empty());
}

// Runs a local HTTP server on loopback that answers every GET under /v1/gifs/ with one GIF, and
// records each request so the test can check the address the function built.
TEST(GifFunctionTest, MembersSearchThroughTheServersKey) {
  log::setQuiet(true);
  std::mutex mutex;
  std::vector<net::HttpRequest> seen;
  net::HttpServer giphy;
  // The handler runs on a server thread, so the recorded requests are guarded by the mutex that
  // the test also takes before reading them.
  giphy.route("GET", "/v1/gifs/", [&](const net::HttpRequest& r, net::Respond respond) {
    {
      std::lock_guard lock(mutex);
      seen.push_back(r);
    }
    net::HttpResponse out;
    out.body = Json{{"data", Json::array({{{"images", {{"fixed_width", image("https://g/a.gif")}}}}})}}
                   .dump();
    respond(std::move(out));
  });
  // Port 0 lets the system pick a free port, and the base URL below is built from it.
  const int port = giphy.listen("127.0.0.1", 0).value();
  giphy.start(1);

  // Only uid "p7" is a member, and only of club "c1"; any other pair gives exists false.
  const MemberLookup lookup = [](const std::string& club, const std::string& uid) {
    MemberFacts f;
    f.exists = club == "c1" && uid == "p7";
    f.role = "player";
    return f;
  };
  FunctionRegistry registry;
  GifServiceSettings settings{"clé secrète", "http://127.0.0.1:" + std::to_string(port) + "/v1/gifs"};
  registerGifFunctions(registry, lookup, settings);
  const auto call = [&](const std::string& uid, const Json& body) {
    Caller caller;
    caller.uid = uid;
    return (*registry.find("searchGifs"))(caller, body);
  };

  auto trending = call("p7", {{"clubId", "c1"}, {"q", ""}});
  ASSERT_TRUE(trending.ok()) << trending.error().message;
  EXPECT_EQ((*trending)["gifs"][0]["url"], "https://g/a.gif");
  ASSERT_TRUE(call("p7", {{"clubId", "c1"}, {"q", "bravo & co"}}).ok());
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/v1/gifs/trending");
    EXPECT_EQ(seen[1].path, "/v1/gifs/search");
    EXPECT_EQ(seen[1].query.at("q"), "bravo & co");
    EXPECT_EQ(seen[1].query.at("api_key"), "clé secrète");
    EXPECT_EQ(seen[1].query.at("limit"), "24");
    EXPECT_EQ(seen[1].query.at("rating"), "pg-13");
  }

  // The three refusals come from different checks: membership, signing in, and a query of 101
  // characters, one past the 100 allowed.
  EXPECT_EQ(call("stranger", {{"clubId", "c1"}}).error().code, ErrorCode::kPermissionDenied);
  EXPECT_EQ(call("", {{"clubId", "c1"}}).error().code, ErrorCode::kUnauthenticated);
  EXPECT_EQ(call("p7", {{"clubId", "c1"}, {"q", std::string(101, 'a')}}).error().code,
            ErrorCode::kInvalidArgument);

  // Default settings have an empty key, so a member gets {missingKey: true} in place of a call to
  // the service.
  FunctionRegistry keyless;
  registerGifFunctions(keyless, lookup, GifServiceSettings{});
  Caller p7;
  p7.uid = "p7";
  EXPECT_EQ((*keyless.find("searchGifs"))(p7, {{"clubId", "c1"}}).value(),
            Json({{"missingKey", true}}));
  giphy.stop();
}

}  // namespace
}  // namespace troka::cloud
