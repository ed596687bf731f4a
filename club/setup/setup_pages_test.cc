// The set-up page on a signed-in core against the loopback cloud: filled through page events, it
// writes the team's first documents and marks the club as set up; only administrators get it.

#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "club/setup/setup_wizard.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

// Drives the set-up page with the same wire messages a browser sends. `signedIn` owns the page,
// its scheduler, its local store and the cloud. Each test opens the page with a role through
// openAs, then sends events and reads the rendered HTML under #troka-root, the toasts and commands
// the page sent, and the stored documents.
class SetupPageTest : public ::testing::Test {
 protected:
  // installSubsystems is handed to the signed-in core; wizard() dereferences find<SetupWizard>()
  // without a check, so the wizard must be installed there.
  SetupPageTest() : signedIn(installSubsystems) {}

  // Signs in with `role` on the set-up page and lets the sign-in decide.
  void openAs(const std::string& role) {
    // Signing in alone does not finish the access check. The auth-resolved event lets the wizard
    // leave kChecking, and the scheduler then runs until the checking text is gone, so assertions
    // see the settled page.
    ASSERT_TRUE(signedIn.signIn(role, "/setup.html"));
    core().bus().emit("troka-auth-resolved");
    signedIn.page.scheduler.runUntil([&] { return wizard().stage() != SetupWizard::Stage::kChecking; });
    signedIn.page.scheduler.runUntil(
        [&] { return html().find("Vérification des accès") == std::string::npos; });
  }
  Core& core() { return signedIn.core(); }
  SetupWizard& wizard() { return *core().find<SetupWizard>(); }
  std::string html() { return signedIn.page.html("#troka-root"); }
  // Each event takes a new id from the page's counter. The typed text goes in args as `value`,
  // beside the row, field or link keys that pick its target.
  void type(const std::string& action, Json args, const std::string& value) {
    args["value"] = value;
    signedIn.page.send({{"t", "ev"}, {"id", ++signedIn.page.eventId}, {"kind", "input"},
                        {"action", action}, {"args", args}});
  }
  void field(const std::string& name, const std::string& value) {
    type("setup-field", {{"field", name}}, value);
  }
  void row(int index, const std::string& name, const std::string& value) {
    type("setup-row-field", {{"row", std::to_string(index)}, {"field", name}}, value);
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> texts;
    // Texts of the toasts the page sent, oldest first, so back() is the latest.
    for (const Json& t : signedIn.page.sent("toast")) texts.push_back(t["text"]);
    return texts;
  }
  bool navigatedTo(const std::string& url) {
    for (const Json& c : signedIn.page.sent("cmd")) {
      // True when any navigate command sent so far targeted exactly `url`.
      if (c["name"] == "navigate" && c["args"]["url"] == url) return true;
    }
    return false;
  }
  // A stored document's fields, decoded from the wire form enough for these checks.
  Json stored(const std::string& path) { return signedIn.cloud.storedFields(path); }

  SignedInPage signedIn;
};

