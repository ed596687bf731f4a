/*
 * Drives the settings through the test core the way the page would. t.click sends an action with
 * its arguments, and rootOf flushes pending rendering before reading the markup of #troka-root, so
 * each check sees the state after the last action. The tests cover the home rows and their values,
 * opening and closing pages, the theme and court choices, and the club move page's visibility and
 * form checks.
 */
#include "core/settings/settings_home.h"

#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "core/language_picker.h"
#include "core/nav/navigation.h"
#include "core/themes/themes.h"
#include "core/cloud/server_address.h"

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
  // The role is set before boot so the home row reads Coach through roleLabel; Sombre is the label
  // of the default theme.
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
  // The markup is escaped, so the data-args JSON appears with &quot; entities.
  EXPECT_NE(html.find(R"(class="theme-option active" data-action="theme-set" data-args="{&quot;theme&quot;:&quot;theme-ocean&quot;}")"),
            std::string::npos);
  // The team selector sends its value on change.
  t.send({{"t", "ev"}, {"kind", "change"}, {"action", "theme-set"}, {"args", {{"value", "theme-bulls"}}}});
  EXPECT_EQ(t.core->themes().theme(), "theme-bulls");

  t.click("settings-open", {{"page", "court"}});
  t.click("theme-court", {{"court", "neon"}});
  EXPECT_NE(rootOf(t).find(R"(class="court-option active")"), std::string::npos);
  EXPECT_EQ(t.core->themes().court(), "neon");

  // An unknown page name leaves the court page open, since openPage ignores it.
  t.click("settings-open", {{"page", "nowhere"}});
  EXPECT_EQ(t.core->settingsHome().openPageId(), "court");
  t.click("settings-close");
  EXPECT_EQ(rootOf(t).find("settings-page-court"), std::string::npos);

  // The language page opens the picker instead of a settings card.
  t.click("settings-open", {{"page", "language"}});
  EXPECT_TRUE(t.core->languagePicker().isOpen());
}


// The move of a club to a server is offered on the desktop, for a club of this computer's own
// service, to its administrator, until a club server is set.
TEST(ClubMoveSettingTest, OfferedOnlyToTheAdministratorOfAClubOnThisComputer) {
  const struct {
    const char* name;
    bool desktop, ownService;
    const char* role;
    const char* server;
    bool offered;
  } kCases[] = {
      {"own club", true, true, "admin", "", true},
      {"browser", false, true, "admin", "", false},
      {"club server", true, false, "admin", "", false},
      {"coach", true, true, "coach", "", false},
      {"already moved", true, true, "admin", "https://club.example", false},
  };
  // Each case changes one condition of "own club", and only that first case passes visible().
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CoreSettings settings;
    settings.localClubCreation = c.ownService;
    TestCore t(settings);
    t.hello();
    t.core->flags.TROKA_IS_DESKTOP = c.desktop;
    t.core->currentUserRole = c.role;
    t.core->CLUB_CONFIG.clubId = "bc-move";
    // An empty stored string reads the same as no server, so the club still counts as on this
    // computer.
    t.store->set(kCloudServerKey, c.server);
    t.core->shell().fmBoot();
    t.click("nav-btn", {{"section", "plus"}});
    EXPECT_EQ(rootOf(t).find(R"(id="settings-item-club-move")") != std::string::npos, c.offered);
  }
}

TEST(ClubMoveSettingTest, AnIncompleteFormIsRefusedWithoutTouchingTheServerSetting) {
  CoreSettings settings;
  settings.localClubCreation = true;
  TestCore t(settings);
  t.hello();
  t.core->flags.TROKA_IS_DESKTOP = true;
  t.core->currentUserRole = "admin";
  t.core->CLUB_CONFIG.clubId = "bc-move";
  t.core->shell().fmBoot();
  // The page opens only because the desktop flag, the admin role, localClubCreation and a club id
  // together make it visible.
  t.click("settings-open", {{"page", "club-move"}});

  // Every case is refused in start before any cloud call, so the store must still hold no server.
  // The expected texts are matched in escaped form, with &#39; for the apostrophe.
  const struct {
    const char* name;
    Json form;
    const char* error;
  } kCases[] = {
      {"no server", {{"server", ""}, {"code", "c"}, {"email", "a@b.c"}, {"password", "p"}},
       "Donnez l&#39;adresse du serveur du club."},
      {"bad server", {{"server", "club.example"}, {"code", "c"}, {"email", "a@b.c"}, {"password", "p"}},
       "Adresse du serveur invalide"},
      {"no code", {{"server", "https://club.example"}, {"code", " "}, {"email", "a@b.c"}, {"password", "p"}},
       "Donnez le code d&#39;import"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The same page is reused across cases, and each refusal overwrites error_.
    t.click("settings-club-move", c.form);
    const std::string html = rootOf(t);
    EXPECT_NE(html.find(c.error), std::string::npos) << html.substr(html.find("club-move-error"), 300);
    EXPECT_EQ(t.store->get(kCloudServerKey).value_or(""), "");
  }
}

}  // namespace
}  // namespace troka
