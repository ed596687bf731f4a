// Hostile requests against a real in-process service on loopback (SQLite in a temporary folder):
// every bound on request shape answers a clear 4xx at the bound's edge, the service stays up,
// and refused reads leak nothing through preconditions.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <random>

#include "base/base64.h"
#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/http_util.h"
#include "net/http_client.h"
#include "wire/document_path.h"
#include "wire/query.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Passed as adminToken in SetUp; requests carrying it as a bearer token act as the operator, who
// bypasses the access rules.
constexpr char kOperator[] = "operator-token-for-tests";
const std::string kDocs = "/v1/projects/troka/databases/(default)/documents";

struct Reply {
  int status = 0;
  Json body;
};

std::string name(const std::string& path) { return documentName("troka", path); }
// Integers are written the REST way, as decimal text under "integerValue".
Json integer(int n) { return {{"integerValue", std::to_string(n)}}; }

// A value with `depth` maps around an integer: the integer sits at depth `depth`.
Json nestedValue(int depth) {
  // nestedValue(2) gives mapValue{fields{m: mapValue{fields{m: integer}}}}, with the integer at
  // depth 2.
  Json value = integer(1);
  for (int i = 0; i < depth; ++i) value = {{"mapValue", {{"fields", {{"m", value}}}}}};
  return value;
}

Json fieldFilter() {
  return {
      {"fieldFilter", {{"field", {{"fieldPath", "n"}}}, {"op", "EQUAL"}, {"value", integer(1)}}}};
}

// `composites` AND filters, each holding the next, around one field filter.
Json nestedFilter(int composites) {
  Json filter = fieldFilter();
  // nestedFilter(2) gives AND[AND[field filter]], that is, two composites around one field filter.
  for (int i = 0; i < composites; ++i)
    filter = {{"compositeFilter", {{"op", "AND"}, {"filters", Json::array({filter})}}}};
  return filter;
}

// One AND filter holding `count` - 1 field filters: `count` filters in all.
Json wideFilter(int count) {
  Json filters = Json::array();
  // The loop runs count - 1 times, and the composite itself is the last filter: wideFilter(3)
  // holds 2 field filters, 3 filters in all.
  for (int i = 1; i < count; ++i) filters.push_back(fieldFilter());
  return {{"compositeFilter", {{"op", "AND"}, {"filters", filters}}}};
}

// fieldPath(3) gives "a.a.a" and fieldPath(1, 5) gives "aaaaa", so both the segment bound and the
// byte bound can be set exactly.
std::string fieldPath(std::size_t segments, std::size_t segmentBytes = 1) {
  std::string path;
  for (std::size_t i = 0; i < segments; ++i) {
    if (i) path += '.';
    path += std::string(segmentBytes, 'a');
  }
  return path;
}

std::string query(const Json& where, const std::string& orderField = "n") {
  Json sq = {{"from", Json::array({{{"collectionId", "t"}}})},
             {"orderBy", Json::array({{{"field", {{"fieldPath", orderField}}}}})}};
  // Without a where clause, the field path under test reaches the service only through orderBy.
  if (!where.is_null()) sq["where"] = where;
  return Json({{"structuredQuery", sq}}).dump();
}

std::string commitOf(const Json& writes) { return Json({{"writes", writes}}).dump(); }

Json update(const std::string& path, const Json& fields) {
  return {{"update", {{"name", name(path)}, {"fields", fields}}}};
}

// `count` writes of small documents.
Json manyWrites(int count) {
  Json writes = Json::array();
  for (int i = 0; i < count; ++i)
    writes.push_back(update("t/d" + std::to_string(i), {{"n", integer(i)}}));
  return writes;
}

Json transformAt(const std::string& path) {
  return Json::array(
      {{{"transform",
         {{"document", name("t/x")},
          {"fieldTransforms", Json::array({{{"fieldPath", path}, {"increment", integer(1)}}})}}}}});
}