TEST_F(SetupPageTest, AdministratorSetsTheClubUpInOneLaunch) {
  openAs("admin");
  ASSERT_EQ(wizard().stage(), SetupWizard::Stage::kEditing);
  EXPECT_NE(html().find("setup-progress"), std::string::npos);
  EXPECT_NE(html().find("0 joueur ajouté"), std::string::npos);

  field("name", "Étoile Sportive Nord");
  field("shortName", "ESN-SENIORS");  // cut to 8 characters
  field("category", "Seniors");
  field("category", "Pros");  // not offered: ignored
  field("season", "2025-26");
  signedIn.page.click("setup-color", {{"color", "#ef4444"}});
  field("color", "#12ab9");  // not a colour: ignored
  // Row 0 gets a full name and a position; row 1 only a number, so it stays out of the roster; row
  // 2 a number and a first name.
  for (int i = 0; i < 3; ++i) signedIn.page.click("setup-row-add");
  row(0, "firstName", "Jean");
  row(0, "lastName", "Dupont");
  row(0, "position", "Meneur");
  row(1, "number", "12");
  row(2, "number", "5");
  row(2, "firstName", "Ali");
  // Link index 2 is the rounds link; the spaces typed around it are trimmed before storing.
  type("setup-link-field", {{"link", "2"}}, " https://competitions.ffbb.com/r ");

  const std::string page = html();
  // The progress text counts all three rows, although only two have a name.
  EXPECT_NE(page.find("3 joueurs ajoutés"), std::string::npos);
  EXPECT_NE(page.find("setup-check done"), std::string::npos);
  EXPECT_EQ(wizard().form().shortName, "ESN-SENI");
  EXPECT_EQ(wizard().form().category, "Seniors");
  EXPECT_EQ(wizard().form().primaryColor, "#ef4444");

  signedIn.page.click("setup-launch");
  // The launch completes through the scheduler, so it is run until the wizard reaches kConfigured.
  ASSERT_TRUE(signedIn.page.scheduler.runUntil(
      [&] { return wizard().stage() == SetupWizard::Stage::kConfigured; }));
  EXPECT_NE(html().find("setup-success"), std::string::npos);
  EXPECT_NE(html().find("setup-open-app"), std::string::npos);

  const Json roster = stored("clubs/c1/teams/t1/app/roster");
  // The stored wire form wraps each value by its type, and integers come back as strings.
  const Json& players = roster["players"]["arrayValue"]["values"];
  ASSERT_EQ(players.size(), 2u);
  // Jean had no number and sits in the first row, so he gets 1; row 1 had no name and is skipped;
  // Ali keeps his typed 5.
  EXPECT_EQ(players[0]["mapValue"]["fields"]["id"]["integerValue"], "1");
  EXPECT_EQ(players[0]["mapValue"]["fields"]["name"]["stringValue"], "Jean Dupont");
  EXPECT_EQ(players[1]["mapValue"]["fields"]["id"]["integerValue"], "5");
  const Json settings = stored("clubs/c1/teams/t1/app/app_settings");
  EXPECT_EQ(settings["ffbbRoundsUrl"]["stringValue"], "https://competitions.ffbb.com/r");
  // The calendar link was left empty, so it is stored as null.
  EXPECT_TRUE(settings["ffbbCalendarUrl"].contains("nullValue"));
  EXPECT_EQ(settings["primaryColor"]["stringValue"], "#ef4444");
  EXPECT_EQ(stored("clubs/c1/teams/t1/app/config")["shortName"]["stringValue"], "ESN-SENI");
  const Json club = stored("clubs/c1");
  EXPECT_EQ(club["onboardingComplete"]["booleanValue"], true);
  EXPECT_EQ(club["name"]["stringValue"], "Étoile Sportive Nord");

  signedIn.page.click("setup-open-app");
  // Opening the app records this club's finished set-up in local storage, then navigates to the
  // app root.
  EXPECT_EQ(signedIn.page.store->get("troka_onboarding_done_c1"), "1");
  EXPECT_TRUE(navigatedTo("/"));
}

TEST_F(SetupPageTest, RefusedLaunchesWriteNothingAndKeepWhatWasTyped) {
  openAs("admin");
  field("name", "Étoile");
  field("category", "U17");
  signedIn.page.click("setup-row-add");
  signedIn.page.click("setup-row-add");
  row(0, "firstName", "Jean");

  signedIn.page.click("setup-launch");
  // The missing short name is shown on the page and in a toast, and no roster check runs yet.
  EXPECT_NE(html().find("Le nom court est requis"), std::string::npos);
  EXPECT_EQ(toasts().back(), "Complétez les champs requis");

  field("shortName", "ETO");
  row(0, "number", "7");
  row(1, "number", "7");
  row(1, "lastName", "Martin");
  signedIn.page.click("setup-launch");
  // Both named rows now carry 7, so the launch is refused with the jersey message.
  EXPECT_EQ(toasts().back(), "Le numéro #7 est déjà attribué à un autre joueur.");
  EXPECT_EQ(wizard().stage(), SetupWizard::Stage::kEditing);
  EXPECT_EQ(wizard().form().rows[1].lastName, "Martin");
  // Nothing was written: there is no roster document, and the club has no set-up flag.
  EXPECT_TRUE(stored("clubs/c1/teams/t1/app/roster").is_null());
  EXPECT_FALSE(stored("clubs/c1").contains("onboardingComplete"));
}

TEST_F(SetupPageTest, CoachIsSentToTheApplication) {
  openAs("coach");

  // A coach gets the refusal, with no launch button; clicks that add a row are ignored, so the
  // form stays empty.
  EXPECT_EQ(wizard().stage(), SetupWizard::Stage::kRefused);
  EXPECT_NE(html().find("Accès réservé aux administrateurs du club."), std::string::npos);
  EXPECT_EQ(html().find("setup-launch"), std::string::npos);
  signedIn.page.click("setup-row-add");
  EXPECT_TRUE(wizard().form().rows.empty());

  // Once kRefusedDelay has passed, the page sends the user to the app root without any click.
  signedIn.page.scheduler.advance(SetupWizard::kRefusedDelay);
  signedIn.page.scheduler.runUntil([&] { return navigatedTo("/"); });
  EXPECT_TRUE(navigatedTo("/"));
}

TEST_F(SetupPageTest, LinkTestNeedsAnAddressOnTheFederationSites) {
  openAs("admin");

  signedIn.page.click("setup-link-test", {{"link", "0"}});
  // Testing link 0 while it is empty shows the no-link message.
  EXPECT_NE(html().find("✗ Aucun lien renseigné"), std::string::npos);
  // A loopback https address passes the scheme check but fails the host check.
  type("setup-link-field", {{"link", "1"}}, "https://127.0.0.1:1/");
  signedIn.page.click("setup-link-test", {{"link", "1"}});
  EXPECT_NE(html().find("seuls les sites de la fédération"), std::string::npos);
}

}  // namespace
}  // namespace troka

