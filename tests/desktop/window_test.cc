// troka-desktop under a virtual X server: the window opens at 1440 × 900 on the core's welcome
// screen, and a copy of the program updates itself from a release server on loopback. The tests
// start their own Xvfb on a free display and end everything they started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "base/base64.h"
#include "base/html.h"
#include "base/json.h"
#include "net/http_client.h"
#include "net/http_server.h"
#include "net/test_certificates.h"
#include "shell/bridge/process.h"

namespace troka::shell {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Starts `argv` with its standard output and error in `logPath`; keeps `keepFd` open in the child,
// and reads its standard input from `inputFd` when given.
pid_t start(const std::vector<std::string>& argv, const std::string& logPath, int keepFd = -1,
            int inputFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (inputFd >= 0) dup2(inputFd, STDIN_FILENO);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the occurrences of `part` in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

constexpr char kAdminEmail[] = "coach@plateau.test";
constexpr char kAdminPassword[] = "secret-plateau";

// A request with the project's own client; the status is 0 and the body the reason when no
// answer came.
struct Reply {
  int status = 0;
  std::string body;
  Json json() const { return Json::parse(body, nullptr, false); }
};
Reply send(const std::string& method, const std::string& url, const Json& body = nullptr,
           const std::string& token = "") {
  net::ClientRequest request;
  request.method = method;
  request.url = url;
  if (!body.is_null()) {
    request.body = body.dump();
    request.headers.push_back({"Content-Type", "application/json"});
  }
  if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
  std::promise<Result<net::ClientResponse>> answer;
  net::sendRequest(std::move(request),
                   [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
  auto response = answer.get_future().get();
  if (!response) return {0, response.error().message};
  return {response->status, response->body};
}

// The administrator's sign-in with his password on the service at `base`.
Reply signInOn(const std::string& base) {
  return send("POST", base + "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
              {{"email", kAdminEmail}, {"password", kAdminPassword}, {"returnSecureToken", true}});
}

// An Ed25519 key pair made for one test; the program under test receives only the public half.
struct ReleaseKey {
  std::string publicKey = std::string(crypto_sign_PUBLICKEYBYTES, '\0');
  std::string secretKey = std::string(crypto_sign_SECRETKEYBYTES, '\0');
  ReleaseKey() {
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
  }
  // What the release process publishes: the signature of the version, a line feed, the program.
  std::string sign(const std::string& version, const std::string& program) const {
    const std::string message = version + "\n" + program;
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.data()));
    return base64Encode(signature);
  }
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("troka-window-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    xvfb_ = start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   "1920x1080x24", "-nolisten", "tcp"},
                  (dir_ / "xvfb.log").string(), fds[1]);
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << readFile(dir_ / "xvfb.log");
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  }

  void TearDown() override {
    if (driver_ >= 0) close(driver_);
    stop(app_);
    for (const pid_t server : servers_) stop(server);
    (void)net::setExtraCaFile("");
    if (releases_) releases_->stop();
    stop(xvfb_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Waits until the shell's log holds `line` at least `count` times.
  bool waitForLogCount(const std::string& line, std::size_t count, std::chrono::seconds limit) {
    const auto deadline = steady_clock::now() + limit;
    while (steady_clock::now() < deadline) {
      if (occurrences(readFile(dir_ / "shell.log"), line) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // Waits until the shell's log holds every one of `lines`.
  bool waitForLog(const std::vector<std::string>& lines, std::chrono::seconds limit) {
    const auto deadline = steady_clock::now() + limit;
    while (steady_clock::now() < deadline) {
      const std::string log = readFile(dir_ / "shell.log");
      bool all = true;
      for (const auto& line : lines) all = all && log.find(line) != std::string::npos;
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  std::string capture(const std::string& program, const std::vector<std::string>& args) {
    auto run = runProcess(program, args, /*captureOutput=*/true);
    return run.ok() && run->succeeded() ? run->output : "";
  }

  // Serves a feed offering `version` of `program` with `signature` on loopback and returns the
  // feed's address.
  std::string serveRelease(const std::string& version, const std::string& program,
                           const std::string& signature) {
    releases_ = std::make_unique<net::HttpServer>();
    releases_->route("GET", "/download/updater/latest.json",
                     [this](const net::HttpRequest&, net::Respond respond) {
                       respond(net::HttpResponse::text(200, feed_, "application/json"));
                     });
    releases_->route("GET", "/download/troka-desktop-new",
                     [program](const net::HttpRequest&, net::Respond respond) {
                       respond(net::HttpResponse::text(200, program, "application/octet-stream"));
                     });
    auto port = releases_->listen("127.0.0.1", 0);
    if (!port.ok()) return "";
    const std::string base = "http://127.0.0.1:" + std::to_string(*port);
    feed_ = Json{{"version", version},
                 {"notes", "Nouveau tableau de marque."},
                 {"url", base + "/download/troka-desktop-new"},
                 {"signature", signature}}
                .dump();
    releases_->start(1);
    return base + "/download/updater/latest.json";
  }

  // Installs a copy of troka-desktop in its own folder and starts it against `feedUrl` with the
  // release key's public half, every dialog answered "accept".
  fs::path startInstalledCopy(const std::string& feedUrl, const ReleaseKey& key) {
    const fs::path installed = dir_ / "installed" / "troka-desktop";
    fs::create_directories(installed.parent_path());
    fs::copy_file(TROKA_DESKTOP_BINARY, installed);
    setenv("TROKA_UPDATE_FEED_URL", feedUrl.c_str(), 1);
    setenv("TROKA_UPDATE_PUBLIC_KEY", base64Encode(key.publicKey).c_str(), 1);
    setenv("TROKA_TEST_DIALOG_REPLY", "accept", 1);
    app_ = start({installed.string(), "--depuis-le-test"}, (dir_ / "shell.log").string());
    unsetenv("TROKA_UPDATE_FEED_URL");
    unsetenv("TROKA_UPDATE_PUBLIC_KEY");
    unsetenv("TROKA_TEST_DIALOG_REPLY");
    return installed;
  }

  // Starts troka-desktop with its test hooks, driven through its standard input (see
  // driveFromStandardInput in the shell), trusting the authority of `caFile` when given; waits for
  // the page to have loaded, and for its welcome screen unless `signedIn`. The page's core is
  // made anew as the page loads, so what is sent before then may go to a core that is dropped.
  void startDriven(bool signedIn = false, const std::string& caFile = "") {
    const std::string loaded = "[shell] page chargée";
    const std::size_t loads = occurrences(readFile(dir_ / "shell.log"), loaded);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    if (!caFile.empty()) setenv("TROKA_CA_FILE", caFile.c_str(), 1);
    app_ = start({TROKA_DESKTOP_BINARY, "--test-hooks"}, (dir_ / "shell.log").string(), -1, fds[0]);
    unsetenv("TROKA_CA_FILE");
    close(fds[0]);
    driver_ = fds[1];
    ASSERT_TRUE(waitForLogCount(loaded, loads + 1, std::chrono::seconds(90)))
        << readFile(dir_ / "shell.log");
    if (signedIn) return;
    ASSERT_TRUE(waitForLog({"[shell] écran d'accueil affiché"}, std::chrono::seconds(90)))
        << readFile(dir_ / "shell.log");
  }
  void quit() {
    close(driver_);
    driver_ = -1;
    stop(app_);
    app_ = -1;
  }
  // A page event, as the page sends it when the user acts on an element with `action`.
  void act(const std::string& action, const Json& args = Json::object(),
           const std::string& kind = "click") {
    const std::string line =
        Json{{"t", "ev"}, {"kind", kind}, {"action", action}, {"args", args}}.dump() + "\n";
    ASSERT_EQ(write(driver_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  // Waits until the page's markup holds `text`; answers the markup seen last.
  std::string waitForPage(const std::string& text, std::chrono::seconds limit) {
    const fs::path dump = dir_ / "page.html";
    const auto deadline = steady_clock::now() + limit;
    std::string page;
    while (steady_clock::now() < deadline) {
      const std::string line = "dump " + dump.string() + "\n";
      if (write(driver_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      page = readFile(dump);
      if (page.find(text) != std::string::npos) return page;
    }
    ADD_FAILURE() << "« " << text << " » absent de la page :\n"
                  << page.substr(0, 3000) << "\n" << readFile(dir_ / "shell.log");
    return page;
  }

  // From the welcome screen: "Créer mon club", then the club's set-up with one player, Léa
  // Martinez, up to the application's players.
  void createClubWithAPlayer() {
    act("trokaWelcomeCreate");
    waitForPage("invite-club-name", std::chrono::seconds(20));
    act("submitLocalClub",
        {{"clubName", "Étoile du Plateau"}, {"email", kAdminEmail}, {"password", kAdminPassword},
         {"confirm", kAdminPassword}},
        "submit");
    waitForPage("Lancer mon club", std::chrono::seconds(60));
    for (const auto& [field, value] :
         std::vector<std::pair<std::string, std::string>>{
             {"name", "Étoile du Plateau"}, {"shortName", "EDP"}, {"category", "Seniors"},
             {"season", "2025-26"}}) {
      act("setup-field", {{"field", field}, {"value", value}}, "input");
    }
    act("setup-row-add");
    for (const auto& [field, value] : std::vector<std::pair<std::string, std::string>>{
             {"number", "7"}, {"firstName", "Léa"}, {"lastName", "Martinez"}}) {
      act("setup-row-field", {{"row", "0"}, {"field", field}, {"value", value}}, "input");
    }
    act("setup-launch");
    waitForPage("id=\"setup-success\"", std::chrono::seconds(30));
    act("setup-open-app");
    showPlayers();
  }

  // The application's players, once it shows.
  void showPlayers() {
    waitForPage("fm-app-shell", std::chrono::seconds(60));
    act("nav-go", {{"target", "players-view"}});
    waitForPage("Martinez", std::chrono::seconds(30));
  }

  // Starts the real `troka serve` on loopback over HTTPS with `certificates`, its data in
  // `dir_`/`name`; answers its address ("https://127.0.0.1:<port>"), empty when it did not start.
  std::string startClubServer(const std::string& name, const net::TestCertificates& certificates) {
    const fs::path log = dir_ / (name + ".log");
    servers_.push_back(start({TROKA_SERVER_BINARY, "serve", "--host", "127.0.0.1", "--port", "0",
                              "--data", (dir_ / name).string(), "--tls-cert",
                              certificates.certFile, "--tls-key", certificates.keyFile},
                             log.string()));
    const std::regex ready(R"(TROKA est prêt : (https://127\.0\.0\.1:[0-9]+)/)");
    const auto deadline = steady_clock::now() + std::chrono::seconds(60);
    while (steady_clock::now() < deadline) {
      std::smatch match;
      const std::string text = readFile(log);
      if (std::regex_search(text, match, ready)) return match[1];
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ADD_FAILURE() << "troka serve n'a pas démarré :\n" << readFile(log);
    return "";
  }

  // The operator's import code for the administrator, from `troka club import-code`.
  std::string importCode(const std::string& name) {
    auto run = runProcess(TROKA_SERVER_BINARY,
                          {"club", "import-code", "--email", kAdminEmail, "--data",
                           (dir_ / name).string()},
                          /*captureOutput=*/true);
    EXPECT_TRUE(run.ok() && run->succeeded()) << (run.ok() ? run->output : run.error().message);
    if (!run.ok()) return "";
    std::smatch match;
    const std::regex code(R"(\n  (\S+)\n)");
    EXPECT_TRUE(std::regex_search(run->output, match, code)) << run->output;
    return match.empty() ? "" : match[1].str();
  }

  // Settings › "Déplacer le club vers un serveur", filled in and sent.
  void moveClub(const std::string& server, const std::string& code) {
    act("nav-go", {{"target", "more-view"}});
    act("settings-open", {{"page", "club-move"}});
    waitForPage("id=\"club-move-form\"", std::chrono::seconds(30));
    act("settings-club-move",
        {{"server", server}, {"code", code}, {"email", kAdminEmail}, {"password", kAdminPassword}},
        "submit");
  }

  fs::path dir_;
  std::vector<pid_t> servers_;
  int driver_ = -1;
  pid_t xvfb_ = -1;
  pid_t app_ = -1;
  std::unique_ptr<net::HttpServer> releases_;
  std::string feed_;  // written before the server starts
};

TEST_F(WindowTest, OpensAt1440By900OnTheWelcomeScreen) {
  app_ = start({TROKA_DESKTOP_BINARY}, (dir_ / "shell.log").string());

  ASSERT_TRUE(waitForLog({"[shell] page chargée", "[shell] écran d'accueil affiché"},
                         std::chrono::seconds(90)))
      << readFile(dir_ / "shell.log");
  // The welcome screen was rendered into the page; give the view a moment to paint it.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::string shot = (dir_ / "window.png").string();
  capture("/usr/bin/import", {"-window", "TROKA", shot});

  EXPECT_EQ(capture("/usr/bin/identify", {"-format", "%w %h", shot}), "1440 900");
  // A painted page, not an empty view: the welcome screen has a dark background and light text.
  const double spread = std::atof(
      capture("/usr/bin/convert", {shot, "-format", "%[fx:standard_deviation]", "info:"}).c_str());
  EXPECT_GT(spread, 0.02);
  const double mean =
      std::atof(capture("/usr/bin/convert", {shot, "-format", "%[fx:mean]", "info:"}).c_str());
  EXPECT_LT(mean, 0.5);
  const std::string hints = capture("/usr/bin/xwininfo", {"-name", "TROKA", "-size"});
  EXPECT_NE(hints.find("minimum size: 1024 by 700"), std::string::npos) << hints;
  EXPECT_TRUE(fs::exists(dir_ / "data/troka/local-store.sqlite"));
}

// The whole update through the real window: offer, download, signature check, atomic swap of the
// installed program, then the same process runs the new program with the same arguments.
TEST_F(WindowTest, AcceptedUpdateReplacesTheProgramAndRunsIt) {
  ASSERT_GE(sodium_init(), 0);
  const ReleaseKey key;
  const fs::path marker = dir_ / "new-version-ran";
  const std::string newProgram = "#!/bin/sh\necho \"$0 $*\" > '" + marker.string() + "'\n";
  const std::string feed = serveRelease("9.9.9", newProgram, key.sign("9.9.9", newProgram));
  ASSERT_FALSE(feed.empty());

  const fs::path installed = startInstalledCopy(feed, key);
  int status = 0;
  bool ended = false;
  const auto deadline = steady_clock::now() + std::chrono::seconds(120);
  while (!ended && steady_clock::now() < deadline) {
    ended = waitpid(app_, &status, WNOHANG) == app_;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (ended) app_ = -1;  // the same process ran the new program to its end

  ASSERT_TRUE(ended && WIFEXITED(status)) << readFile(dir_ / "shell.log");
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(marker), installed.string() + " --depuis-le-test\n");
  EXPECT_EQ(readFile(installed), newProgram);
  EXPECT_EQ(std::distance(fs::directory_iterator(installed.parent_path()), {}), 1);
  EXPECT_NE(readFile(dir_ / "shell.log")
                .find("dialogue « Une nouvelle version de TROKA (9.9.9) est disponible.\n\n"
                      "Nouveau tableau de marque.\n\nInstaller maintenant ? L'application "
                      "redémarrera. » : réponse automatique « Installer et redémarrer »"),
            std::string::npos)
      << readFile(dir_ / "shell.log");
}

// A release signed by another key goes through the same path, stops at the signature and leaves
// the installed program as it was, still running.
TEST_F(WindowTest, BadlySignedUpdateExplainsAndKeepsTheProgram) {
  ASSERT_GE(sodium_init(), 0);
  const ReleaseKey key, stranger;
  const std::string newProgram = "#!/bin/sh\nexit 0\n";
  const std::string feed = serveRelease("9.9.9", newProgram, stranger.sign("9.9.9", newProgram));
  ASSERT_FALSE(feed.empty());

  const fs::path installed = startInstalledCopy(feed, key);
  const bool explained =
      waitForLog({"dialogue « La mise à jour n'a pas pu être installée.\n\nsignature invalide\n\n"
                  "Réessaie plus tard ou télécharge la dernière version sur"},
                 std::chrono::seconds(120));

  ASSERT_TRUE(explained) << readFile(dir_ / "shell.log");
  EXPECT_EQ(waitpid(app_, nullptr, WNOHANG), 0) << "the program should keep running";
  EXPECT_TRUE(readFile(installed) == readFile(TROKA_DESKTOP_BINARY));
  EXPECT_EQ(std::distance(fs::directory_iterator(installed.parent_path()), {}), 1);
}

// With a fresh home folder and no club server set, the application runs its own service: the
// demonstration opens, and a club created here keeps what its administrator typed across a
// restart.
TEST_F(WindowTest, WithoutAServerTheDemonstrationOpens) {
  startDriven();

  act("trokaWelcomeDemo");

  waitForPage("fm-app-shell", std::chrono::seconds(60));
  EXPECT_NE(readFile(dir_ / "shell.log").find("[shell] service cloud local sur http://127.0.0.1:"),
            std::string::npos);
}

TEST_F(WindowTest, AClubCreatedHereKeepsItsPlayersAcrossRestarts) {
  startDriven();

  createClubWithAPlayer();
  quit();

  startDriven(/*signedIn=*/true);

  showPlayers();
}

// "Déplacer le club vers un serveur": the club created here goes to the real troka serve over
// HTTPS, its certificate signed by an authority the application is given (TROKA_CA_FILE); the
// administrator then signs in on that server and finds his club with its player.
TEST_F(WindowTest, AClubCreatedHereMovesToAClubServerOverHttps) {
  const net::TestCertificates certificates =
      net::writeTestCertificates(dir_ / "tls", {"127.0.0.1"});
  startDriven(/*signedIn=*/false, certificates.caFile);
  createClubWithAPlayer();
  const std::string server = startClubServer("server", certificates);
  ASSERT_FALSE(server.empty());
  const std::string code = importCode("server");
  ASSERT_FALSE(code.empty());

  moveClub(server, code);

  const std::string page = waitForPage("id=\"club-move-done\"", std::chrono::seconds(120));
  EXPECT_NE(page.find(server), std::string::npos);
  ASSERT_TRUE(net::setExtraCaFile(certificates.caFile).ok());
  const Reply signedIn = signInOn(server);
  ASSERT_EQ(signedIn.status, 200) << signedIn.body;
  const std::string token = signedIn.json().value("idToken", "");
  const std::string uid =
      send("POST", server + "/functions/whoami", Json::object(), token).json().value("uid", "");
  ASSERT_FALSE(uid.empty());
  const std::string documents = server + "/v1/projects/troka/databases/(default)/documents/";
  // The name of the only document of `collection` the administrator may list, or "".
  const auto onlyDocument = [&](const std::string& collection) -> std::string {
    const Reply listed = send("GET", documents + collection, nullptr, token);
    const Json found = listed.json().value("documents", Json::array());
    EXPECT_EQ(found.size(), 1u) << collection << " : " << listed.body;
    if (found.size() != 1) return "";
    const std::string name = found[0].value("name", "");
    return name.substr(name.rfind('/') + 1);
  };
  const std::string club = "clubs/" + onlyDocument("user_clubs/" + uid + "/clubs");
  EXPECT_NE(send("GET", documents + club, nullptr, token).body.find("Étoile du Plateau"),
            std::string::npos);
  const std::string team = onlyDocument(club + "/teams");
  const Reply roster = send("GET", documents + club + "/teams/" + team + "/app/roster", nullptr, token);
  EXPECT_EQ(roster.status, 200) << roster.body;
  EXPECT_NE(roster.body.find("Martinez"), std::string::npos) << roster.body;

  // And from a browser, as the club's members will: the same administrator, his club, its player.
  auto browser = runProcess("/usr/bin/env", {"node", TROKA_SOURCE_DIR "/tests/e2e/sign_in_on.mjs", server,
                                             kAdminEmail, kAdminPassword, "Martinez"},
                            /*captureOutput=*/true, /*captureErrors=*/true);
  ASSERT_TRUE(browser.ok()) << browser.error().message;
  EXPECT_TRUE(browser->succeeded()) << browser->output;
}

// A club server whose certificate does not verify gets nothing: the move stops at the handshake
// with the reason in French, the server never sees the administrator (no account is made there),
// and the application stays on its own service with the club as it was.
TEST_F(WindowTest, AClubServerWhoseCertificateDoesNotVerifyGetsNothing) {
  const net::TestCertificates trusted = net::writeTestCertificates(dir_ / "trusted", {"localhost"});
  const net::TestCertificates unknown = net::writeTestCertificates(dir_ / "unknown", {"127.0.0.1"});
  const struct {
    const char* what;  // also the server's data folder
    const net::TestCertificates* certificates;
    const char* refusal;
    const char* host;  // a name the certificate holds, for the test's own look at the server
  } kCases[] = {
      {"unknown-authority", &unknown,
       "Certificat du serveur refusé : il n'est signé par aucune autorité de certification "
       "reconnue par cet appareil.",
       "127.0.0.1"},
      {"another-name", &trusted,
       "Certificat du serveur refusé : il n'est pas établi pour « 127.0.0.1 ».", "localhost"},
  };
  startDriven(/*signedIn=*/false, trusted.caFile);
  createClubWithAPlayer();
  std::ofstream(dir_ / "both-authorities.pem")
      << readFile(trusted.caFile) << readFile(unknown.caFile);
  ASSERT_TRUE(net::setExtraCaFile((dir_ / "both-authorities.pem").string()).ok());

  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string server = startClubServer(c.what, *c.certificates);
    ASSERT_FALSE(server.empty());

    moveClub(server, importCode(c.what));

    const std::string page = waitForPage(escapeHTML(c.refusal), std::chrono::seconds(60));
    EXPECT_EQ(page.find("club-move-done"), std::string::npos);
    const Reply signIn =
        signInOn("https://" + std::string(c.host) + server.substr(server.rfind(':')));
    EXPECT_EQ(signIn.status, 400) << signIn.body;
    EXPECT_NE(signIn.body.find("INVALID_LOGIN_CREDENTIALS"), std::string::npos) << signIn.body;
  }
  quit();

  startDriven(/*signedIn=*/true, trusted.caFile);

  showPlayers();
  EXPECT_EQ(occurrences(readFile(dir_ / "shell.log"), "[shell] service cloud local sur"), 2u);
}

}  // namespace
}  // namespace troka::shell
