// The club choice after sign-in in the desktop application, against a real cloud service on
// loopback.

#include "core/accounts/club_picker.h"

#include <gtest/gtest.h>

#include "base/html.h"
#include "core/accounts/accounts.h"
#include "core/accounts/club_choice.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "wire/wire_values.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;
using testing_support::TestCore;
using testing_support::cloudSettings;

class ClubPickerTest : public ::testing::Test {
 protected:
  // cloud_ is declared before page_, and members are built in declaration order, so the loopback
  // service exists before its base URL is read here.
  ClubPickerTest() : page_(cloudSettings(cloud_.baseUrl())) {}

  // Writes plain documents with the operator's rights.
  void seed(const std::vector<std::pair<std::string, Json>>& docs) {
    // All documents go into a single commit. Each write is a full update addressed by its document
    // name under the test project's default database.
    Json writes = Json::array();
    for (const auto& [path, plain] : docs) {
      writes.push_back({{"update",
                         {{"name", "projects/troka/databases/(default)/documents/" + path},
                          {"fields", cloud::toWireFields(plain)}}}});
    }
    const Json reply = cloud_.admin("POST", cloud_.docsPath() + ":commit", {{"writes", writes}});
    // A commit without commitTime fails the test and prints the service's reply.
    ASSERT_TRUE(reply.contains("commitTime")) << reply.dump();
  }
  // An account that is a coach of each club of `clubs` (index entries included).
  void coachOf(const std::vector<std::string>& clubs) {
    // The sign-up runs on its own TestCore rather than page_; page_ signs in later through
    // signIn().
    TestCore other(cloudSettings(cloud_.baseUrl()));
    other.hello();
    auto user = await<Result<AuthUser>>(other.scheduler, [&](auto done) {
      other.core->cloud()->signUp("coach@club.fr", "motdepasse1", done);
    });
    ASSERT_TRUE(user.ok());
    // Kept so coachOfAlso() can add clubs to the same account.
    uid_ = user->uid;
    for (const std::string& club : clubs) {
      // Each club gets its document, two teams, the member document, and the entry in the
      // account's user_clubs index. With an empty list, only the account is created.
      seed({{"clubs/" + club, {{"name", "Club " + club}}},
            {"clubs/" + club + "/teams/u17", {{"name", "U17"}}},
            {"clubs/" + club + "/teams/seniors", {{"name", "Seniors"}}},
            {"clubs/" + club + "/users/" + user->uid, {{"role", "coach"}, {"clubId", club}}},
            {"user_clubs/" + user->uid + "/clubs/" + club, {{"role", "coach"}}}});
    }
  }
  // Makes the account of coachOf() a coach of `club` too.
  void coachOfAlso(const std::string& club) {
    seed({{"clubs/" + club, {{"name", "Club " + club}}},
          {"clubs/" + club + "/teams/seniors", {{"name", "Seniors"}}},
          {"clubs/" + club + "/users/" + uid_, {{"role", "coach"}, {"clubId", club}}},
          {"user_clubs/" + uid_ + "/clubs/" + club, {{"role", "coach"}}}});
  }
  // Boots as the desktop shell's page.
  void boot(TestCore& page) {
    // Mimics the desktop shell: the "troka:" protocol and desktop set to true, unlike the bare
    // hello() used for the web page.
    page.send({{"t", "hello"},
               {"page", "p1"},
               {"protocol", "troka:"},
               {"hostname", "troka.localhost"},
               {"path", "/"},
               {"query", Json::object()},
               {"languages", {"fr-FR"}},
               {"desktop", true}});
    page.paint();
  }
  void signIn() {
    page_.click("trokaWelcomeLogin");
    core().accounts().verifyCoachLogin("coach@club.fr", "motdepasse1");
  }
  bool runUntil(TestCore& page, const std::function<bool()>& done) {
    // Gives up after 200 rounds of 50ms of simulated time, about ten seconds, then reports the
    // final state of `done`.
    for (int i = 0; i < 200 && !done(); ++i) {
      page.scheduler.advance(50ms);
      page.scheduler.runUntil(done, 20ms);
      page.paint();
    }
    return done();
  }
  bool shows(const std::string& text) {
    // The text is escaped before searching, because the rendered HTML holds characters such as the
    // apostrophe in "n'est" in escaped form.
    return page_.html("#troka-root").find(escapeHTML(text)) != std::string::npos;
  }
  bool reloaded(const TestCore& page) {
    // A reload is detected as any "cmd" message named "reload" that the page has sent.
    for (const Json& m : page.sent("cmd")) {
      if (m["name"] == "reload") return true;
    }
    return false;
  }
  Core& core() { return *page_.core; }

  TestCloud cloud_;
  TestCore page_;
  std::string uid_;
};

