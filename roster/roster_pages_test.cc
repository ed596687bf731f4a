// The identity link page on a core: who may engrave, what it shows, names escaped.
#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "app/subsystems.h"
#include "roster/roster.h"
#include "core/dialogs.h"

namespace troka {
namespace {

using testing_support::TestCore;

// Seeds a two-player roster and one archived season, then opens the identity settings page and
// returns the rendered root. Only Sam has a lastName, and Jean's name contains markup. The
// archived stats list #8 under Jean's name plus a #3 "Zed" absent from the roster. The role is set
// before the page opens, so it renders for that role.
std::string identityPage(TestCore& t, const std::string& role) {
  t.core->currentUserRole = role;
  t.core->find<Roster>()->baseRoster = {{{"id", 4}, {"name", "<b>Jean</b> Dupont"}, {"uid", "p_jean"}},
                        {{"id", 9}, {"name", "Sam Petit"}, {"lastName", "Petit"}, {"uid", "p_sam"}}};
  t.core->cachedArchives = {
      {"2023-2024",
       {{"seasonName", "2023-2024"},
        {"history", {{{"stats", {{{"id", 8}, {"name", "<b>Jean</b> Dupont"}}, {{"id", 3}, {"name", "Zed"}}}}}}},
        {"roster", Json::array()}}}};
  t.click("settings-open", {{"page", "identity"}});
  t.core->flush();
  return t.html("#troka-root");
}

// A coach sees the refusal text and no commit button, yet the suggested links still show, and
// clicking commit opens no confirm dialog. An administrator gets both the button and the dialog.
TEST(IdentityLinkPageTest, OnlyAdministratorsEngrave) {
  TestCore coach({}, installSubsystems);
  coach.hello();
  coach.core->shell().fmBoot();

  const std::string page = identityPage(coach, "coach");

  EXPECT_NE(page.find("Seul un administrateur du club peut graver ces rattachements."), std::string::npos);
  EXPECT_EQ(page.find(R"(id="identity-links-commit")"), std::string::npos);
  // Jean is expected to be found as #8 in 2023-2024 while Sam has no past season, hence 1 of 2.
  EXPECT_NE(page.find("1 joueur(s) sur 2 retrouve(nt) au moins une saison passée."), std::string::npos);
  EXPECT_NE(page.find("2023-2024 — porté #8"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;Jean&lt;/b&gt; Dupont"), std::string::npos);
  EXPECT_EQ(page.find("<b>Jean"), std::string::npos);
  // #3 Zed matches no roster player, so it is listed on its own as an orphan.
  EXPECT_NE(page.find("2023-2024 · #3 Zed"), std::string::npos);  // orphan
  coach.click("identity-link-commit");
  EXPECT_FALSE(coach.core->dialogs().confirmOpen());

  TestCore admin({}, installSubsystems);
  admin.hello();
  admin.core->shell().fmBoot();
  EXPECT_NE(identityPage(admin, "admin").find(R"(id="identity-links-commit")"), std::string::npos);
  admin.click("identity-link-commit");
  EXPECT_TRUE(admin.core->dialogs().confirmOpen());
}

TEST(IdentityLinkPageTest, NothingCheckedIsSaidBeforeAsking) {
  TestCore admin({}, installSubsystems);
  admin.hello();
  admin.core->shell().fmBoot();
  identityPage(admin, "admin");

  // Unchecking Jean's only suggested link leaves nothing selected, so commit answers with a toast
  // instead of a confirm dialog.
  admin.click("identity-link-toggle", {{"uid", "p_jean"}, {"season", "2023-2024"}, {"value", "false"}});
  admin.click("identity-link-commit");

  EXPECT_FALSE(admin.core->dialogs().confirmOpen());
  const auto toasts = admin.sent("toast");
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back()["text"], "Aucun rattachement sélectionné.");
}

}  // namespace
}  // namespace troka
