/*
 * The pure planning functions are tested without ffmpeg or disk. build passes a write callback
 * that always succeeds and records each path with its text, and a fixed pid of 4242 makes the
 * temporary names predictable. The tests check one complete argument list, then single rules: card
 * clamping and vanishing, no font, the caption box, the lookup tables, a failed write, seeking and
 * remote options, path escaping, duration and file-name checks, the concat list and the report
 * texts.
 */
#include "shell/bridge/clip_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace troka::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// This path is never opened; it only appears in the filter text.
const std::string kFont = "/fonts/Sans.ttf";

// A plan built with writes that succeed and are recorded.
struct Built {
  ClipPlan plan;
  std::map<std::string, std::string> written;

  // The value following `flag` in the argument list, "" when the flag is absent.
  std::string after(const std::string& flag) const {
    for (std::size_t i = 0; i + 1 < plan.args.size(); ++i) {
      if (plan.args[i] == flag) return plan.args[i + 1];
    }
    return "";
  }
};

// The callback captures b by reference, so b.written fills in while the plan is built.
Built build(const ClipRequest& request, std::optional<std::string> font = kFont) {
  Built b;
  b.plan =
      buildClipPlan(request, font, 4242, [&](const std::string& path, const std::string& text) {
        b.written[path] = text;
        return true;
      });
  return b;
}

// The base request has no card and no caption, so on its own it gives no filters at all.
ClipRequest baseRequest() {
  ClipRequest r;
  r.src = "/videos/match.mp4";
  r.start = 12.5;
  r.duration = 9;
  r.outDir = "/out";
  r.filename = "clip.mp4";
  return r;
}

TEST(ClipPlanTest, CardAndCaptionGiveTheWholeArgumentList) {
  ClipRequest r = baseRequest();
  // Both the surrounding spaces and the trailing newline are trimmed before the text is written
  // (see the check on the written card text).
  r.card = "  Q1 — Pick and roll \n";
  r.cardSec = 3;
  r.note = " Écran ";
  r.notePos = "top";
  r.noteSizeKey = "l";
  r.noteColorKey = "sky";

  const Built b = build(r);

  // The whole list is checked in order: the seek before the input, then one filter chain, the
  // audio delay, the encoding options, and the output last.
  EXPECT_THAT(
      b.plan.args,
      ElementsAre("-hide_banner", "-loglevel", "error", "-y", "-ss", "12.500", "-i",
                  "/videos/match.mp4", "-t", "9.000", "-vf",
                  "tpad=start_duration=3.00:start_mode=add:color=black,"
                  "drawtext=fontfile='/fonts/Sans.ttf':textfile='/out/.troka-card-4242.txt'"
                  ":fontcolor=white:fontsize=h/12:x=(w-text_w)/2:y=(h-text_h)/2:line_spacing=12"
                  ":enable='lt(t,3.00)',"
                  "drawtext=fontfile='/fonts/Sans.ttf':textfile='/out/.troka-note-4242.txt'"
                  ":fontcolor=#38bdf8:fontsize=h/16:x=(w-text_w)/2:y=h*0.07:line_spacing=8"
                  ":box=1:boxcolor=black@0.55:boxborderw=14:enable='gte(t,3.00)'",
                  "-af", "adelay=3000|3000", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23",
                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ar", "48000", "-ac", "2",
                  "-movflags", "+faststart", "/out/clip.mp4"));
  EXPECT_EQ(b.plan.outputPath, "/out/clip.mp4");
  EXPECT_THAT(b.plan.tempFiles,
              ElementsAre("/out/.troka-card-4242.txt", "/out/.troka-note-4242.txt"));
  EXPECT_EQ(b.written.at("/out/.troka-card-4242.txt"), "Q1 — Pick and roll");
  EXPECT_EQ(b.written.at("/out/.troka-note-4242.txt"), "Écran");
}

TEST(ClipPlanTest, CardLengthIsClampedAndTinyOrBlankCardsVanish) {
  const struct {
    std::optional<double> cardSec;
    std::string card;
    std::string tpad;  // "" when no card is drawn
    std::string adelay;
  } kCases[] = {
      {20, "Q1", "tpad=start_duration=15.00", "adelay=15000|15000"},
      {2.5, "Q1", "tpad=start_duration=2.50", "adelay=2500|2500"},
      {0.04, "Q1", "", ""},
      {-3, "Q1", "", ""},
      {std::nullopt, "Q1", "", ""},
      {std::numeric_limits<double>::quiet_NaN(), "Q1", "", ""},
      {3, "   ", "", ""},
      {3, "", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.cardSec.value_or(-99) << " '" << c.card << "'");
    ClipRequest r = baseRequest();
    r.card = c.card;
    r.cardSec = c.cardSec;

    const Built b = build(r);

    if (c.tpad.empty()) {
      EXPECT_EQ(b.after("-vf"), "");
      EXPECT_EQ(b.after("-af"), "");
      // With neither a card nor a caption, nothing is written at all.
      EXPECT_TRUE(b.written.empty());
    } else {
      EXPECT_THAT(b.after("-vf"), ::testing::StartsWith(c.tpad + ":start_mode=add:color=black,"));
      EXPECT_EQ(b.after("-af"), c.adelay);
    }
  }
}

