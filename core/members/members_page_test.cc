// The members and visibility pages on a core signed in to a service on loopback.
#include <gtest/gtest.h>

#include "base/base64.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

TEST(MembersPageTest, TheAdministratorSeesTheMembersAndQuickTogglesEndInOneWrite) {
  SignedInPage admin;
  ASSERT_TRUE(admin.signIn("admin"));
  admin.page.click("settings-open", {{"page", "team"}});
  // Loading the member cards is asynchronous, so the test runs the scheduler until a card shows up
  // in the page instead of reading the markup right after the click.
  ASSERT_TRUE(admin.page.scheduler.runUntil([&] { return admin.page.html("#troka-root").find("member-card") != std::string::npos; }));
  const std::string html = admin.page.html("#troka-root");
  // ">Vous<" is the marker that renderMembers adds only to the card whose self flag is set, so
  // finding it shows that the signed-in administrator is in the list.
  EXPECT_NE(html.find(">Vous<"), std::string::npos) << "his own card";

  admin.page.click("settings-open", {{"page", "players"}});
  // Even values of i click "hof" and odd values click "awards", six clicks each, so both tabs end
  // up in the state they started in.
  for (int i = 0; i < 12; ++i) admin.page.click("visibility-tab", {{"tab", i % 2 ? "awards" : "hof"}});
  admin.page.click("visibility-tab", {{"tab", "calendar"}});
  // An unknown tab name is clicked on purpose, and the stored list below must not contain it.
  admin.page.click("visibility-tab", {{"tab", "not-a-tab"}});
  // The saving status is already shown right after the clicks, while the write is still waiting on
  // its timer.
  EXPECT_NE(admin.page.html("#troka-root").find("Enregistrement…"), std::string::npos);
  // Moving the fake clock forward by 450 ms lets the pending visibility timer fire, so one write
  // can go out for the whole run of clicks.
  admin.page.scheduler.advance(std::chrono::milliseconds(450));
  ASSERT_TRUE(admin.page.scheduler.runUntil([&] {
    return admin.page.html("#troka-root").find("synchronisées côté joueurs") != std::string::npos;
  }));
  // The hidden tabs are stored in the app_settings document of team t1 in club c1, and the test
  // reads that document back from the loopback service.
  const Json stored = admin.cloud.storedFields("clubs/c1/teams/t1/app/app_settings");
  ASSERT_TRUE(stored.contains("hiddenPlayerTabs")) << stored.dump();
  const std::string tabs = stored["hiddenPlayerTabs"].dump();
  EXPECT_NE(tabs.find("calendar"), std::string::npos);
  EXPECT_EQ(tabs.find("not-a-tab"), std::string::npos);
  EXPECT_EQ(tabs.find("awards"), std::string::npos) << "six times each: shown again";

  // A second session signed in as a coach opens the same team page, and the invitation button must
  // not appear for it.
  SignedInPage coach;
  ASSERT_TRUE(coach.signIn("coach"));
  coach.page.click("settings-open", {{"page", "team"}});
  EXPECT_EQ(coach.page.html("#troka-root").find("member-invite-open"), std::string::npos) << "administrators only";
}

}  // namespace
}  // namespace troka

namespace troka {
namespace {

// The password checks are reached one at a time: first an empty password, then one that is too
// short, then a confirmation that does not match, and last a pair that matches.
TEST(AccountPageTest, PasswordRulesAndTheDeletionWord) {
  testing_support::SignedInPage player;
  ASSERT_TRUE(player.signIn("player"));
  // The signed-in core is given player id 7 before the account page is opened.
  player.core().loggedInPlayerId = 7;
  player.page.click("settings-open", {{"page", "account"}});
  const auto shown = [&](const std::string& text) { return player.page.html("#troka-root").find(text) != std::string::npos; };
  ASSERT_TRUE(shown("id=\"account-profile\""));
  player.page.click("account-password");
  EXPECT_TRUE(shown("Veuillez entrer un nouveau mot de passe."));
  // "abc" has three characters, fewer than the six the error message asks for.
  player.page.click("account-field", {{"field", "password"}, {"value", "abc"}});
  player.page.click("account-password");
  EXPECT_TRUE(shown("au moins 6 caractères"));
  player.page.click("account-field", {{"field", "password"}, {"value", "nouveau-secret"}});
  // The confirmation differs from the password only in the case of its last letter, and it must
  // still be rejected as a mismatch.
  player.page.click("account-field", {{"field", "confirm"}, {"value", "nouveau-secreT"}});
  player.page.click("account-password");
  EXPECT_TRUE(shown("Les mots de passe ne correspondent pas."));
  player.page.click("account-field", {{"field", "confirm"}, {"value", "nouveau-secret"}});
  player.page.click("account-password");
  ASSERT_TRUE(player.page.scheduler.runUntil([&] { return shown("Mot de passe modifié avec succès !"); }))
;

  player.page.click("account-delete");
  player.page.click("confirm-yes");
  // The prompt's answer comes with a typed value, so the test sends the raw event with "supprime"
  // as that value; it is not the word the page expects.
  player.page.send({{"t", "ev"}, {"id", ++player.page.eventId}, {"kind", "click"}, {"action", "prompt-yes"},
                    {"args", {{"value", "supprime"}}}});
  const auto toasts = player.page.sent("toast");
  ASSERT_FALSE(toasts.empty());
  EXPECT_EQ(toasts.back()["text"], "Mot de confirmation incorrect. Suppression annulée.");
  EXPECT_TRUE(player.core().cloud()->currentUser().has_value()) << "nothing deleted";
}

TEST(AccountPageTest, APhotoIsToldFromItsBytesStoredThenNamedOnTheProfile) {
  testing_support::SignedInPage coach;
  ASSERT_TRUE(coach.signIn("coach"));
  coach.page.click("settings-open", {{"page", "account"}});
  const auto root = [&] { return coach.page.html("#troka-root"); };
  // The file is sent as a change event that gives a name, a type and a size, with its bytes in
  // base64, so the page has to judge the content itself.
  const auto pick = [&](const std::string& bytes) {
    coach.page.send({{"t", "ev"}, {"id", ++coach.page.eventId}, {"kind", "change"}, {"action", "account-photo"},
                     {"args", {{"file", {{"name", "moi.png"}, {"type", "image/png"}, {"size", bytes.size()},
                                         {"data", base64Encode(bytes)}}}}}});
  };
  pick("<svg onload=alert(1)>");
  EXPECT_NE(root().find("Format de photo non pris en charge"), std::string::npos) << "the name and type lie";
  // The eight header bytes are built with an explicit length, and "pixels" is added after them as
  // the body.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
  pick(png);
  EXPECT_NE(root().find("data:image/png;base64,"), std::string::npos) << "previewed before saving";
  coach.page.click("account-save");
  ASSERT_TRUE(coach.page.scheduler.runUntil([&] { return root().find("mis à jour avec succès") != std::string::npos; }))
      << root();
  const auto user = coach.core().cloud()->currentUser();
  ASSERT_TRUE(user);
  const Json member = coach.cloud.storedFields("clubs/c1/users/" + user->uid);
  const std::string photo = member.contains("photoURL") ? member["photoURL"].value("stringValue", "") : "";
  // In the stored URL the storage path is percent-encoded, so "/" appears as "%2F", and the file
  // name starts with player_ followed by the user's uid and an underscore.
  EXPECT_NE(photo.find("roster_photos%2Fc1%2Fplayer_" + user->uid + "_"), std::string::npos) << member.dump();
}

}  // namespace
}  // namespace troka