// JSON text nesting `depth` levels of arrays inside {"writes": …}.
std::string deepCommit(int depth) {
  // The outer object is one level, plus depth - 1 arrays: deepCommit(3) is {"writes":[[]]}, which
  // is three levels.
  return "{\"writes\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

class HardeningServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A random folder name keeps parallel or leftover runs from sharing a database.
    folder_ =
        fs::temp_directory_path() / ("troka-hardening-" + std::to_string(std::random_device()()));
    CloudOptions options;
    options.dataDir = (folder_ / "cloud").string();
    options.adminToken = kOperator;
    auto opened = CloudService::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    service_ = std::move(*opened);
    service_->registerRoutes(server_);
    auto port = server_.listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    base_ = "http://127.0.0.1:" + std::to_string(*port);
    // Four server threads let requests be served while the test thread waits on its own call.
    server_.start(4);
  }
  void TearDown() override {
    // The service is shut down before the server stops, and the folder is removed last, once
    // nothing can still write to it.
    if (service_) service_->shutdown();
    server_.stop();
    fs::remove_all(folder_);
  }

  Reply call(const std::string& method, const std::string& path, const std::string& body,
             const std::string& token = "") {
    net::ClientRequest request;
    request.method = method;
    request.url = base_ + path;
    request.body = body;
    request.headers.push_back({"Content-Type", "application/json"});
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    std::promise<Result<net::ClientResponse>> answer;
    net::sendRequest(std::move(request),
                     [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
    // Blocks until the client callback runs. A failed transport gives status 0 and a null body,
    // which fails the status check of the case.
    auto response = answer.get_future().get();
    EXPECT_TRUE(response.ok()) << (response.ok() ? "" : response.error().message);
    if (!response.ok()) return {};
    // Parses without exceptions, so a reply that is not JSON becomes a discarded value and not a
    // crash.
    return {response->status, Json::parse(response->body, nullptr, false)};
  }

  fs::path folder_;
  net::HttpServer server_;
  std::unique_ptr<CloudService> service_;
  std::string base_;
};

TEST_F(HardeningServiceTest, OversizedShapesAnswerBadRequestAndTheServiceStaysUp) {
  const std::string commit = kDocs + ":commit";
  const std::string runQuery = kDocs + ":runQuery";
  const struct {
    const char* name;
    std::string path;
    std::string body;
    const char* token;
    int status;
    const char* message = "";  // a part of the error message, when it tells which check refused
  } kCases[] = {
      // No request the API defines nests this deep, so the bound's edge is told by the message.
      {"raw nesting at the bound", commit, deepCommit(kMaxJsonDepth), kOperator, 400,
       "Expected an object"},
      {"raw nesting past the bound", commit, deepCommit(kMaxJsonDepth + 1), "", 400, "levels deep"},
      {"100,000 nested arrays", commit, deepCommit(100000), "", 400},
      {"value nesting at the bound", commit,
       commitOf(Json::array({update("t/v", {{"f", nestedValue(kMaxValueDepth)}})})), kOperator,
       200},
      {"value nesting past the bound", commit,
       commitOf(Json::array({update("t/v", {{"f", nestedValue(kMaxValueDepth + 1)}})})), kOperator,
       400},
      {"filter nesting at the bound", runQuery, query(nestedFilter(kMaxFilterDepth)), kOperator,
       200},
      {"filter nesting past the bound", runQuery, query(nestedFilter(kMaxFilterDepth + 1)), "",
       400},
      {"3,000 nested filters", runQuery, query(nestedFilter(3000)), "", 400},
      {"filters at the bound", runQuery, query(wideFilter(kMaxFilters)), kOperator, 200},
      {"filters past the bound", runQuery, query(wideFilter(kMaxFilters + 1)), kOperator, 400},
      {"field path segments at the bound", runQuery,
       query(nullptr, fieldPath(kMaxFieldPathSegments)), kOperator, 200},
      {"field path segments past the bound", runQuery,
       query(nullptr, fieldPath(kMaxFieldPathSegments + 1)), kOperator, 400},
      {"field path bytes at the bound", runQuery, query(nullptr, fieldPath(1, kMaxFieldPathBytes)),
       kOperator, 200},
      {"field path bytes past the bound", runQuery,
       query(nullptr, fieldPath(1, kMaxFieldPathBytes + 1)), kOperator, 400},
      {"transform path of 30,000 segments", commit, commitOf(transformAt(fieldPath(30000))), "",
       400},
      {"transform path deeper than a document may nest", commit,
       commitOf(transformAt(fieldPath(kMaxValueDepth + 2))), kOperator, 400},
      {"writes at the bound", commit, commitOf(manyWrites(500)), kOperator, 200},
      {"writes past the bound", commit, commitOf(manyWrites(501)), kOperator, 400},
      {"id that is not UTF-8", kDocs + "/t/%FFx", "{}", kOperator, 400},
      {"field name that is not UTF-8", kDocs + "/t/a?updateMask.fieldPaths=%FFx", "{}", kOperator,
       400},
      {"id at the length bound", kDocs + "/t/" + std::string(1500, 'i'), "{}", kOperator, 200},
      {"id past the length bound", kDocs + "/t/" + std::string(1501, 'i'), "{}", kOperator, 400},
      {"nested teamIds in a callable", "/functions/inviteMember",
       "{\"data\":{\"clubId\":\"c1\",\"teamIds\":" + std::string(100000, '[') +
           std::string(100000, ']') + "}}",
       "", 400},
      {"nested account request", "/identitytoolkit.googleapis.com/v1/accounts:signUp",
       "{\"email\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "", 400},
      {"body past the size bound", commit, std::string(kMaxJsonBodyBytes + 1, ' '), "", 400},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Commits and queries (paths holding ":"), functions and account requests are POSTs; plain
    // document paths are PATCHes, which create the document.
    const std::string method = c.path.find(":") != std::string::npos ||
                                       c.path.rfind("/functions", 0) == 0 ||
                                       c.path.rfind("/identity", 0) == 0
                                   ? "POST"
                                   : "PATCH";
    const Reply r = call(method, c.path, c.body, c.token);
    EXPECT_EQ(r.status, c.status) << r.body.dump().substr(0, 300);
    const Json error = r.body.is_object() ? r.body.value("error", Json()) : Json();
    // Document and callable errors carry an object with "message"; plain function errors carry a
    // string. Both are searched for the expected part.
    const std::string message = error.is_object()   ? error.value("message", "")
                                : error.is_string() ? error.get<std::string>()
                                                    : "";
    EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 300);
    // Errors on document API paths must also name the status, not only the HTTP code.
    if (c.status == 400 && c.path.rfind("/v1/", 0) == 0) {
      EXPECT_EQ(r.body["error"]["status"], "INVALID_ARGUMENT") << r.body.dump().substr(0, 300);
    }
  }
  // A final health check after all the oversized requests shows the server still answers.
  EXPECT_EQ(call("GET", "/healthz", "").status, 200);
}

TEST_F(HardeningServiceTest, APreconditionOnAnUnreadableDocumentAnswersAsARefusedRead) {
  // The roster document is created by the operator. The attempts below come without a token and
  // target both this path and a missing one.
  ASSERT_EQ(
      call("POST", kDocs + ":commit",
           commitOf(Json::array({update("clubs/c1/teams/t/app/roster", {{"n", integer(1)}})})),
           kOperator)
          .status,
      200);
  // The same answer for an existing and a missing document shows that a precondition does not
  // reveal whether the document exists.
  for (const std::string path : {"clubs/c1/teams/t/app/roster", "clubs/c1/teams/t/app/missing"}) {
    SCOPED_TRACE(path);
    const struct {
      const char* name;
      std::string method, target, body;
    } kAttempts[] = {
        {"verify", "POST", kDocs + ":commit",
         commitOf(
             Json::array({{{"verify", name(path)}, {"currentDocument", {{"exists", true}}}}}))},
        {"update that must exist", "POST", kDocs + ":commit",
         commitOf(Json::array(
             {{{"update", {{"name", name(path)}}}, {"currentDocument", {{"exists", true}}}}}))},
        {"create that must not exist", "POST", kDocs + ":commit",
         commitOf(Json::array(
             {{{"update", {{"name", name(path)}}}, {"currentDocument", {{"exists", false}}}}}))},
        {"update at a time", "POST", kDocs + ":commit",
         commitOf(Json::array({{{"update", {{"name", name(path)}}},
                                {"currentDocument", {{"updateTime", "2020-01-01T00:00:00Z"}}}}}))},
        {"patch that must exist", "PATCH", kDocs + "/" + path + "?currentDocument.exists=true",
         "{}"},
        {"delete that must exist", "DELETE", kDocs + "/" + path + "?currentDocument.exists=true",
         ""},
    };
    for (const auto& a : kAttempts) {
      SCOPED_TRACE(a.name);
      const Reply r = call(a.method, a.target, a.body);
      // Every attempt, whatever its precondition, must get 403 PERMISSION_DENIED, the same as a
      // refused read.
      EXPECT_EQ(r.status, 403) << r.body.dump();
      EXPECT_EQ(r.body["error"]["status"], "PERMISSION_DENIED");
    }
  }
}

TEST_F(HardeningServiceTest, CountsAndSumsStayWithinTheirTypes) {
  ASSERT_EQ(
      call("POST", kDocs + ":commit",
           commitOf(Json::array({update("t/big", {{"d", {{"doubleValue", 1.7e308}}}})})), kOperator)
          .status,
      200);
  // Doubles follow IEEE 754: past the largest double the sum is an infinity, stored as one.
  const Reply incremented = call(
      "POST", kDocs + ":commit",
      Json({{"writes",
             Json::array({{{"transform",
                            {{"document", name("t/big")},
                             {"fieldTransforms",
                              Json::array({{{"fieldPath", "d"},
                                            {"increment", {{"doubleValue", 1.7e308}}}}})}}}}})}})
          .dump(),
      kOperator);
  // 1.7e308 plus 1.7e308 is 3.4e308, above the largest double (about 1.8e308), so the stored
  // result is an infinity.
  ASSERT_EQ(incremented.status, 200) << incremented.body.dump();
  EXPECT_EQ(incremented.body["writeResults"][0]["transformResults"][0],
            Json({{"doubleValue", "Infinity"}}));
  const Reply stored = call("GET", kDocs + "/t/big", "", kOperator);
  EXPECT_EQ(stored.body["fields"]["d"], Json({{"doubleValue", "Infinity"}}));

  const struct {
    Json upTo;
    int status;
  } kCases[] = {{-1, 400}, {0, 400}, {"-1", 400}, {1, 200}, {"1", 200}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.upTo.dump());
    Json body = {
        {"structuredAggregationQuery",
         {{"structuredQuery", {{"from", Json::array({{{"collectionId", "t"}}})}}},
          {"aggregations", Json::array({{{"alias", "n"}, {"count", {{"upTo", c.upTo}}}}})}}}};
    const Reply r = call("POST", kDocs + ":runAggregationQuery", body.dump(), kOperator);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    if (c.status == 200) {
      // The collection holds only t/big in this test's fresh database, so the count is 1.
      EXPECT_EQ(r.body[0]["result"]["aggregateFields"]["n"], Json({{"integerValue", "1"}}));
    }
  }
}

