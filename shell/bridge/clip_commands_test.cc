// The bridge's commands against a real ffmpeg, on a short test pattern with sound that the suite
// generates once.

#include "shell/bridge/clip_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "shell/bridge/process.h"

namespace troka::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Every test gets its own folder under a suite-wide temporary root, and its own command table
// registered with no pickers.
class ClipCommandsTest : public ::testing::Test {
 protected:
  // The source video is generated only once for the whole suite, because every test cuts from it.
  static void SetUpTestSuite() {
    // The process id in the name keeps two suite runs at the same time from sharing one root.
    root_ =
        new fs::path(fs::temp_directory_path() / ("troka-clip-test-" + std::to_string(getpid())));
    fs::create_directories(*root_);
    const auto ffmpeg = findFfmpeg(bridgeSettingsFromEnvironment());
    ASSERT_TRUE(ffmpeg) << "ffmpeg is needed for these tests";
    // Twelve seconds of a 160x120 test pattern at 10 frames per second with a 440 Hz tone, encoded
    // as H.264 and AAC; the "ultrafast" preset keeps the setup short.
    auto made = runProcess(
        *ffmpeg,
        {"-hide_banner", "-loglevel", "error",   "-y",
         "-f",           "lavfi",     "-i",      "testsrc=size=160x120:rate=10:duration=12",
         "-f",           "lavfi",     "-i",      "sine=frequency=440:duration=12",
         "-c:v",         "libx264",   "-preset", "ultrafast",
         "-pix_fmt",     "yuv420p",   "-c:a",    "aac",
         "-shortest",    source()});
    ASSERT_TRUE(made.ok() && made->succeeded()) << "could not generate the test video";
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing during teardown if the folder cannot
    // be removed.
    fs::remove_all(*root_, ec);
    delete root_;
  }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each folder is named after its test, so the files of one test never meet those of another.
    dir_ = *root_ / info->name();
    fs::create_directories(dir_);
    settings_ = bridgeSettingsFromEnvironment();
    // The home folder points inside the test's folder, which puts the clips folder there as well
    // (see SmallFileCommands).
    settings_.home = (dir_ / "home").string();
    // With null pickers, the picker commands answer an error, which ErrorTexts checks.
    registerClipCommands(table_, settings_, nullptr);
  }

  static std::string source() { return (*root_ / "source.mp4").string(); }

  Result<Json> call(const std::string& name, Json args = Json::object()) {
    return table_.invoke(name, args);
  }

  // Seconds of the file's container, as ffprobe reads them.
  static double durationOf(const std::string& path) {
    // "csv=p=0" makes ffprobe print the bare number of seconds, which std::stod then reads.
    auto probe =
        runProcess("/usr/bin/ffprobe",
                   {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path},
                   /*captureOutput=*/true);
    // -1 never falls within any tolerance used below, so a failed probe fails the EXPECT_NEAR that
    // uses it.
    if (!probe.ok() || !probe->succeeded()) return -1;
    return std::stod(probe->output);
  }

  // Files whose name starts with ".troka-" left in `dir`.
  static int leftovers(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().starts_with(".troka-")) ++count;
    }
    return count;
  }

  Json clipArgs(double start, double duration, const std::string& filename) {
    return {{"src", source()},
            {"start", start},
            {"duration", duration},
            {"outDir", dir_.string()},
            {"filename", filename}};
  }

  // It is allocated in SetUpTestSuite and freed in TearDownTestSuite, so it is only valid while
  // the suite runs.
  static fs::path* root_;
  fs::path dir_;
  BridgeSettings settings_;
  CommandTable table_;
};

fs::path* ClipCommandsTest::root_ = nullptr;