TEST(ClipPlanTest, WithoutAFontNothingIsBurned) {
  ClipRequest r = baseRequest();
  r.card = "Q1";
  r.cardSec = 3;
  r.note = "Écran";

  // Without a font, neither the card nor the caption is burned, even though both are asked for.
  const Built b = build(r, std::nullopt);

  EXPECT_EQ(b.after("-vf"), "");
  EXPECT_EQ(b.after("-af"), "");
  EXPECT_TRUE(b.written.empty());
  EXPECT_TRUE(b.plan.tempFiles.empty());
}

TEST(ClipPlanTest, CaptionAloneShowsForTheWholeClip) {
  ClipRequest r = baseRequest();
  r.note = "Écran";

  const Built b = build(r);

  // Absent keys give white, h/24 and the bottom line, and with no card there is no enable option.
  EXPECT_EQ(b.after("-vf"),
            "drawtext=fontfile='/fonts/Sans.ttf':textfile='/out/.troka-note-4242.txt'"
            ":fontcolor=#ffffff:fontsize=h/24:x=(w-text_w)/2:y=h-text_h-h*0.08:line_spacing=8"
            ":box=1:boxcolor=black@0.55:boxborderw=14");
  EXPECT_EQ(b.after("-af"), "");
}

TEST(ClipPlanTest, OnlyAnExplicitFalseRemovesTheCaptionBox) {
  for (std::optional<bool> noteBg :
       {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
    SCOPED_TRACE(noteBg ? (*noteBg ? "true" : "false") : "absent");
    ClipRequest r = baseRequest();
    r.note = "Écran";
    r.noteBg = noteBg;

    // An absent noteBg and true both keep the box; only false removes it.
    const bool hasBox = build(r).after("-vf").find(":box=1") != std::string::npos;

    EXPECT_EQ(hasBox, noteBg != std::optional<bool>(false));
  }
}

TEST(ClipPlanTest, CaptionTablesFallBackOnUnknownKeys) {
  EXPECT_EQ(captionColour(std::nullopt), "#ffffff");
  // Keys are case-sensitive, so "Red" falls back to white.
  EXPECT_EQ(captionColour("Red"), "#ffffff");
  EXPECT_EQ(captionColour("red"), "#ef4444");
  EXPECT_EQ(captionColour("black"), "#000000");
  EXPECT_EQ(captionColour("emerald"), "#10b981");
  EXPECT_EQ(captionColour("yellow"), "#facc15");
  EXPECT_EQ(captionFontSize(std::nullopt), "h/24");
  EXPECT_EQ(captionFontSize("xxl"), "h/24");
  EXPECT_EQ(captionFontSize("s"), "h/32");
  EXPECT_EQ(captionFontSize("xl"), "h/11");
  EXPECT_EQ(captionY(std::nullopt), "h-text_h-h*0.08");
  EXPECT_EQ(captionY("middle"), "h-text_h-h*0.08");
  EXPECT_EQ(captionY("center"), "(h-text_h)/2");
}

TEST(ClipPlanTest, FailedTemporaryWriteDropsOnlyItsDrawing) {
  ClipRequest r = baseRequest();
  r.card = "Q1";
  r.cardSec = 2;
  r.note = "Écran";

  // Only writes to the card path fail, and pid 1 replaces the usual 4242 in the names.
  const ClipPlan plan = buildClipPlan(r, kFont, 1, [](const std::string& path, const std::string&) {
    return path.find("card") == std::string::npos;
  });

  std::string vf;
  for (std::size_t i = 0; i + 1 < plan.args.size(); ++i) {
    if (plan.args[i] == "-vf") vf = plan.args[i + 1];
  }
  // The lead-in stays and the card text is gone, yet the caption still waits for the 2 s lead-in
  // to end.
  EXPECT_THAT(vf, ::testing::StartsWith("tpad=start_duration=2.00"));
  EXPECT_THAT(vf, Not(HasSubstr("card")));
  EXPECT_THAT(vf, HasSubstr("enable='gte(t,2.00)'"));
  EXPECT_THAT(plan.tempFiles, ElementsAre("/out/.troka-note-1.txt"));
}

TEST(ClipPlanTest, StartAndRemoteSource) {
  ClipRequest r = baseRequest();
  r.src = "https://videos.example/match.m3u8";
  // -2 must come out as "0.000".
  r.start = -2;
  r.duration = 4.25;

  const Built b = build(r);

  // The twenty arguments up to the start of the encoding options: the network options sit between
  // the common flags and "-ss".
  EXPECT_THAT(
      std::vector<std::string>(b.plan.args.begin(), b.plan.args.begin() + 20),
      ElementsAre("-hide_banner", "-loglevel", "error", "-y", "-protocol_whitelist",
                  "file,http,https,tcp,tls,crypto", "-reconnect", "1", "-reconnect_streamed", "1",
                  "-reconnect_delay_max", "5", "-ss", "0.000", "-i",
                  "https://videos.example/match.m3u8", "-t", "4.250", "-c:v", "libx264"));
  EXPECT_TRUE(isRemoteSource("http://x/y.mp4"));
  // Only the very start of the string counts as a scheme.
  EXPECT_FALSE(isRemoteSource("/home/coach/http://x.mp4"));
}

TEST(ClipPlanTest, FilterPathsEscapeWhatTheFilterSyntaxReads) {
  // Backslashes become '/', and the drive colon is escaped.
  EXPECT_EQ(filterPath("C:\\Users\\coach\\f.txt"), "C\\:/Users/coach/f.txt");
  EXPECT_EQ(filterPath("/tmp/it's"), "/tmp/it'\\\\\\''s");
  EXPECT_EQ(filterPath("/plain/path.txt"), "/plain/path.txt");
}

TEST(ClipPlanTest, DurationMustBeFiniteAndPositive) {
  // Absent, zero, negative, NaN and infinity are all refused with the same text.
  for (std::optional<double> d : {std::optional<double>(), std::optional<double>(0),
                                  std::optional<double>(-1), std::optional<double>(std::nan("")),
                                  std::optional<double>(std::numeric_limits<double>::infinity())}) {
    const Status s = checkDuration(d);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message, "durée invalide");
  }
  EXPECT_TRUE(checkDuration(0.001).ok());
}

