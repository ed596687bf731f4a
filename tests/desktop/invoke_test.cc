// troka-desktop --invoke: one bridge command from the command line, with no display at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/json.h"
#include "shell/bridge/process.h"

namespace troka::shell {
namespace {

struct Invocation {
  int exitCode;
  std::string output;
};

// A launch failure or a missing exit code gives −1 and no output, so every expectation on the exit
// code fails.
Invocation invoke(std::vector<std::string> args) {
  args.insert(args.begin(), "--invoke");
  auto exit = runProcess(TROKA_DESKTOP_BINARY, args, /*captureOutput=*/true);
  if (!exit.ok() || !exit->exitCode) return {-1, ""};
  return {*exit->exitCode, exit->output};
}

class InvokeTest : public ::testing::Test {
 protected:
  // Both display variables are cleared before each test. The third test relies on this for the
  // window to fail to start.
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
};

TEST_F(InvokeTest, PrintsTheAnswerOrTheErrorText) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string output;
  } kCases[] = {
      {{"troka_path_exists", R"({"path":"/"})"}, 0, "true\n"},
      {{"troka_export_clip", R"({"src":"/","duration":0,"outDir":"/tmp","filename":"x.mp4"})"},
       1,
       "durée invalide\n"},
      {{"troka_concat_clips", R"({"parts":[]})"}, 1, "aucun extrait à recoller\n"},
      {{"troka_path_exists", "{not json"}, 1, "arguments JSON invalides\n"},
      {{"troka_pick_dir"}, 1, "aucune fenêtre pour choisir un dossier\n"},
  };
  for (const auto& c : kCases) {
    // The trace names the command and its first argument, so a failing case shows which one it
    // was.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));

    const Invocation run = invoke(c.args);

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(InvokeTest, FfmpegPathIsAJsonText) {
  const Invocation run = invoke({"troka_ffmpeg_path"});

  ASSERT_EQ(run.exitCode, 0);
  // The output must parse as a JSON string, and that string must name an existing file.
  const Json path = Json::parse(run.output);
  ASSERT_TRUE(path.is_string());
  EXPECT_TRUE(std::filesystem::exists(path.get<std::string>()));
}

TEST_F(InvokeTest, WithoutADisplayTheWindowCannotStart) {
  // Run with no arguments and with errors captured, so the launch error text lands in the output.
  auto exit = runProcess(TROKA_DESKTOP_BINARY, {}, /*captureOutput=*/true, /*captureErrors=*/true);

  // The launch itself must succeed before its exit code and output are read.
  ASSERT_TRUE(exit.ok());
  EXPECT_EQ(exit->exitCode, 1);
  EXPECT_NE(exit->output.find("erreur au lancement de TROKA Desktop\n"), std::string::npos)
      << exit->output;
}

}  // namespace
}  // namespace troka::shell