// All three clips ask for 9 s and get 9 s. The card clip spends 3 s of them on the card, the
// caption clip draws its caption over all 9 s, and the blank card in the third case draws nothing.
TEST_F(ClipCommandsTest, ExportedClipsLastTheirDuration) {
  const struct {
    const char* name;
    Json extra;
    double expected;
  } kCases[] = {
      // The output limit includes the lead-in: 3 s of card, then 6 s of the match.
      {"card.mp4", {{"card", "Q1 — Pick and roll"}, {"cardSec", 3}, {"note", "Écran"}}, 9.0},
      {"caption.mp4", {{"note", "Écran"}, {"noteColorKey", "red"}, {"noteBg", false}}, 9.0},
      {"plain.mp4", {{"card", "   "}, {"cardSec", 3}}, 9.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Json args = clipArgs(1.5, 9, c.name);
    // update merges each case's own fields into the common arguments.
    args.update(c.extra);

    auto written = call("troka_export_clip", args);

    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(*written, (dir_ / c.name).string());
    // 0.25 s of slack covers rounding at the container level (the frames here are 0.1 s apart).
    EXPECT_NEAR(durationOf(*written), c.expected, 0.25);
    // The card and caption text files must be gone once ffmpeg has finished.
    EXPECT_EQ(leftovers(dir_), 0);
  }
}

// A start of -2 is read as 0, so the clip still lasts the full 2 s requested.
TEST_F(ClipCommandsTest, NegativeStartReadsFromTheBeginning) {
  auto written = call("troka_export_clip", clipArgs(-2, 2, "start.mp4"));

  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_NEAR(durationOf(*written), 2.0, 0.25);
}

TEST_F(ClipCommandsTest, CaptionsBurnInFoldersWithQuotesAndColons) {
  // The folder name holds both a quote and a colon, which the temporary text file's path carries
  // into the drawtext options, where each needs escaping.
  const fs::path outDir = dir_ / "l'équipe: clips";
  Json args = clipArgs(0, 2, "q.mp4");
  args["outDir"] = outDir.string();
  args["card"] = "Q2";
  args["cardSec"] = 1;
  args["note"] = "Écran";

  auto written = call("troka_export_clip", args);

  ASSERT_TRUE(written.ok()) << written.error().message;
  EXPECT_NEAR(durationOf(*written), 2.0, 0.25);
  EXPECT_EQ(leftovers(outDir), 0);
}

TEST_F(ClipCommandsTest, JoiningGivesTheSummedLength) {
  // The second part goes to a folder with a quote in its name and gets a file name with a quote,
  // so the concat list has to escape both.
  const fs::path quoted = dir_ / "it's here";
  Json first = clipArgs(0, 2, "a.mp4");
  Json second = clipArgs(4, 3, "b'c.mp4");
  second["outDir"] = quoted.string();
  auto a = call("troka_export_clip", first);
  auto b = call("troka_export_clip", second);
  ASSERT_TRUE(a.ok() && b.ok());

  auto joined = call("troka_concat_clips",
                     {{"parts", {*a, *b}}, {"outDir", dir_.string()}, {"filename", "all.mp4"}});

  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(*joined, (dir_ / "all.mp4").string());
  // The joined length is the sum of the parts, 2 s + 3 s; the slack is slightly larger because two
  // clips' rounding adds up.
  EXPECT_NEAR(durationOf(*joined), 5.0, 0.3);
  EXPECT_FALSE(fs::exists(dir_ / ".troka-concat.txt"));
}

TEST_F(ClipCommandsTest, ErrorTexts) {
  const std::string missing = (dir_ / "missing.mp4").string();
  Json noDuration = clipArgs(0, 0, "x.mp4");
  Json noSource = clipArgs(0, 2, "x.mp4");
  noSource["src"] = missing;
  // "../x.mp4" is refused because it contains '/'.
  Json escape = clipArgs(0, 2, "../x.mp4");
  const struct {
    const char* command;
    Json args;
    std::string text;
  } kCases[] = {
      {"troka_export_clip", noDuration, "durée invalide"},
      {"troka_export_clip", noSource, "fichier source introuvable : " + missing},
      {"troka_export_clip", escape, "nom de fichier invalide : ../x.mp4"},
      {"troka_concat_clips",
       {{"parts", Json::array()}, {"outDir", dir_}, {"filename", "j.mp4"}},
       "aucun extrait à recoller"},
      {"troka_concat_clips",
       {{"parts", {missing}}, {"outDir", dir_}, {"filename", "j.mp4"}},
       "extrait introuvable : " + missing},
      {"troka_pick_video", Json::object(), "aucune fenêtre pour choisir un fichier"},
      {"troka_nothing", Json::object(), "commande inconnue : troka_nothing"},
  };
  // Each case must fail with exactly its French text, and no case gets past its first check.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);

    auto answer = call(c.command, c.args);

    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().message, c.text);
  }
}

TEST_F(ClipCommandsTest, FailingFfmpegReportsItsCodeAndLeavesNoTemporaryFiles) {
  const fs::path notVideo = dir_ / "notes.mp4";
  // A text file with a video name makes ffmpeg itself fail, after the temporary card and caption
  // files have been written.
  std::ofstream(notVideo) << "pas une vidéo";
  Json args = clipArgs(0, 2, "bad.mp4");
  args["src"] = notVideo.string();
  args["card"] = "Q1";
  args["cardSec"] = 1;
  args["note"] = "Écran";

  auto answer = call("troka_export_clip", args);

  ASSERT_FALSE(answer.ok());
  // The regex asks for a positive exit code written in the "Some(n)" form of failureText.
  EXPECT_THAT(answer.error().message,
              ::testing::MatchesRegex("ffmpeg a échoué \\(code Some\\([1-9][0-9]*\\)\\)"));
  // The temporary files are deleted even when ffmpeg fails.
  EXPECT_EQ(leftovers(dir_), 0);
}

