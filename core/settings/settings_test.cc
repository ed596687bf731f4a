#include "core/settings/settings_home.h"

#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "core/language_picker.h"
#include "core/nav/navigation.h"
#include "core/themes/themes.h"

namespace troka {
namespace {

using testing_support::TestCore;

std::string rootOf(TestCore& t) {
  t.core->flush();
  return t.html("#troka-root");
}

TEST(SettingsTest, HomeListsThePagesWithTheirCurrentValues) {
  TestCore t;
  t.hello();
  t.core->currentUserRole = "coach";
  t.core->shell().fmBoot();
  t.click("nav-btn", {{"section", "plus"}});
  const std::string html = rootOf(t);
  EXPECT_NE(html.find(R"(id="settings-home")"), std::string::npos);
  for (const char* page : {"language", "theme", "court", "account", "data", "about"}) {
    EXPECT_NE(html.find(std::string("id=\"settings-item-") + page + "\""), std::string::npos) << page;
  }
  EXPECT_NE(html.find(">Français<"), std::string::npos);
  EXPECT_NE(html.find(">Sombre<"), std::string::npos);
  EXPECT_NE(html.find(">Coach<"), std::string::npos);

  // A signed-in account can sign out from its page.
  t.click("settings-open", {{"page", "account"}});
  EXPECT_NE(rootOf(t).find(R"(data-action="logoutUser")"), std::string::npos);
}

TEST(SettingsTest, PagesChangeThemeAndCourtAndCloseOnRequest) {
  TestCore t;
  t.hello();
  t.core->shell().fmBoot();

  t.click("settings-open", {{"page", "theme"}});
  t.click("theme-set", {{"theme", "theme-ocean"}});
  std::string html = rootOf(t);
  EXPECT_NE(html.find(R"(class="theme-option active" data-action="theme-set" data-args="{&quot;theme&quot;:&quot;theme-ocean&quot;}")"),
            std::string::npos);
  // The team selector sends its value on change.
  t.send({{"t", "ev"}, {"kind", "change"}, {"action", "theme-set"}, {"args", {{"value", "theme-bulls"}}}});
  EXPECT_EQ(t.core->themes().theme(), "theme-bulls");

  t.click("settings-open", {{"page", "court"}});
  t.click("theme-court", {{"court", "neon"}});
  EXPECT_NE(rootOf(t).find(R"(class="court-option active")"), std::string::npos);
  EXPECT_EQ(t.core->themes().court(), "neon");

  t.click("settings-open", {{"page", "nowhere"}});
  EXPECT_EQ(t.core->settingsHome().openPageId(), "court");
  t.click("settings-close");
  EXPECT_EQ(rootOf(t).find("settings-page-court"), std::string::npos);

  t.click("settings-open", {{"page", "language"}});
  EXPECT_TRUE(t.core->languagePicker().isOpen());
}

}  // namespace
}  // namespace troka
