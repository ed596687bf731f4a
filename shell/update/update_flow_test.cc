// The update flow against a release server on loopback, with a real Ed25519 key pair and a fake
// interface that records what the user would see.

#include "shell/update/update_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/json.h"
#include "base/log.h"
#include "net/http_server.h"

namespace troka::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_ENCODED_LEN counts the terminating NUL; a 64-byte signature gives 89, trimmed to
  // 88 characters.
  out.resize(out.size() - 1);
  return out;
}

struct KeyPair {
  std::string publicKey, secretKey;  // raw bytes
  KeyPair()
      : publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey(crypto_sign_SECRETKEYBYTES, '\0') {
    // Each fixture gets a fresh key pair, so signatures never carry over between tests.
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
  }
  // What the release process publishes: the signature of the version, a line feed, the program.
  std::string sign(const std::string& version, const std::string& program) const {
    // Mirrors the message that downloadAndInstall rebuilds; any change to one must be made in the
    // other.
    const std::string message = version + "\n" + program;
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.data()));
    return base64(sig);
  }
};

class FakeUi : public UpdateUi {
 public:
  bool accept = true;
  std::vector<std::string> events;
  std::vector<int> percents;
  std::string confirmText, alertText;

  // Records the button labels in `events` so tests can assert the dialog's wording and order.
  bool confirm(const std::string& text, const std::string& yes, const std::string& no) override {
    confirmText = text;
    events.push_back("confirm " + yes + " / " + no);
    return accept;
  }
  void alert(const std::string& text) override {
    alertText = text;
    events.push_back("alert");
  }
  void showOverlay(const std::string& version) override { events.push_back("overlay " + version); }
  void overlayProgress(int percent) override { percents.push_back(percent); }
  void overlayFinal() override { events.push_back("final"); }
  void removeOverlay() override { events.push_back("remove"); }
  // Returns Ok so the flow can report kRestarted without leaving the test process.
  Status restart() override {
    events.push_back("restart");
    return Status::Ok();
  }
};

class UpdateFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    log::setQuiet(true);
    // The pid in the name keeps concurrent test processes from sharing a directory.
    dir_ = fs::temp_directory_path() / ("troka-update-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    program_ = dir_ / "troka-desktop";
    // Tests compare the installed file with this text to prove it was left untouched.
    std::ofstream(program_) << "old program";
    fs::permissions(program_, fs::perms(0755));
    // A 1000-byte program gives several progress reports while staying small.
    newProgram_ = std::string(1000, 'n');

    server_.route("GET", "/download/updater/latest.json",
                  [this](const net::HttpRequest&, net::Respond respond) {
                    // The mutex guards `feed_` and `newProgram_`, which tests change while the
                    // server thread reads them.
                    std::lock_guard lock(mutex_);
                    respond(net::HttpResponse::text(feedStatus_, feed_, "application/json"));
                  });
    server_.route(
        "GET", "/download/troka-desktop", [this](const net::HttpRequest&, net::Respond respond) {
          // Counts requests so tests can prove that no download happened.
          ++downloads_;
          std::lock_guard lock(mutex_);
          respond(
              net::HttpResponse::text(downloadStatus_, newProgram_, "application/octet-stream"));
        });
    // Port 0 lets the system choose a free port; `base_` records the one it picked.
    auto port = server_.listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    base_ = "http://127.0.0.1:" + std::to_string(*port);
    server_.start(1);
  }

  void TearDown() override {
    server_.stop();
    fs::remove_all(dir_);
  }

  void publish(const std::string& version, const std::string& notes, const std::string& signature) {
    std::lock_guard lock(mutex_);
    feed_ = Json{{"version", version},
                 {"notes", notes},
                 {"url", base_ + "/download/troka-desktop"},
                 {"signature", signature}}
                .dump();
  }
  void publishSigned(const std::string& version, const std::string& notes = "Corrections") {
    publish(version, notes, release_.sign(version, newProgram_));
  }

  // An empty argument means the fixture's own key, so a test that needs no key at all edits the
  // settings directly, as the key-less test does.
  SelfUpdater updater(std::string publicKey = "") const {
    UpdaterSettings s;
    s.feedUrl = base_ + "/download/updater/latest.json";
    s.publicKey = publicKey.empty() ? base64(release_.publicKey) : publicKey;
    s.currentVersion = "1.1.22";
    s.programPath = program_.string();
    return SelfUpdater(s);
  }

  std::string installed() const {
    std::ifstream in(program_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The web address passed here becomes the tail of the failure alert checked below.
  UpdateOutcome run(FakeUi& ui) { return runUpdateCheck(updater(), ui, "https://troka.app"); }

  KeyPair release_;
  fs::path dir_, program_;
  std::string newProgram_;
  net::HttpServer server_;
  std::string base_;
  std::mutex mutex_;
  // Until a test publishes, the feed is "{}", which parseFeed rejects as having no version.
  std::string feed_ = "{}";
  int feedStatus_ = 200;
  int downloadStatus_ = 200;
  std::atomic<int> downloads_{0};
};

// The cases run in sequence on shared fixture state: the garbage case sets the status back to 200
// after the error case set 500.
TEST_F(UpdateFlowTest, NothingNewerOrAFailedCheckShowsNothing) {
  const struct {
    const char* label;
    std::function<void()> arrange;
  } kCases[] = {
      {"same version", [&] { publishSigned("1.1.22"); }},
      {"older version", [&] { publishSigned("1.0.9"); }},
      {"feed error",
       [&] {
         // A version newer than 1.1.22 shows that the server error alone ends the check.
         publishSigned("9.0.0");
         feedStatus_ = 500;
       }},
      {"garbage feed",
       [&] {
         feedStatus_ = 200;
         std::lock_guard l(mutex_);
         feed_ = "<html>";
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    c.arrange();
    FakeUi ui;

    EXPECT_EQ(run(ui), UpdateOutcome::kNothing);

    // No dialog and no overlay may appear in any of these cases.
    EXPECT_TRUE(ui.events.empty());
  }
  EXPECT_EQ(downloads_, 0);
}

TEST_F(UpdateFlowTest, DecliningLeavesNoTrace) {
  // Whitespace-only notes are expected to be replaced in the offer by the fixed sentence checked
  // below.
  publishSigned("1.2.0", " \n ");
  FakeUi ui;
  ui.accept = false;

  EXPECT_EQ(run(ui), UpdateOutcome::kDeclined);

  EXPECT_THAT(ui.events, ElementsAre("confirm Installer et redémarrer / Plus tard"));
  EXPECT_THAT(ui.confirmText,
              HasSubstr("(1.2.0) est disponible.\n\nAméliorations et corrections.\n\n"));
  EXPECT_EQ(downloads_, 0);
  EXPECT_EQ(installed(), "old program");
}

TEST_F(UpdateFlowTest, GoodSignatureReplacesTheProgramAndRestarts) {
  // A pre-release with build metadata must count as newer than 1.1.22 and be shown verbatim on the
  // overlay.
  publishSigned("2.0.0-rc.1+build.5");
  FakeUi ui;

  EXPECT_EQ(run(ui), UpdateOutcome::kRestarted);

  EXPECT_THAT(ui.events, ElementsAre("confirm Installer et redémarrer / Plus tard",
                                     "overlay 2.0.0-rc.1+build.5", "final", "restart"));
  ASSERT_FALSE(ui.percents.empty());
  // Percent reports are expected to stay within 0 to 100, so at most 101 of them.
  EXPECT_LE(ui.percents.size(), 101u);
  EXPECT_EQ(ui.percents.back(), 100);
  EXPECT_EQ(installed(), newProgram_);
  EXPECT_EQ(fs::status(program_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // Only the program should remain, so the temporary file is gone after the rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(UpdateFlowTest, FailedDownloadsRemoveTheOverlayAndExplain) {
  // A key the updater does not know, for the first case.
  const KeyPair stranger;
  const struct {
    const char* label;
    std::function<void()> arrange;
    std::string error;
  } kCases[] = {
      {"signed by another key", [&] { publish("1.2.0", "", stranger.sign("1.2.0", newProgram_)); },
       "signature invalide"},
      {"signed for another version",
       [&] { publish("1.3.0", "", release_.sign("1.2.0", newProgram_)); }, "signature invalide"},
      {"missing download",
       [&] {
         publishSigned("1.2.0");
         // Set last because the cases run in order and it would break downloads for any case after
         // it.
         downloadStatus_ = 404;
       },
       "réponse HTTP 404"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    c.arrange();
    FakeUi ui;

    EXPECT_EQ(run(ui), UpdateOutcome::kFailed);

    EXPECT_EQ(ui.events.back(), "alert");
    // The overlay must be removed before the alert opens.
    EXPECT_EQ(ui.events[ui.events.size() - 2], "remove");
    EXPECT_EQ(ui.alertText, "La mise à jour n'a pas pu être installée.\n\n" + c.error +
                                "\n\nRéessaie plus tard ou télécharge la dernière version sur "
                                "https://troka.app.");
    EXPECT_EQ(installed(), "old program");
    // A rejected download must leave no temporary file beside the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
}

TEST_F(UpdateFlowTest, UpdatesAreRefusedWithoutAKeyOrOverPlainRemoteHttp) {
  // Copies of a valid configuration that differ from it in a single setting each.
  UpdaterSettings s = updater().settings();
  s.publicKey = "";
  UpdaterSettings remote = updater().settings();
  remote.feedUrl = "http://troka.app/download/updater/latest.json";

  auto noKey = SelfUpdater(s).check();
  auto plain = SelfUpdater(remote).check();

  EXPECT_FALSE(noKey.ok());
  ASSERT_FALSE(plain.ok());
  // The test expects a check against a remote plain-HTTP feed to fail with this message.
  EXPECT_THAT(plain.error().message, HasSubstr("adresse refusée"));
  EXPECT_TRUE(isAllowedUpdateUrl("https://troka.app/download/updater/latest.json"));
  EXPECT_TRUE(isAllowedUpdateUrl("http://[::1]:8080/x"));
  EXPECT_FALSE(isAllowedUpdateUrl("http://127.0.0.1@evil.example/x"));
  EXPECT_FALSE(isAllowedUpdateUrl("file:///etc/passwd"));
}

TEST_F(UpdateFlowTest, RestartRunsTheInstalledProgram) {
  const fs::path marker = dir_ / "restarted";
  const std::string script = "#!/bin/sh\necho \"$1\" > '" + marker.string() + "'\n";

  // The child replaces the program with a shell script and execs it, so the restart runs outside
  // the test process.
  const pid_t child = fork();
  if (child == 0) {
    // Exit code 3 marks a failed replacement and 4 a failed exec; 0 can only come from the script.
    if (!replaceProgram(program_.string(), script).ok()) _exit(3);
    (void)restartProgram(program_.string(), {program_.string(), "nouvelle version"});
    _exit(4);
  }
  int status = 0;
  waitpid(child, &status, 0);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(marker);
  std::string line;
  std::getline(in, line);
  // The script writes its first argument, so this proves that the argument list reached the new
  // program.
  EXPECT_EQ(line, "nouvelle version");
}

}  // namespace
}  // namespace troka::shell