TEST_F(HardeningServiceTest, TokensOfAnyShapeOrOfAGoneAccountAnswerUnauthenticated) {
  const Reply created = call("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp",
                             R"({"email": "gone@club.fr", "password": "secret-1"})");
  ASSERT_EQ(created.status, 200) << created.body.dump();
  // The claims are the middle part of the token, between its first and last dots; they are reused
  // below with other headers.
  const std::string idToken = created.body["idToken"];
  const std::string claims = idToken.substr(idToken.find('.') + 1, idToken.rfind('.') -
                                                                       idToken.find('.') - 1);
  // The signature is 64 bytes of filler in base64url, so none of the rebuilt tokens carries a
  // valid signature.
  const std::string signature = base64UrlEncode(std::string(64, 's'));
  auto withHeader = [&](const std::string& header) {
    return base64UrlEncode(header) + "." + claims + "." + signature;
  };
  // The account deletes itself with its own token, after which that token must be refused as well.
  ASSERT_EQ(call("POST", "/identitytoolkit.googleapis.com/v1/accounts:delete",
                 Json({{"idToken", idToken}}).dump())
                .status,
            200);
  const struct {
    const char* name;
    std::string token;
  } kCases[] = {
      {"alg a number", withHeader(R"({"alg": 1, "typ": "JWT"})")},
      {"alg null", withHeader(R"({"alg": null})")},
      {"alg unknown", withHeader(R"({"alg": "none"})")},
      {"kid a number", withHeader(R"({"alg": "ES256", "kid": 5})")},
      {"header a list", withHeader(R"(["ES256"])")},
      {"token of a deleted account", idToken},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Reply r = call("GET", kDocs + "/t/a", "", c.token);
    // Every header shape, and the token of the deleted account, must give 401 UNAUTHENTICATED and
    // not a server error.
    EXPECT_EQ(r.status, 401) << r.body.dump();
    EXPECT_EQ(r.body["error"]["status"], "UNAUTHENTICATED") << r.body.dump();
  }
}

}  // namespace
}  // namespace troka::cloud
