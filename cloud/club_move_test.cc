// Moving a club from a desktop's own service to a club server, both real services on loopback
// (SQLite in temporary folders), through their HTTP APIs with real identity tokens.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/club_create.h"
#include "cloud/club_import.h"
#include "cloud/club_import_code.h"
#include "cloud/club_import_functions.h"
#include "net/http_client.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Bearer token the services accept as the operator's, passed to each Service as its adminToken.
constexpr char kOperator[] = "operator-token-for-tests";
constexpr char kAdmin[] = "admin@club.test";
constexpr char kPassword[] = "secret-pass";
// A PNG signature followed by 64 filler bytes. The test compares the bytes served back with it
// exactly.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, 'x');

struct Reply {
  int status = 0;
  Json body;
  std::string text;
};

// Sends one HTTP request and waits for the callback through a promise, so the tests read like
// synchronous code. A transport failure returns status 0 with the error message as text.
Reply send(const std::string& method, const std::string& url, const std::string& body,
           const std::string& token, const std::string& type = "application/json") {
  net::ClientRequest request;
  request.method = method;
  request.url = url;
  request.body = body;
  request.headers.push_back({"Content-Type", type});
  if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
  std::promise<Result<net::ClientResponse>> answer;
  net::sendRequest(std::move(request),
                   [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
  auto response = answer.get_future().get();
  if (!response) return {0, Json(), response.error().message};
  // Parsing does not throw: a non-JSON body gives a discarded value, and the raw text is kept for
  // failure messages.
  return {response->status, Json::parse(response->body, nullptr, false), response->body};
}

// One service on loopback, its data in `folder`/cloud (where the operator's commands write).
struct Service {
  // desktops turns on createLocalClub. maxDocumentBytes lets one test start a server that refuses
  // large documents.
  Service(const fs::path& folder, bool desktops, std::size_t maxDocumentBytes = 16u << 20)
      : folder(folder) {
    CloudOptions options;
    options.dataDir = (folder / "cloud").string();
    options.adminToken = kOperator;
    options.localClubCreation = desktops;
    options.maxDocumentBytes = maxDocumentBytes;
    auto opened = CloudService::open(options);
    EXPECT_TRUE(opened.ok()) << opened.error().message;
    service = std::move(*opened);
    service->registerRoutes(server);
    // Port 0 lets the system pick a free port, and the base address is built from the one it
    // chose.
    base = "http://127.0.0.1:" + std::to_string(*server.listen("127.0.0.1", 0));
    server.start(3);
  }
  ~Service() {
    // The service is shut down before the HTTP server stops.
    service->shutdown();
    server.stop();
  }

  Reply function(const std::string& name, const Json& body, const std::string& token = "") {
    return send("POST", base + "/functions/" + name, body.dump(), token);
  }
  // verb is "signUp" to create the account or "signInWithPassword" to sign in again. Either way
  // the identity token is returned, or empty on failure.
  std::string account(const std::string& email, const char* verb = "signUp") {
    const Reply r = send("POST", base + "/identitytoolkit.googleapis.com/v1/accounts:" + verb,
                         Json{{"email", email}, {"password", kPassword}, {"returnSecureToken", true}}
                             .dump(),
                         "");
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body.value("idToken", "");
  }
  std::string uidOf(const std::string& token) {
    return function("whoami", Json::object(), token).body.value("uid", "");
  }
  // Writes plain fields through the public commit API, by default with the operator token so that
  // no access rules stand in the way.
  void commit(const std::vector<std::pair<std::string, Json>>& documents,
              const std::string& token = kOperator) {
    Json writes = Json::array();
    for (const auto& [path, plain] : documents) {
      writes.push_back(
          {{"update", {{"name", documentName("troka", path)}, {"fields", toWireFields(plain)}}}});
    }
    const Reply r = send("POST", base + "/v1/projects/troka/databases/(default)/documents:commit",
                         Json{{"writes", writes}}.dump(), token);
    ASSERT_EQ(r.status, 200) << r.text;
  }
  // The plain fields of `path`, or null when it cannot be read.
  Json read(const std::string& path, const std::string& token = kOperator) {
    const Reply r =
        send("GET", base + "/v1/projects/troka/databases/(default)/documents/" + path, "", token);
    // Any non-200 answer, whether not found or access refused, becomes null. The tests use is_null
    // to assert that a document is absent.
    if (r.status != 200) return nullptr;
    return fromWireFields(r.body.value("fields", Json::object()));
  }
  // A new import code for `email`, issued `ageDays` ago.
  std::string importCode(const std::string& email, int ageDays = 0) {
    // The code is created straight in the data folder's store while the service runs, as the
    // operator's command does.
    auto engine = openOperatorStore(folder.string(), "");
    EXPECT_TRUE(engine.ok());
    // The issue time is moved back ageDays × 86400 × 10⁶ microseconds. For example, 8 days is
    // 691200000000, which puts the code past its seven-day validity.
    auto code = createImportCode(**engine, email,
                                 systemMicros() - ageDays * 24LL * 3600 * 1000000);
    (*engine)->close();
    return code ? code->code : "";
  }

  fs::path folder;
  std::unique_ptr<CloudService> service;
  net::HttpServer server;
  std::string base;
};

class ClubMoveTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A random folder name keeps concurrent test runs from sharing data.
    root_ = fs::temp_directory_path() / ("troka-move-" + std::to_string(std::random_device()()));
    desktop_ = std::make_unique<Service>(root_ / "desktop", true);
  }
  void TearDown() override {
    // The desktop service is stopped before its folder is removed.
    desktop_.reset();
    fs::remove_all(root_);
  }

  // A club created on the desktop as the application does it: its administrator, a roster that
  // names him, a logo whose address a document keeps, and a player invited with his own account.
  void createClub() {
    // createLocalClub answers the club id and an invitation token. Accepting the invitation with
    // the new account makes it the club's administrator.
    const Reply created =
        desktop_->function("createLocalClub", {{"name", "BC Move"}, {"email", kAdmin}});
    ASSERT_EQ(created.status, 200) << created.text;
    club_ = created.body.value("clubId", "");
    adminToken_ = desktop_->account(kAdmin);
    ASSERT_EQ(desktop_->function("acceptInvite",
                                 {{"clubId", club_},
                                  {"inviteToken", created.body.value("inviteToken", "")}},
                                 adminToken_)
                  .status,
              200);
    localUid_ = desktop_->uidOf(adminToken_);
    // Uploads the logo with the administrator's token. Its download token then goes into the club
    // document's logoUrl, which the move must rewrite.
    const Reply logo =
        send("POST", desktop_->base + "/v0/b/troka.appspot.com/o?name=clubs-logos%2F" + club_ +
                         ".png",
             kPng, adminToken_, "image/png");
    ASSERT_EQ(logo.status, 200) << logo.text;
    const std::string logoUrl = desktop_->base + "/v0/b/troka.appspot.com/o/clubs-logos%2F" +
                                club_ + ".png?alt=media&token=" +
                                logo.body.value("downloadTokens", "");
    const std::string player = desktop_->uidOf(desktop_->account("player@club.test"));
    // The club document names the local uid in adminUids, and the roster links it as a map key.
    // Both must carry the server's uid after the move. The player is the one other member.
    desktop_->commit({{"clubs/" + club_, {{"name", "BC Move"}, {"logoUrl", logoUrl},
                                          {"adminUids", {localUid_}}}},
                      {"clubs/" + club_ + "/teams/seniors/app/roster",
                       {{"players", {{{"id", 4}, {"name", "Léo"}}}},
                        {"links", {{localUid_, "4"}}}}},
                      {"clubs/" + club_ + "/users/" + player,
                       {{"email", "player@club.test"}, {"role", "player"}}}});
  }

  // Moves the club to `server` and answers the final status of the move.
  Json move(Service& server, const std::string& code) {
    const Reply started = desktop_->function("moveClubToServer",
                                             {{"clubId", club_},
                                              {"server", server.base},
                                              {"code", code},
                                              {"email", kAdmin},
                                              {"password", kPassword}},
                                             adminToken_);
    EXPECT_EQ(started.status, 200) << started.text;
    // Polls for up to 200 × 50 ms = 10 s. Any state other than "running" ends the wait, including
    // "idle".
    for (int i = 0; i < 200; ++i) {
      const Json status = desktop_->function("clubMoveStatus", Json::object(), adminToken_).body;
      if (status.value("state", "") != "running") return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {{"state", "timed out"}};
  }

  fs::path root_;
  std::unique_ptr<Service> desktop_;
  std::string club_, adminToken_, localUid_;
};

TEST_F(ClubMoveTest, MovesDocumentsAndFilesAndMakesTheMoverAdministrator) {
  createClub();
  Service server(root_ / "server", false);

  const Json status = move(server, server.importCode(kAdmin));

  // ASSERT here, since the checks that follow mean nothing if the move failed.
  ASSERT_EQ(status.value("state", ""), "done") << status.dump();
  // Only the player is listed: the administrator is the caller and is excluded.
  EXPECT_EQ(status["otherMembers"].size(), 1u);
  EXPECT_EQ(status["otherMembers"][0].value("email", ""), "player@club.test");
  // Signed in there as the same administrator, under the account that server gave him.
  const std::string token = server.account(kAdmin, "signInWithPassword");
  const std::string uid = server.uidOf(token);
  // The server gives the same address its own account, so the uids differ and the rewriting is
  // what the checks below test.
  ASSERT_NE(uid, localUid_);
  const Json club = server.read("clubs/" + club_, token);
  ASSERT_TRUE(club.is_object()) << "the administrator cannot read his club";
  // adminUids held only the local uid and now holds only the server's.
  EXPECT_EQ(club["adminUids"], Json::array({uid}));
  EXPECT_EQ(server.read("clubs/" + club_ + "/users/" + uid).value("role", ""), "admin");
  EXPECT_EQ(server.read("user_clubs/" + uid + "/clubs/" + club_, token).value("role", ""), "admin");
  EXPECT_EQ(server.read("clubs/" + club_ + "/teams/seniors/app/roster", token)["links"],
            Json({{uid, "4"}}));
  // The test's own commits never wrote this document, so it came along from the club as the
  // desktop created it.
  EXPECT_EQ(server.read("clubs/" + club_ + "/teams/seniors").value("name", ""), "Seniors");
  // The logo's address now leads to the server's copy.
  const std::string logoUrl = club.value("logoUrl", "");
  // rfind at position 0 checks that the address starts with the server's base.
  EXPECT_EQ(logoUrl.rfind(server.base + "/", 0), 0u) << logoUrl;
  // Fetched without a token: the download token in the address is enough.
  EXPECT_EQ(send("GET", logoUrl, "", "").text, kPng);
  // The desktop's own copy is untouched.
  EXPECT_EQ(desktop_->read("clubs/" + club_ + "/users/" + localUid_).value("role", ""), "admin");
}

TEST_F(ClubMoveTest, RefusesAClubIdTheServerAlreadyHolds) {
  createClub();
  Service server(root_ / "server", false);
  // Only a document below the club exists on the server, with no club document. That is enough for
  // the id to count as taken.
  server.commit({{"clubs/" + club_ + "/teams/u13", {{"name", "U13"}}}});

  const Json status = move(server, server.importCode(kAdmin));

  EXPECT_EQ(status.value("state", ""), "failed");
  EXPECT_EQ(status.value("message", "").rfind("Ce serveur a déjà un club « " + club_ + " »", 0),
            0u)
      << status.dump();
  // The refusal wrote nothing, so the club document is still absent.
  EXPECT_TRUE(server.read("clubs/" + club_).is_null());
}

TEST_F(ClubMoveTest, RefusesCodesThatAreWrongUsedExpiredOrForAnotherAddress) {
  createClub();
  Service server(root_ / "server", false);
  const std::string used = server.importCode(kAdmin);
  // This import uses up the code on another club id. Its result must be 200 for the "used" case
  // below to mean anything.
  ASSERT_EQ(server
                .function("importClub",
                          {{"code", used},
                           {"clubId", "elsewhere"},
                           {"documents", {{{"path", "clubs/elsewhere"}, {"fields", Json::object()}}}}},
                          server.account(kAdmin))
                .status,
            200);
  const struct {
    const char* name;
    std::string code;
    std::string expected;
  } kCases[] = {
      {"wrong", "not-a-code", "Code d'import invalide ou déjà utilisé."},
      {"used", used, "Code d'import invalide ou déjà utilisé."},
      {"expired", server.importCode(kAdmin, 8),
       "Ce code d'import a expiré. Demandez-en un nouveau à l'exploitant du serveur."},
      {"other address", server.importCode("other@club.test"),
       "Ce code d'import est destiné à une autre adresse e-mail."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts a new move. A failed move leaves running false, so the next start is
    // accepted.
    const Json status = move(server, c.code);
    EXPECT_EQ(status.value("state", ""), "failed");
    EXPECT_EQ(status.value("message", ""), c.expected);
  }
  // None of the refused codes led to a write.
  EXPECT_TRUE(server.read("clubs/" + club_).is_null());
}

TEST_F(ClubMoveTest, AFailedTransferLeavesNothingAndCanBeTriedAgain) {
  createClub();
  // A server that refuses one of the club's documents (too large for it): the files have gone,
  // the documents have not, and the code is still good.
  desktop_->commit({{"clubs/" + club_ + "/teams/seniors/app/archive",
                     {{"notes", std::string(8000, 'n')}}}});
  const std::string code = [&] {
    // Documents over 4096 bytes are refused here, so the 8000-character archive fails the move
    // after the logo has gone. The store lives in root_/"server", which the next service reopens.
    Service small(root_ / "server", false, 4096);
    const std::string issued = small.importCode(kAdmin);
    const Json status = move(small, issued);
    EXPECT_EQ(status.value("state", ""), "failed");
    EXPECT_NE(status.value("message", "").find("trop volumineux"), std::string::npos)
        << status.dump();
    // The commit is all or nothing: neither the club document nor the seniors team reached the
    // store.
    EXPECT_TRUE(small.read("clubs/" + club_).is_null());
    EXPECT_TRUE(small.read("clubs/" + club_ + "/teams/seniors").is_null());
    return issued;
  }();

  // The same folder with the default limit: the code is still unused, and the logo is simply
  // written again.
  Service server(root_ / "server", false);
  const Json status = move(server, code);

  EXPECT_EQ(status.value("state", ""), "done") << status.dump();
  EXPECT_EQ(server.read("clubs/" + club_ + "/teams/seniors/app/archive").value("notes", "").size(),
            8000u);
}

// A commit that fails inside the engine writes nothing and leaves the code usable.
class FailingCommits : public Engine {
 public:
  // Forwards every call to inner_ except commits covering more than one path while fail is set.
  explicit FailingCommits(Engine& inner) : inner_(inner) {}
  bool fail = true;
  Result<std::optional<Document>> get(const std::string& p) override { return inner_.get(p); }
  Result<std::vector<Document>> listCollection(const std::string& p) override {
    return inner_.listCollection(p);
  }
  Result<std::vector<Document>> listCollectionGroup(const std::string& id) override {
    return inner_.listCollectionGroup(id);
  }
  Result<std::vector<Document>> listDescendants(const std::string& p) override {
    return inner_.listDescendants(p);
  }
  Result<CommitOutcome> commit(const std::vector<std::string>& paths,
                               const DecideWrites& decide) override {
    // importClub commits at least the code and the index, so it always hits this. A single-path
    // commit still goes through.
    if (fail && paths.size() > 1) return makeError(ErrorCode::kUnavailable, "disk full");
    return inner_.commit(paths, decide);
  }
  Result<std::vector<Change>> changesAfter(std::int64_t a, int l) override {
    return inner_.changesAfter(a, l);
  }
  Result<std::int64_t> lastSequence() override { return inner_.lastSequence(); }
  Result<std::int64_t> firstRetainedSequence() override { return inner_.firstRetainedSequence(); }
  void onChanges(std::function<void()> c) override { inner_.onChanges(std::move(c)); }
  // Does nothing, so the test closes the real engine itself.
  void close() override {}

 private:
  Engine& inner_;
};

TEST(ClubImportCommitTest, AFailedCommitWritesNothingAndKeepsTheCode) {
  const fs::path folder =
      fs::temp_directory_path() / ("troka-import-" + std::to_string(std::random_device()()));
  auto sqlite = openSqliteEngine(folder.string());
  ASSERT_TRUE(sqlite.ok());
  FailingCommits engine(**sqlite);
  FunctionRegistry registry;
  // No storage and only a bucket name: importClubFile would refuse, but this test only calls
  // importClub.
  registerClubImportFunctions(registry, engine, nullptr, {"troka.appspot.com"});
  // The code is created on the real engine, so it does not pass through the failing wrapper.
  auto code = createImportCode(**sqlite, kAdmin, systemMicros());
  ASSERT_TRUE(code.ok());
  const Caller caller{"uid-1", kAdmin};
  const Json request = {{"code", code->code},
                        {"clubId", "bc"},
                        {"fromUid", "local-1"},
                        {"documents",
                         {{{"path", "clubs/bc"}, {"fields", toWireFields({{"name", "BC"}})}},
                          {{"path", "clubs/bc/users/local-1"},
                           {"fields", toWireFields({{"role", "admin"}})}}}}};

  const Result<Json> failed = (*registry.find("importClub"))(caller, request);
  // Listed before the retry, so it shows what the failed attempt left.
  const auto listed = (*sqlite)->listDescendants("clubs/bc");
  engine.fail = false;
  const Result<Json> retried = (*registry.find("importClub"))(caller, request);

  EXPECT_FALSE(failed.ok());
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed->empty());
  ASSERT_TRUE(retried.ok()) << retried.error().message;
  // On retry the member document is found under the caller's uid, renamed from fromUid's, and none
  // remains under the old uid.
  EXPECT_TRUE((*(*sqlite)->get("clubs/bc/users/uid-1")).has_value());
  EXPECT_FALSE((*(*sqlite)->get("clubs/bc/users/local-1")).has_value());
  (*sqlite)->close();
  fs::remove_all(folder);
}

// The rewriting of account ids and file addresses, on typed fields.
TEST(ClubImportRewriteTest, ReplacesOnlyWholeAccountIdsAndMovedFileAddresses) {
  // "old school" and "older" contain the old id without being equal to it. Only exact values, map
  // keys and path segments change.
  std::vector<ImportedDocument> documents = {
      {"clubs/c/users/old", toWireFields({{"by", "old"}, {"note", "old school"}})},
      {"clubs/c/teams/t/app/roster",
       toWireFields({{"links", {{"old", "4"}}},
                     {"list", {"old", "older"}},
                     {"logo", "http://127.0.0.1:1/v0/b/b/o/x.png?alt=media&token=T1"},
                     {"other", "http://127.0.0.1:1/v0/b/b/o/y.png?alt=media&token=T2"}})},
  };

  replaceAccountId(documents, "old", "new");
  // Only the address whose token is in the map is replaced. The T2 address is left as it was.
  replaceDownloadUrls(documents, {{"T1", "https://club.example/v0/b/b/o/x.png?alt=media&token=N"}});

  EXPECT_EQ(documents[0].path, "clubs/c/users/new");
  EXPECT_EQ(fromWireFields(documents[0].fields), Json({{"by", "new"}, {"note", "old school"}}));
  EXPECT_EQ(fromWireFields(documents[1].fields),
            Json({{"links", {{"new", "4"}}},
                  {"list", {"new", "older"}},
                  {"logo", "https://club.example/v0/b/b/o/x.png?alt=media&token=N"},
                  {"other", "http://127.0.0.1:1/v0/b/b/o/y.png?alt=media&token=T2"}}));
}

TEST(ClubImportRewriteTest, RefusesDocumentsOutsideTheClubOrMalformed) {
  const auto doc = [](const std::string& path, Json fields = Json::object()) {
    return Json{{"path", path}, {"fields", fields}};
  };
  // Each case breaks one rule of checkImportedDocuments with a 256-byte document limit. "too
  // large" exceeds it with 300 characters, and "prefix only" checks that "c2" is not taken for
  // "c".
  const struct {
    const char* name;
    Json documents;
  } kCases[] = {
      {"empty", Json::array()},
      {"other club", Json::array({doc("clubs/c"), doc("clubs/d/teams/t")})},
      {"prefix only", Json::array({doc("clubs/c"), doc("clubs/c2/teams/t")})},
      {"outside clubs", Json::array({doc("clubs/c"), doc("user_clubs/u/clubs/c")})},
      {"internal path", Json::array({doc("clubs/c"), doc("clubs/c/__x__/y")})},
      {"twice", Json::array({doc("clubs/c"), doc("clubs/c")})},
      {"no club document", Json::array({doc("clubs/c/teams/t")})},
      {"bad value", Json::array({doc("clubs/c", {{"a", {{"weirdValue", 1}}}})})},
      {"too large", Json::array({doc("clubs/c", toWireFields({{"a", std::string(300, 'a')}}))})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto checked = checkImportedDocuments("c", c.documents, 256);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().code, ErrorCode::kInvalidArgument);
  }
  // The positive control: a club document and a document below it pass under the same limit.
  EXPECT_TRUE(checkImportedDocuments("c", Json::array({doc("clubs/c"), doc("clubs/c/teams/t")}), 256)
                  .ok());
}

}  // namespace
}  // namespace troka::cloud
