#include "core/themes/accent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace troka::themes {
namespace {

// A mix 1 % shorter must still be unreadable: the answer is the first readable colour on the way
// to black or white, not just any readable one (the mix amount is recovered from the rounded
// channels, hence the margin).
void expectFirstReadable(Rgb club, bool light, Rgb accent) {
  const Rgb background = light ? kLightBackground : kDarkBackground;
  EXPECT_GE(contrastRatio(accent, background), kMinAccentContrast);
  if (accent == club) return;
  const Rgb target = light ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  double k = 0;
  int widest = 0;
  for (auto [c, a, t] : {std::tuple{club.r, accent.r, target.r}, std::tuple{club.g, accent.g, target.g},
                         std::tuple{club.b, accent.b, target.b}}) {
    if (std::abs(t - c) > widest) {
      widest = std::abs(t - c);
      k = double(a - c) / (t - c);
    }
  }
  const double earlier = k - 0.01;
  const auto mixed = [&](int c, int t) { return int(std::lround(c + (t - c) * earlier)); };
  const Rgb before{mixed(club.r, target.r), mixed(club.g, target.g), mixed(club.b, target.b)};
  EXPECT_LT(contrastRatio(before, background), kMinAccentContrast);
}

TEST(AccentTest, ClubColourIsMadeReadableOnItsTheme) {
  const struct {
    const char* club;
    bool light;
    const char* accent;
    const char* ink;
  } kCases[] = {
      // Yellow is too pale on the light background: darkened until 3.2 (3.206 at #a28800).
      {"#ffd500", true, "#a28800", "#ffffff"},
      // The same yellow is bright on the dark background: kept, with dark ink.
      {"#ffd500", false, "#ffd500", "#0d1520"},
      {"#3b82f6", true, "#3b82f6", "#ffffff"},  // 3.40 already
      {"#FD0", false, "#ffdd00", "#0d1520"},    // three digits, upper case
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.club << (c.light ? " light" : " dark"));
    const Rgb accent = readableAccent(*parseHexColor(c.club), c.light);
    EXPECT_EQ(toHex(accent), c.accent);
    EXPECT_EQ(textOnAccent(accent), c.ink);
    expectFirstReadable(*parseHexColor(c.club), c.light, accent);
  }
}

TEST(AccentTest, DarkClubColourIsLightenedOnTheDarkTheme) {
  const Rgb navy{0x1e, 0x2a, 0x5a};
  ASSERT_LT(contrastRatio(navy, kDarkBackground), kMinAccentContrast);
  const Rgb accent = readableAccent(navy, false);
  EXPECT_GT(accent.r, navy.r);
  expectFirstReadable(navy, false, accent);
}

TEST(AccentTest, OnlyHexColoursOverrideTheThemeAccent) {
  EXPECT_EQ(accentOverrideStyle("#ffd500", true),
            "--accent: #a28800; --accent-soft: rgba(162, 136, 0, 0.15); --primary: #a28800; "
            "--on-accent: #ffffff; --primary-contrast: #ffffff");
  for (const char* bad : {"#12", "", "red", "#ggg", "#ffd5000", "ffd500", "#ffd500;color:red"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(accentOverrideStyle(bad, false), "");
  }
}

}  // namespace
}  // namespace troka::themes
