// troka-desktop under a virtual X server: the window opens at 1440 × 900 on the core's welcome
// screen. The test starts its own Xvfb on a free display and ends everything it started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/bridge/process.h"

namespace troka::shell {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Starts `argv` with its standard output and error in `logPath`; keeps `keepFd` open in the child.
pid_t start(const std::vector<std::string>& argv, const std::string& logPath, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    stop(app_);
    stop(xvfb_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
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

  fs::path dir_;
  pid_t xvfb_ = -1;
  pid_t app_ = -1;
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

}  // namespace
}  // namespace troka::shell
