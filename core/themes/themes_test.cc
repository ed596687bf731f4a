/*
 * Drives Themes through a TestCore that has said hello, so boot has already run start(). The
 * fixture records each "troka-theme-changed" flag in order. Tests act through the public methods
 * or simulated action clicks, then inspect the test store, the sent toast and command messages,
 * and the root markup after a flush. Store keys read as "zolt_…" because clubKey builds them from
 * the test core's club id.
 */
#include "core/themes/themes.h"

#include <gtest/gtest.h>

#include "core/core_test_support.h"
#include "core/themes/theme_model.h"

namespace troka {
namespace {

using testing_support::TestCore;

struct ThemesFixture {
  ThemesFixture() {
    // hello runs before the listener is added, so only events after boot are recorded.
    t.hello();
    t.core->bus().on("troka-theme-changed",
                     [this](const Json& d) { lightEvents.push_back(d["isLight"].get<bool>()); });
  }
  Themes& themes() { return t.core->themes(); }
  std::string root() {
    // The flush comes first so the markup reflects the latest state.
    t.core->flush();
    return t.html("#troka-root");
  }
  TestCore t;
  std::vector<bool> lightEvents;
};

TEST(ThemesTest, CourtFollowsTheThemeUntilTheUserChoosesOne) {
  ThemesFixture f;
  EXPECT_EQ(f.themes().court(), "dark");

  f.themes().setTheme("theme-light");
  EXPECT_EQ(f.themes().court(), "light");
  // The court that follows the theme is set silently, so nothing is written under the device-wide
  // key.
  EXPECT_FALSE(f.t.store->get(Themes::kCourtKey));
  EXPECT_EQ(f.t.store->get("zolt_app_theme"), "theme-light");
  // There is exactly one event, because the accent inside setTheme is applied silently.
  EXPECT_EQ(f.lightEvents, std::vector<bool>{true});
  EXPECT_NE(f.root().find(R"(class="troka-root theme-light" data-court="light")"), std::string::npos);

  f.t.click("theme-court", {{"court", "parquet"}});
  EXPECT_EQ(f.t.store->get(Themes::kCourtKey), "parquet");
  EXPECT_EQ(f.t.sent("toast").back()["text"], "Terrain : parquet");

  // Once a court is stored it no longer follows the theme in either direction: default (dark) and
  // theme-ice (light) both keep parquet.
  f.themes().setTheme("default");
  EXPECT_EQ(f.themes().court(), "parquet");
  f.themes().setTheme("theme-ice");
  EXPECT_EQ(f.themes().court(), "parquet");

  f.themes().setCourtTheme("foo", true);  // unknown and silent: dark, the stored choice kept
  EXPECT_EQ(f.themes().court(), "dark");
  EXPECT_EQ(f.t.store->get(Themes::kCourtKey), "parquet");
}

TEST(ThemesTest, ToggleGoesBetweenLightAndDefaultAndRecordsTheOlderKey) {
  const struct {
    const char* from;
    const char* to;
    const char* toggle;
  } kCases[] = {{"theme-ice", "default", "dark"},
                {"theme-light", "default", "dark"},
                {"theme-ocean", "theme-light", "light"},
                {"default", "theme-light", "light"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.from);
    ThemesFixture f;
    f.themes().setTheme(c.from);
    f.t.click("theme-toggle");
    EXPECT_EQ(f.themes().theme(), c.to);
    // Both keys change: app_theme through setTheme, then the older "theme" key after it.
    EXPECT_EQ(f.t.store->get("zolt_app_theme"), c.to);
    EXPECT_EQ(f.t.store->get("zolt_theme"), c.toggle);
  }
}

TEST(ThemesTest, StartReadsTheStoredThemeWithItsOlderKeys) {
  using O = std::optional<std::string>;
  const struct {
    O appTheme, customTheme, toggle;
    const char* expected;
  } kCases[] = {
      {std::nullopt, "theme-rose", std::nullopt, "theme-rose"},
      {"default", std::nullopt, "light", "theme-light"},
      {"theme-heat", "theme-rose", "light", "theme-heat"},
      {"theme-bogus", std::nullopt, std::nullopt, "default"},
      {std::nullopt, std::nullopt, std::nullopt, "default"},
  };
  // An unknown app_theme falls through to "default" rather than to customTheme or the toggle,
  // while a stored "default" defers to the toggle.
  for (const auto& c : kCases) {
    EXPECT_EQ(themes::startTheme(c.appTheme, c.customTheme, c.toggle), c.expected);
  }

  TestCore t;  // at boot, on a page
  // Only the older custom_theme key is set. start() picks it, and since theme-ice is light, the
  // court with no stored choice is light.
  t.store->set("zolt_custom_theme", "theme-ice");
  t.hello();
  EXPECT_EQ(t.core->themes().theme(), "theme-ice");
  EXPECT_EQ(t.core->themes().court(), "light");
  bool mirrored = false;
  // The theme command may be sent more than once; any one carrying theme-ice is enough.
  for (const auto& m : t.sent("cmd")) {
    if (m["name"] == "theme" && m["args"]["theme"] == "theme-ice") mirrored = true;
  }
  EXPECT_TRUE(mirrored);
}

TEST(ThemesTest, AccentSourceChoosesBetweenClubAndThemeColours) {
  ThemesFixture f;
  f.t.core->CLUB_CONFIG.primaryColor = "#ffd500";
  f.themes().setTheme("theme-light");
  // #ffd500 on the light theme becomes #a28800, the same value the accent test traces.
  EXPECT_NE(f.root().find("--accent: #a28800"), std::string::npos);

  f.t.click("theme-accent-source", {{"source", "theme"}});
  EXPECT_EQ(f.t.store->get("zolt_accent_source"), "theme");
  EXPECT_EQ(f.root().find("--accent:"), std::string::npos);
  // Two events: one from setTheme, then one from the non-silent setAccentSource the click
  // triggers.
  EXPECT_EQ(f.lightEvents.size(), 2u);  // the theme, then the accent

  // An invalid club colour gives no override even when the source is "club".
  f.t.core->CLUB_CONFIG.primaryColor = "#12";
  f.themes().setAccentSource("club");
  EXPECT_EQ(f.root().find("--accent:"), std::string::npos);
}

}  // namespace
}  // namespace troka