TEST_F(ClubPickerTest, SeveralClubsOfferTheChooserAndTheChosenOneOpens) {
  coachOf({"alpha", "beta"});
  boot(page_);
  // The desktop boot expects a club choice before any sign-in happens.
  ASSERT_TRUE(core().flags.TROKA_NEEDS_CLUB_SELECTION);

  signIn();

  ASSERT_TRUE(runUntil(page_, [&] { return shows("Choisis ton club"); }));
  EXPECT_TRUE(shows("Tu es membre de plusieurs clubs. Sélectionne celui que tu veux ouvrir."));
  const std::string chooser = page_.html("#troka-root");
  EXPECT_NE(chooser.find(">ALPHA</strong>"), std::string::npos);
  EXPECT_NE(chooser.find(">BETA</strong>"), std::string::npos);
  EXPECT_FALSE(core().accounts().unlocked());
  // A second request while the chooser is up gets the same answer.
  std::vector<ClubPicker::Outcome> outcomes;
  // Both calls are made while the chooser is already shown, and each must answer kChooser.
  core().accounts().clubs().resolve([&](ClubPicker::Outcome o) { outcomes.push_back(o); });
  core().accounts().clubs().resolve([&](ClubPicker::Outcome o) { outcomes.push_back(o); });
  ASSERT_TRUE(runUntil(page_, [&] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes[0], ClubPicker::Outcome::kChooser);
  EXPECT_EQ(outcomes[1], ClubPicker::Outcome::kChooser);
  // Only clubs of the account's own index can be picked.
  page_.click("club-choose", {{"clubId", "gamma"}});
  // "gamma" is not in the account's user_clubs index, so the click leaves the club unset.
  EXPECT_EQ(core().CLUB_CONFIG.clubId, "");

  page_.click("club-choose", {{"clubId", "beta"}});

  ASSERT_TRUE(runUntil(page_, [&] { return core().accounts().unlocked(); }));
  EXPECT_EQ(core().CLUB_CONFIG.clubId, "beta");
  EXPECT_EQ(core().CLUB_CONFIG.name, "Club beta");
  // The club document has no shortName, so the expected value is derived from "Club beta".
  EXPECT_EQ(core().CLUB_CONFIG.shortName, "CLUB BET");
  EXPECT_EQ(core().CLUB_CONFIG.teamId, "seniors");  // no defaultTeamId: the club's "seniors"
  EXPECT_EQ(core().CLUB_CONFIG.firestoreKey, "clubs/beta/teams/seniors/app");
  EXPECT_EQ(core().currentUserRole, "coach");
  // The chosen club is remembered on the device under troka_active_clubId.
  EXPECT_EQ(page_.store->get("troka_active_clubId"), "beta");
}

// On the web the page's club comes from its address (the development club on localhost); the
// account's own club still opens, in a browser that never saw it, and is opened there next time.
TEST_F(ClubPickerTest, OnTheWebTheAccountsClubOpensFromAnyBrowser) {
  coachOf({"lions"});
  // A plain hello() boots as the web page, which takes its club from the address.
  page_.hello();
  page_.paint();
  ASSERT_NE(core().CLUB_CONFIG.clubId, "lions");

  signIn();

  ASSERT_TRUE(runUntil(page_, [&] { return core().accounts().unlocked(); }));
  EXPECT_EQ(core().CLUB_CONFIG.clubId, "lions");
  EXPECT_EQ(core().currentUserRole, "coach");
  EXPECT_EQ(page_.store->get("troka_dev_club"), "lions");

  // Two clubs, the page's not among them: the choice is offered.
  TestCore other(cloudSettings(cloud_.baseUrl()));
  // The second club is seeded before the other page says hello, so that page sees two clubs,
  // neither of them its own.
  coachOfAlso("tigres");
  other.hello();
  other.paint();
  other.click("trokaWelcomeLogin");
  other.core->accounts().verifyCoachLogin("coach@club.fr", "motdepasse1");
  ASSERT_TRUE(runUntil(other, [&] {
    return other.html("#troka-root").find("Choisis ton club") != std::string::npos;
  }));
  EXPECT_FALSE(other.core->accounts().unlocked());
}

TEST_F(ClubPickerTest, OneClubOpensAtOnce) {
  coachOf({"alpha"});
  // Rewrites the alpha club document with a short name and a default team, after coachOf has
  // seeded it.
  seed({{"clubs/alpha",
         {{"name", "Alpha Basket"}, {"shortName", "ALB"}, {"defaultTeamId", "u17"}}}});
  boot(page_);

  signIn();

  ASSERT_TRUE(runUntil(page_, [&] { return core().accounts().unlocked(); }));
  EXPECT_FALSE(shows("Choisis ton club"));
  EXPECT_EQ(core().CLUB_CONFIG.clubId, "alpha");
  EXPECT_EQ(core().CLUB_CONFIG.shortName, "ALB");
  // defaultTeamId "u17" wins over the club's "seniors" team.
  EXPECT_EQ(core().CLUB_CONFIG.teamId, "u17");
  EXPECT_EQ(core().CLUB_CONFIG.brandName, "TROKA · Alpha Basket");
}

TEST_F(ClubPickerTest, AnAccountOfNoClubIsToldSoAndMaySignOut) {
  // The account exists but has no user_clubs entries.
  coachOf({});
  boot(page_);

  signIn();

  ASSERT_TRUE(runUntil(page_, [&] { return shows("Aucun club associé"); }));
  EXPECT_TRUE(shows("Ton compte n'est rattaché à aucun club TROKA."));
  EXPECT_TRUE(shows("Demande à l'administrateur de ton club de t'inviter par email."));
  EXPECT_FALSE(core().accounts().unlocked());
  EXPECT_FALSE(core().TROKA_LOGIN_BUSY);

  page_.click("club-logout");
  ASSERT_TRUE(runUntil(page_, [&] { return reloaded(page_); }));
  // Signing out reloads the page and leaves no current user.
  EXPECT_FALSE(core().cloud()->currentUser().has_value());
}

TEST_F(ClubPickerTest, AClubThatCannotBeBuiltReloadsOnceThenOffersSignOut) {
  coachOf({"alpha"});
  // The device remembers a club whose document is gone.
  page_.store->set("troka_active_clubId", "ghost");
  boot(page_);
  signIn();

  ASSERT_TRUE(runUntil(page_, [&] { return reloaded(page_); }));
  // The first failure reloads once, recording one reload and a flag that skips the sign-in screen.
  EXPECT_EQ(page_.store->get(accounts::kConfigReloadsKey), "1");
  EXPECT_EQ(page_.store->get("troka_skip_auth_screen_once"), "1");

  // The reloaded page (same device, same account) fails again: no second reload.
  TestCore again(cloudSettings(cloud_.baseUrl()));
  again.store->set("troka_active_clubId", "ghost");
  again.store->set(accounts::kConfigReloadsKey, "1");
  boot(again);
  again.click("trokaWelcomeLogin");
  again.core->accounts().verifyCoachLogin("coach@club.fr", "motdepasse1");
  ASSERT_TRUE(runUntil(again, [&] {
    return again.html("#troka-root").find("Erreur de configuration. Réessaie.") !=
           std::string::npos;
  }));
  // 500ms more of simulated time shows that no delayed reload follows the error.
  for (int i = 0; i < 10; ++i) again.scheduler.advance(50ms);
  EXPECT_FALSE(reloaded(again));
  EXPECT_NE(again.html("#troka-root").find("Se déconnecter"), std::string::npos);

  again.click("club-logout");
  ASSERT_TRUE(runUntil(again, [&] { return reloaded(again); }));
  // Signing out from the error panel clears both the reload counter and the remembered club.
  EXPECT_FALSE(again.store->get(accounts::kConfigReloadsKey).has_value());
  EXPECT_FALSE(again.store->get("troka_active_clubId").has_value());
}

TEST(ClubChoiceTest, OpeningTeam) {
  const std::vector<TeamInfo> teams = {{"u17", "U17", ""}, {"seniors", "Seniors", ""}};
  const std::vector<TeamInfo> noSeniors = {{"u15", "U15", ""}, {"u17", "U17", ""}};
  const Json withDefault = {{"defaultTeamId", "u17"}};
  // Each row gives the club document, the club's teams, the stored team, the expected team and
  // whether the stored team must be forgotten. For example, a stored "u13" missing from the teams
  // falls back to defaultTeamId "u17" and is forgotten.
  const struct {
    const char* name;
    Json club;
    std::vector<TeamInfo> teams;
    std::optional<std::string> stored;
    std::string team;
    bool forget;
  } kCases[] = {
      {"stored team still there", withDefault, teams, "seniors", "seniors", false},
      {"stored team gone", withDefault, teams, "u13", "u17", true},
      {"teams unknown keep the stored one", Json::object(), {}, "u13", "u13", false},
      {"seniors when the club has it", Json::object(), teams, std::nullopt, "seniors", false},
      {"else the first team", Json::object(), noSeniors, std::nullopt, "u15", false},
      {"no team at all", Json::object(), {}, std::nullopt, "seniors", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const accounts::OpeningTeam got = accounts::openingTeam(c.club, c.teams, c.stored);
    EXPECT_EQ(got.teamId, c.team);
    EXPECT_EQ(got.forgetStoredTeam, c.forget);
  }
}

}  // namespace
}  // namespace troka
