// The trombinoscope reader against a real in-process service on loopback: a federation-style sheet
// drawn by the test (a text page, and a scanned page made of a picture only) is uploaded by a
// coach, read by parseTrombinoscope into the team's trombinoscope document, and the function
// refuses other roles and other clubs' paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <random>

#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/trombinoscope_function.h"
#include "cloud/trombinoscope_parse.h"
#include "core/display/pdf_writer.h"
#include "core/display/png_surface.h"
#include "net/http_client.h"
#include "net/http_types.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Given to the service as its admin token, and used to seed the clubs and to read documents back.
constexpr char kOperator[] = "operator-token-for-tests";
constexpr char kBucket[] = "troka.appspot.com";
// The seniors team of club c1; every call sends it as teamPath unless a case tests another.
constexpr char kTeam[] = "clubs/c1/teams/seniors/app";

// Status and parsed body of a reply; both keep their defaults (0, null) when the request itself
// failed.
struct Reply {
  int status = 0;
  Json body;
};

// The first player uses every label and fills the twelve fields checked below (name included); the
// second has six, and its block starts at its Nom line.
const std::vector<std::vector<std::string>> kPlayerLines = {
    {"Nom : MARTIN", "Prénom : Léo", "N° : 4", "Licence : VT123456", "Né(e) le : 01/02/2000",
     "Date de licence : 15/09/2025", "Sexe : M", "Nationalité : Française",
     "Type de licence : Compétition", "Catégorie : Senior", "Assurance : Option A"},
    {"Nom : KEITA", "Prénom : Amadou", "N° : 5", "Licence : VT654321",
     "Né(e) le : 12/12/1999", "Catégorie : Senior"},
};

// A text sheet: a header, then each player's fields one per line.
std::string textSheet() {
  display::PdfWriter pdf;
  display::TextStyle style;
  style.size = 11;
  // Each player starts 10 below the previous line and each field 6 below the one before; from y
  // 20, the first player's fields land at 36 to 96 and the second's at 112 to 142.
  double y = 20;
  pdf.text({20, y}, "FFBB — Trombinoscope — BC Test — Saison 2025-2026", style);
  for (const auto& player : kPlayerLines) {
    y += 10;
    for (const std::string& line : player) pdf.text({20, y += 6}, line, style);
  }
  return *pdf.finish();
}

// A scanned sheet: the page is one picture, no text layer.
std::string scannedSheet() {
  // Four lines of large black text drawn on a picture; no text layer is written, so the function
  // has to read the page by OCR.
  display::PngSurface picture(1240, 700);
  picture.clear({255, 255, 255});
  display::TextStyle style;
  style.size = 34;
  style.color = {0, 0, 0};
  double y = 60;
  // The lines land at y 130, 200, 270 and 340; they use the "Numéro" label variant.
  for (const char* line : {"Nom : DUPONT", "Prénom : Jean", "Numéro : 12", "Licence : BC654321"})
    picture.text({80, y += 70}, line, style);
  display::PdfWriter pdf;
  // The box keeps the picture's proportions: 1240/700 and 210/118.5 are both about 1.77.
  EXPECT_TRUE(pdf.image(*picture.encodePng(), {0, 0, 210, 118.5}).ok());
  return *pdf.finish();
}

class TrombinoscopeFunctionTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // A random folder name keeps separate runs from sharing a data directory.
    folder_ = fs::temp_directory_path() / ("troka-trombi-" + std::to_string(std::random_device()()));
    CloudOptions options;
    options.dataDir = (folder_ / "cloud").string();
    options.adminToken = kOperator;
    auto opened = CloudService::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    service_ = std::move(*opened);
    server_ = std::make_unique<net::HttpServer>();
    service_->registerRoutes(*server_);
    // Port 0 lets the system pick a free port, which is read back into base_.
    auto port = server_->listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    base_ = "http://127.0.0.1:" + std::to_string(*port);
    server_->start(2);

    // Three accounts: a coach and a player of c1, and a coach of c2.
    coach_ = signUp("coach@c1.fr");
    player_ = signUp("joueur@c1.fr");
    other_ = signUp("coach@c2.fr");
    // Every membership is for team id seniors, so the c2 coach is staff of a team with the same id
    // in another club, which tests the club part of the path.
    const auto member = [](const char* role) {
      return Json{{"role", role},
                  {"memberships", {{{"teamId", "seniors"}, {"role", role}, {"playerId", "4"}}}}};
    };
    // Seeded as the operator. The trombinoscope document starts with only seasonId, so a later
    // read shows whether other fields were kept and whether players was written.
    commit({write("clubs/c1", {{"name", "BC Test"}}),
            write("clubs/c1/teams/seniors", {{"name", "Seniors"}}),
            write("clubs/c1/users/" + uidOf(coach_), member("coach")),
            write("clubs/c1/users/" + uidOf(player_), member("player")),
            write(std::string(kTeam) + "/trombinoscope", {{"seasonId", "2025-2026"}}),
            write("clubs/c2", {{"name", "Autre club"}}),
            write("clubs/c2/users/" + uidOf(other_), member("coach"))},
           kOperator);
  }
  // The data folder is removed last, once the service and the server are stopped.
  void TearDown() override {
    if (service_) service_->shutdown();
    if (server_) server_->stop();
    fs::remove_all(folder_);
  }

  // Sends one request and blocks on a promise until the client's callback delivers the response;
  // an empty token sends no Authorization header, which is how the no-account case is built.
  Reply call(const std::string& method, const std::string& path, std::string body,
             const std::string& token, const std::string& type = "application/json") {
    net::ClientRequest request;
    request.method = method;
    request.url = base_ + path;
    request.body = std::move(body);
    request.headers.push_back({"Content-Type", type});
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    std::promise<Result<net::ClientResponse>> answer;
    net::sendRequest(std::move(request),
                     [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
    auto response = answer.get_future().get();
    EXPECT_TRUE(response.ok());
    if (!response.ok()) return {};
    // The false argument parses without exceptions, so a body that is not JSON does not end the
    // test.
    return {response->status, Json::parse(response->body, nullptr, false)};
  }
  // Returns the new account's idToken, or an empty string when the reply has none.
  std::string signUp(const std::string& email) {
    const Reply r = call("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp",
                         Json{{"email", email}, {"password", "secret-pass"}, {"returnSecureToken", true}}.dump(),
                         "");
    return r.body.value("idToken", "");
  }
  // Asks the service for the token's uid; the membership documents are keyed by it.
  std::string uidOf(const std::string& token) {
    return call("POST", "/functions/whoami", "{}", token).body.value("uid", "");
  }
  // An update write of the whole document at `path`, its fields converted to the wire format.
  static Json write(const std::string& path, const Json& plain) {
    return {{"update", {{"name", documentName("troka", path)}, {"fields", toWireFields(plain)}}}};
  }
  void commit(const std::vector<Json>& writes, const std::string& token) {
    const Reply r = call("POST", "/v1/projects/troka/databases/(default)/documents:commit",
                         Json{{"writes", writes}}.dump(), token);
    // This ASSERT returns only from the helper; the failure is still recorded against the test.
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // Reads as the operator; a reply without fields gives an empty object.
  Json read(const std::string& path) {
    const Reply r =
        call("GET", "/v1/projects/troka/databases/(default)/documents/" + path, "", kOperator);
    return fromWireFields(r.body.value("fields", Json::object()));
  }
  void upload(const std::string& path, const std::string& pdf, const std::string& token) {
    // The object name travels percent-encoded in the query, since it contains slashes.
    const Reply r = call("POST", std::string("/v0/b/") + kBucket + "/o?name=" + net::percentEncode(path),
                         pdf, token, "application/pdf");
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  Reply parse(const std::string& pdfPath, const std::string& teamPath, const std::string& token) {
    // Arguments go under data (the callable form); the answer comes back under result or error.
    return call("POST", "/functions/parseTrombinoscope",
                Json{{"data", {{"pdfPath", pdfPath}, {"teamPath", teamPath}}}}.dump(), token);
  }

  fs::path folder_;
  std::unique_ptr<CloudService> service_;
  std::unique_ptr<net::HttpServer> server_;
  std::string base_;
  std::string coach_, player_, other_;
};

TEST_F(TrombinoscopeFunctionTest, ReadsTheSheetIntoTheTeamDocument) {
  upload("trombinoscopes/c1/2025-2026_1.pdf", textSheet(), coach_);

  const Reply r = parse("trombinoscopes/c1/2025-2026_1.pdf", kTeam, coach_);

  ASSERT_EQ(r.status, 200) << r.body.dump();
  // count is the number of players written, one per block of the text sheet.
  EXPECT_EQ(r.body["result"]["count"], 2);
  const Json doc = read(std::string(kTeam) + "/trombinoscope");
  EXPECT_EQ(doc["seasonId"], "2025-2026");  // other fields kept
  ASSERT_EQ(doc["players"].size(), 2u);
  EXPECT_EQ(doc["players"][0],
            Json({{"name", "Léo MARTIN"}, {"firstName", "Léo"}, {"lastName", "MARTIN"},
                  {"number", "4"}, {"license", "VT123456"}, {"birthdate", "01/02/2000"},
                  {"licenseDate", "15/09/2025"}, {"gender", "M"}, {"nationality", "Française"},
                  {"licenseType", "Compétition"}, {"category", "Senior"},
                  {"assurance", "Option A"}}));
  // The second block was read too, not merged into the first.
  EXPECT_EQ(doc["players"][1]["license"], "VT654321");
}

TEST_F(TrombinoscopeFunctionTest, ReadsAScannedPageByOcr) {
  upload("trombinoscopes/c1/2025-2026_2.pdf", scannedSheet(), coach_);

  const Reply r = parse("trombinoscopes/c1/2025-2026_2.pdf", kTeam, coach_);

  ASSERT_EQ(r.status, 200) << r.body.dump();
  const Json players = read(std::string(kTeam) + "/trombinoscope")["players"];
  // The scanned page holds one player, whose fields come from the OCR text alone.
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(players[0]["lastName"], "DUPONT");
  EXPECT_EQ(players[0]["number"], "12");
  EXPECT_EQ(players[0]["license"], "BC654321");
}

TEST_F(TrombinoscopeFunctionTest, OnlyStaffOfTheTeamAndOnlyTheirClubsPaths) {
  upload("trombinoscopes/c1/2025-2026_1.pdf", textSheet(), coach_);
  // The c2 file exists, so the 400 returned for it comes from the path check and not from a
  // missing file.
  upload("trombinoscopes/c2/2025-2026_1.pdf", textSheet(), other_);
  // Expected statuses follow the error table: 401 not signed in, 403 not staff, 400 bad path, 404
  // missing file. The path with ".." starts in c1's folder yet is refused, and c2's team is
  // refused as not staff.
  const struct {
    const char* what;
    std::string pdfPath, teamPath, token;
    int status;
  } kCases[] = {
      {"a player", "trombinoscopes/c1/2025-2026_1.pdf", kTeam, player_, 403},
      {"no account", "trombinoscopes/c1/2025-2026_1.pdf", kTeam, "", 401},
      {"a coach of another club", "trombinoscopes/c1/2025-2026_1.pdf", kTeam, other_, 403},
      {"another club's file", "trombinoscopes/c2/2025-2026_1.pdf", kTeam, coach_, 400},
      {"a path climbing out", "trombinoscopes/c1/../c2/2025-2026_1.pdf", kTeam, coach_, 400},
      {"another club's team", "trombinoscopes/c2/2025-2026_1.pdf", "clubs/c2/teams/seniors/app",
       coach_, 403},
      {"not a team root", "trombinoscopes/c1/2025-2026_1.pdf", "clubs/c1/users", coach_, 400},
      {"a missing file", "trombinoscopes/c1/none.pdf", kTeam, coach_, 404},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(parse(c.pdfPath, c.teamPath, c.token).status, c.status);
  }
  // None of the refused calls wrote players into the team document.
  EXPECT_FALSE(read(std::string(kTeam) + "/trombinoscope").contains("players"));
}

// A sheet of `pages` pages, each with one line of text.
std::string longSheet(int pages) {
  display::PdfWriter pdf;
  display::TextStyle style;
  for (int i = 0; i < pages; ++i) {
    // A page is added before every page but the first, so the sheet has exactly `pages` pages.
    if (i > 0) pdf.addPage();
    pdf.text({20, 20}, "Nom : PAGE" + std::to_string(i), style);
  }
  return *pdf.finish();
}

// One blank page (so read by OCR) of 200 by 200 inches, written by hand: the reader rebuilds
// the missing cross-reference table.
const std::string kHugePage =
    "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 14400 14400] >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

TEST_F(TrombinoscopeFunctionTest, SheetsPastTheBoundsAreRefusedBeforeTheyAreRead) {
  // 50 pages are read and 51 are refused. kHugePage is 14400 points square, which is 200 inches;
  // at 300 dpi that is 60000 by 60000, or 3.6 billion pixels, far above kMaxOcrPixels.
  const struct {
    const char* what;
    std::string pdf;
    int status;
    const char* message;
  } kCases[] = {
      {"pages at the bound", longSheet(kMaxPdfPages), 200, ""},
      {"pages past the bound", longSheet(kMaxPdfPages + 1), 400, "PDF trop long : 50 pages"},
      {"a scanned page of 200 by 200 inches", kHugePage, 400, "Page trop grande"},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file name, from bound-1.pdf on, so uploads do not replace one
    // another.
    const std::string path = "trombinoscopes/c1/bound-" + std::to_string(++n) + ".pdf";
    upload(path, c.pdf, coach_);
    const Reply r = parse(path, kTeam, coach_);
    EXPECT_EQ(r.status, c.status) << r.body.dump();
    // A refusal is checked for its status name and for part of its French message.
    if (c.status != 200) {
      EXPECT_EQ(r.body["error"]["status"], "INVALID_ARGUMENT") << r.body.dump();
      EXPECT_NE(r.body["error"]["message"].get<std::string>().find(c.message), std::string::npos)
          << r.body.dump();
    }
  }
}

// "Nom du Club" is not a known label and is skipped. The second line splits on double spaces and
// the third on "|" and " · ". The empty Prénom is not stored, so the last entry is named by its
// last name alone.
TEST(TrombinoscopeParseTest, FieldsSharingALineAndLabelVariants) {
  const Json players = parseTrombinoscopeText(
      "Nom du Club : BC Test\n"
      "Nom : PETIT   Prénom : Noah   Numéro : 7\n"
      "N° de licence: VT1 | Date de naissance : 03/03/2003 · Genre : M\n"
      "Nom : SANS-PRENOM\n"
      "Prénom : \n");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0], Json({{"name", "Noah PETIT"}, {"lastName", "PETIT"}, {"firstName", "Noah"},
                              {"number", "7"}, {"license", "VT1"}, {"birthdate", "03/03/2003"},
                              {"gender", "M"}}));
  EXPECT_EQ(players[1]["name"], "SANS-PRENOM");
}

}  // namespace
}  // namespace troka::cloud