TEST(ClipPlanTest, FileNamesStayInsideTheirFolder) {
  for (const char* bad : {"", ".", "..", "../evil.mp4", "a/b.mp4"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(checkPlainFileName(bad).ok());
  }
  // Spaces, quotes and accented letters are allowed; only a way out of the folder is refused.
  EXPECT_TRUE(checkPlainFileName("Q1 - l'écran.mp4").ok());
}

TEST(ClipPlanTest, ConcatListQuotesEveryPart) {
  auto list = buildConcatList({"/clips/a.mp4", "/clips/l'écran.mp4"},
                              [](const std::string&) { return true; });

  ASSERT_TRUE(list.ok());
  // The quote in "l'écran" is written as '\'' inside the quoted path.
  EXPECT_EQ(*list, "file '/clips/a.mp4'\nfile '/clips/l'\\''écran.mp4'\n");
}

TEST(ClipPlanTest, ConcatListRefusesMissingPartsAndLineBreaks) {
  auto exists = [](const std::string& p) { return p != "/clips/gone.mp4"; };

  auto missing = buildConcatList({"/clips/a.mp4", "/clips/gone.mp4"}, exists);
  // This path tries to end its own line and add another entry; the line-break check refuses it
  // even though `exists` accepts every path.
  auto injected = buildConcatList({"/clips/a.mp4'\nfile '/etc/passwd"}, exists);

  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "extrait introuvable : /clips/gone.mp4");
  ASSERT_FALSE(injected.ok());
  EXPECT_THAT(injected.error().message, HasSubstr("chemin d'extrait invalide"));
}

TEST(ClipPlanTest, ReportTexts) {
  EXPECT_EQ(failureText(1), "ffmpeg a échoué (code Some(1))");
  EXPECT_EQ(failureText(std::nullopt), "ffmpeg a échoué (code None)");
  EXPECT_EQ(clipSizeError(62914560), std::nullopt);
  EXPECT_EQ(clipSizeError(62914561), "extrait trop lourd (60 Mo, maximum 60 Mo)");
  // 200u << 20 is 200 MiB, reported as "200 Mo".
  EXPECT_EQ(clipSizeError(200u << 20), "extrait trop lourd (200 Mo, maximum 60 Mo)");
  // 2/3 rounds to "0.67" rather than being truncated to "0.66".
  EXPECT_EQ(formatFixed(2.0 / 3.0, 2), "0.67");
}

}  // namespace
}  // namespace troka::shell