TEST_F(ClipCommandsTest, WithoutFfmpegNothingRuns) {
  // An empty search path, a single candidate that does not exist and an empty home leave the
  // lookup nowhere to find ffmpeg; a separate table is registered with these settings.
  BridgeSettings none = settings_;
  none.searchPath = "";
  none.ffmpegCandidates = {(dir_ / "no-ffmpeg").string()};
  none.home = "";
  CommandTable table;
  registerClipCommands(table, none, nullptr);

  auto path = table.invoke("troka_ffmpeg_path", {});
  auto burn = table.invoke("troka_can_burn_text", {});
  auto exported = table.invoke("troka_export_clip", clipArgs(0, 2, "x.mp4"));
  auto joined = table.invoke("troka_concat_clips",
                             {{"parts", {source()}}, {"outDir", dir_}, {"filename", "j.mp4"}});

  ASSERT_TRUE(path.ok() && burn.ok());
  // Without ffmpeg, the path command still succeeds but answers null, and burning text answers
  // false.
  EXPECT_TRUE(path->is_null());
  EXPECT_EQ(*burn, false);
  ASSERT_FALSE(exported.ok());
  EXPECT_EQ(exported.error().message, "ffmpeg introuvable");
  ASSERT_FALSE(joined.ok());
  EXPECT_EQ(joined.error().message, "ffmpeg introuvable");
}

TEST_F(ClipCommandsTest, FfmpegFoundAndTextBurnsOnlyWithAFont) {
  BridgeSettings noFont = settings_;
  // The only font candidate does not exist, so text cannot be burned even though ffmpeg is found.
  noFont.fontFiles = {(dir_ / "no-font.ttf").string()};
  CommandTable withoutFont;
  registerClipCommands(withoutFont, noFont, nullptr);

  auto path = call("troka_ffmpeg_path");

  ASSERT_TRUE(path.ok());
  ASSERT_TRUE(path->is_string());
  EXPECT_TRUE(fs::exists(path->get<std::string>()));
  // The fixture's default settings find a font on this machine, so burning answers true there.
  EXPECT_EQ(*call("troka_can_burn_text"), true);
  EXPECT_EQ(*withoutFont.invoke("troka_can_burn_text", {}), false);
}

TEST_F(ClipCommandsTest, ReadingAClipStopsAtSixtyMebibytes) {
  const fs::path limit = dir_ / "limit.mp4";
  const fs::path over = dir_ / "over.mp4";
  std::ofstream(limit).close();
  // Exactly kMaxClipBytes, the largest size accepted; the next file is one byte over.
  fs::resize_file(limit, 62914560);
  std::ofstream(over).close();
  fs::resize_file(over, 62914561);

  auto data = call("troka_read_clip_b64", {{"path", limit}});
  auto refused = call("troka_read_clip_b64", {{"path", over}});
  auto absent = call("troka_read_clip_b64", {{"path", dir_ / "none.mp4"}});

  ASSERT_TRUE(data.ok());
  // 62914560 is divisible by 3, so the base64 text has no padding: 62914560 / 3 * 4 = 83886080
  // characters.
  EXPECT_EQ(data->get_ref<const std::string&>().size(), 62914560u / 3 * 4);
  // resize_file fills the file with zero bytes, and zero bytes encode as 'A'.
  EXPECT_EQ(data->get_ref<const std::string&>().substr(0, 8), "AAAAAAAA");
  ASSERT_FALSE(refused.ok());
  // Both numbers read 60 because the size is truncated to whole MiB.
  EXPECT_EQ(refused.error().message, "extrait trop lourd (60 Mo, maximum 60 Mo)");
  EXPECT_FALSE(absent.ok());
}

// The calls run in order: the file exists, is removed, is then gone, and removing it a second time
// fails.
TEST_F(ClipCommandsTest, SmallFileCommands) {
  const fs::path file = dir_ / "f.txt";
  std::ofstream(file) << "ab";

  auto clipsDir = call("troka_clips_dir");
  auto b64 = call("troka_read_clip_b64", {{"path", file}});
  auto exists = call("troka_path_exists", {{"path", file}});
  auto removed = call("troka_remove_file", {{"path", file}});
  auto gone = call("troka_path_exists", {{"path", file}});
  auto removedAgain = call("troka_remove_file", {{"path", file}});

  ASSERT_TRUE(clipsDir.ok());
  // The clips folder is Downloads/TROKA-clips under the home folder, and asking for it creates it.
  EXPECT_EQ(*clipsDir, (dir_ / "home/Downloads/TROKA-clips").string());
  EXPECT_TRUE(fs::is_directory(clipsDir->get<std::string>()));
  // The two bytes "ab" give four base64 characters, the last of them the '=' pad.
  EXPECT_EQ(*b64, "YWI=");
  EXPECT_EQ(*exists, true);
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(removed->is_null());
  EXPECT_EQ(*gone, false);
  EXPECT_FALSE(removedAgain.ok());
}

}  // namespace
}  // namespace troka::shell
