// The team management view and the team switcher on a whole application core signed in to a cloud
// service on loopback: the cards' figures, who may enter, opening a team, creating and deleting
// teams through the server functions (stand-ins here), assigning coaches, and the switcher a coach
// sees.
#include <gtest/gtest.h>

#include <mutex>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club/club_resolution.h"
#include "core/cloud/wire_format.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

// One hour as 3 600 000, used to place calendar timestamps around the scheduler's now().
constexpr std::int64_t kHour = 3'600'000;

class TeamsPageTest : public ::testing::Test {
 protected:
  // Signs in with `role` and opens the application.
  void start(const std::string& role) {
    // Every later step needs a signed-in core, so a failed sign-in stops the test here.
    ASSERT_TRUE(s.signIn(role));
    s.core().shell().fmBoot();
    // Kept so tests can write the signed-in account's own member document or add it to adminUids.
    uid = s.core().cloud()->currentUser()->uid;
  }
  // Writes documents as the club's other devices would have.
  void seed(const std::vector<Write>& writes) {
    Json encoded = Json::array();
    // Each write is encoded for the "troka" project. The batch goes through the admin commit, as
    // another device's writes would.
    for (const Write& w : writes) encoded.push_back(*encodeWrite(w, "troka"));
    const Json reply = s.cloud.admin("POST", s.cloud.docsPath() + ":commit", {{"writes", encoded}});
    ASSERT_TRUE(reply.contains("commitTime")) << reply.dump();
  }
  void seedTeams(const std::vector<std::string>& ids) {
    std::vector<Write> writes;
    for (const std::string& id : ids) {
      // Each seeded team is named "Équipe <id>" with its id as category. That is why cards and
      // dialogs show names such as "Équipe u17".
      writes.push_back(Write::set("clubs/c1/teams/" + id, {{"name", "Équipe " + id}, {"category", id}}));
    }
    seed(writes);
  }
  // Stands in for a server function: records each body, answers `reply` (or fails with `error`).
  void standIn(const std::string& name, Json reply, std::string error = "") {
    // The handler copies reply and error and shares calls with the test thread through mutex.
    // Calling again for the same name is how a test changes the answer midway.
    s.cloud.functions().registerFunction(name, [this, reply, error](const cloud::Caller&, const Json& body) -> Result<Json> {
      std::lock_guard lock(mutex);
      calls.push_back(body);
      // A non-empty error fails with kFailedPrecondition carrying that text, which the page then
      // shows as the dialog error.
      if (!error.empty()) return makeError(ErrorCode::kFailedPrecondition, error);
      return reply;
    });
  }
  std::vector<Json> recordedCalls() {
    // Returns a copy taken under the lock, so the test never reads calls while the handler
    // appends.
    std::lock_guard lock(mutex);
    return calls;
  }
  std::string page() {
    // Flushes the core first so the markup reflects every state change made so far.
    s.core().flush();
    return s.page.html("#troka-root");
  }
  // Runs the core until the page shows `fragment`.
  bool waitFor(const std::string& fragment) {
    const bool shown = s.page.scheduler.runUntil([&] { return page().find(fragment) != std::string::npos; });
    EXPECT_TRUE(shown) << "never shown: " << fragment;
    return shown;
  }
  // The markup of one team card.
  std::string card(const std::string& teamId) {
    const std::string html = page();
    // Cuts from the card's data-team attribute to its closing </article>. It returns "" when no
    // such card is rendered.
    const std::size_t at = html.find("data-team=\"" + teamId + "\"");
    if (at == std::string::npos) return "";
    return html.substr(at, html.find("</article>", at) - at);
  }
  void click(const std::string& action, Json args = Json::object()) { s.page.click(action, std::move(args)); }
  bool reloaded() {
    // A reopening of the application shows up as a "reload" command sent to the page.
    for (const Json& c : s.page.sent("cmd")) {
      if (c["name"] == "reload") return true;
    }
    return false;
  }
  std::optional<std::string> activeTeam() { return s.page.store->get(activeTeamKey("c1")); }
  std::string tile(const char* stat, int value) {
    // The trailing "<" ends the number, so a value of 3 does not match a tile showing 30.
    return "data-stat=\"" + std::string(stat) + "\"><strong class=\"team-card-tile-value\">" +
           std::to_string(value) + "<";
  }

  SignedInPage s{installSubsystems};
  std::string uid;
  std::mutex mutex;
  std::vector<Json> calls;
};

// The first seeded team document for u17 is overwritten by the richer one in the next batch.
TEST_F(TeamsPageTest, CardsShowEachTeamsFiguresCoachesAndTheActiveTeam) {
  start("admin");
  const std::int64_t now = s.page.scheduler.now();
  seedTeams({"seniors", "u15", "u17"});
  const std::string u17 = "clubs/c1/teams/u17/app/";
  // The test expects 3 players, 2 wins and 2 losses from this data. m2 is a draw and m4 carries
  // scoreZOLT instead of scoreUs.
  seed({Write::set("clubs/c1/teams/u17", {{"name", "U17 Garçons"}, {"category", "u17"}, {"season", "2025-2026"}}),
        Write::set(u17 + "roster", {{"players", {{{"id", 4}}, {{"id", 5}}, {{"id", 7}}}}}),
        Write::set(u17 + "history/matches/m1", {{"scoreUs", 80}, {"scoreOpp", 70}}),
        Write::set(u17 + "history/matches/m2", {{"scoreUs", 65}, {"scoreOpp", 65}}),
        Write::set(u17 + "history/matches/m3", {{"scoreUs", 60}, {"scoreOpp", 72}}),
        Write::set(u17 + "history/matches/m4", {{"scoreZOLT", 90}, {"scoreOpp", 50}}),
        Write::set(u17 + "calendar",
                   {{"matches",
                     {{{"opponent", "Pau"}, {"timestamp", now - 2 * kHour}, {"date", "01/01/2026"}},
                      {{"opponent", "Lyon"}, {"timestamp", now + 24 * kHour}, {"date", "03/01/2026"}},
                      {{"opponent", "Nice"}, {"timestamp", now - kHour / 2}, {"date", "02/01/2026"}}}}}),
        Write::set("clubs/c1/users/coach-u17", {{"role", "coach"}, {"email", "u17@club.fr"}, {"teamIds", {"u17"}}}),
        Write::set("clubs/c1/users/player", {{"role", "player"}, {"email", "joueur@club.fr"}})});
  // The sign-in's own club refresh settles first: it would choose the active team itself.
  s.page.scheduler.runUntil([] { return false; }, std::chrono::milliseconds(300));
  // Set only after the settling pause, so the sign-in's own choice of active team cannot overwrite
  // it.
  s.page.store->set(activeTeamKey("c1"), "u17");

  click("nav-go", {{"target", "teams-view"}});
  // The roster, history, calendar and members arrive separately and in any order, so each figure
  // is awaited on its own.
  ASSERT_TRUE(waitFor("Nice"));
  ASSERT_TRUE(waitFor("u17@club.fr"));
  ASSERT_TRUE(waitFor(tile("wins", 2)));
  ASSERT_TRUE(waitFor(tile("players", 3)));

  EXPECT_NE(page().find("3 équipes"), std::string::npos);
  const std::string cardU17 = card("u17");
  for (const std::string& fragment :
       {std::string("U17 Garçons"), std::string("2025-2026"), tile("players", 3), tile("wins", 2),
        tile("losses", 2), std::string("Prochain :"), std::string("02/01/2026"),
        std::string(">Active<"), std::string(">Ouvrir<"), std::string("u17@club.fr")}) {
    EXPECT_NE(cardU17.find(fragment), std::string::npos) << fragment;
  }
  const std::string cardU15 = card("u15");
  // A team with no roster document still shows 0 players, and a non-active card offers "Switcher".
  EXPECT_NE(cardU15.find(">Switcher<"), std::string::npos);
  EXPECT_NE(cardU15.find(tile("players", 0)), std::string::npos);
  EXPECT_EQ(cardU15.find("u17@club.fr"), std::string::npos);
  EXPECT_EQ(cardU15.find(">Active<"), std::string::npos);
  // A member with the player role is never listed as a coach on any card.
  EXPECT_EQ(page().find("joueur@club.fr"), std::string::npos);

  // "Switcher" makes the team active and reopens the application on it.
  click("teams-open", {{"team", "u15"}});
  // The click writes the active team for club c1 at once and then asks for a reload.
  EXPECT_EQ(activeTeam(), "u15");
  EXPECT_TRUE(reloaded());
}

TEST_F(TeamsPageTest, OnlyTheClubsAdministratorsEnter) {
  start("coach");
  seedTeams({"seniors", "u17"});

  click("nav-go", {{"target", "teams-view"}});
  // A coach role without adminUids is refused with an alert and sent back home.
  ASSERT_TRUE(s.page.scheduler.runUntil([&] { return s.core().dialogs().alertOpen(); }));
  EXPECT_NE(page().find("Accès réservé aux administrateurs du club."), std::string::npos);
  EXPECT_EQ(s.core().nav().currentView(), "home-view");
  // A forged action of the view does nothing either.
  standIn("createTeam", {{"teamId", "x"}});
  click("teams-create-open");
  click("teams-create-submit", {{"name", "Pirate"}, {"category", "seniors"}});
  // Gives any server call 200 ms to happen before checking that none did.
  s.page.scheduler.runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_TRUE(recordedCalls().empty());

  // Listed among the club's administrators on the club document: let in, whatever the role says.
  seed({Write::set("clubs/c1", {{"adminUids", {uid}}}, true)});
  // Entering again re-runs the check, which now finds the uid in the club's adminUids.
  click("nav-go", {{"target", "teams-view"}});
  EXPECT_TRUE(waitFor("2 équipes"));
  EXPECT_EQ(s.core().nav().currentView(), "teams-view");
}

TEST_F(TeamsPageTest, CreatingATeamGoesThroughTheServerFunction) {
  start("admin");
  seedTeams({"seniors"});
  // This first registration fails every call with the quota text.
  standIn("createTeam", Json::object(), "Quota d'équipes atteint");
  click("nav-go", {{"target", "teams-view"}});
  ASSERT_TRUE(waitFor("1 équipe<"));

  click("teams-create-open");
  // A name of only spaces is rejected locally; the single recorded call below proves no request
  // went out.
  click("teams-create-submit", {{"name", "   "}, {"category", "u15"}});
  EXPECT_NE(page().find("Nom requis"), std::string::npos);

  click("teams-create-submit", {{"name", " U15 Filles "}, {"category", "feminines"}});
  EXPECT_NE(page().find("Création…"), std::string::npos);
  // The server's message shows with its apostrophe escaped as &#39;, and the dialog stays open.
  ASSERT_TRUE(waitFor("Quota d&#39;équipes atteint"));
  // After the failure the submit button is back to "Créer l'équipe", so busy was cleared.
  EXPECT_NE(page().find("Créer l&#39;équipe"), std::string::npos);
  ASSERT_EQ(recordedCalls().size(), 1u);
  // The body carries the club id, the name with its surrounding spaces trimmed, and the chosen
  // category.
  EXPECT_EQ(recordedCalls()[0], (Json{{"clubId", "c1"}, {"name", "U15 Filles"}, {"category", "feminines"}}));

  // The function made the team; the list is read again.
  standIn("createTeam", {{"teamId", "u15-filles"}});
  // The new team is written before submitting, so the reload after success finds two teams.
  seedTeams({"u15-filles"});
  click("teams-create-submit", {{"name", "U15 Filles"}, {"category", "<b>"}});
  ASSERT_TRUE(waitFor("2 équipes"));
  // A successful creation closes the dialog.
  EXPECT_EQ(page().find("id=\"teams-create\""), std::string::npos);
  EXPECT_EQ(recordedCalls().back()["category"], "seniors") << "an unknown category is not sent";
}

TEST_F(TeamsPageTest, DeletingTheActiveTeamMakesTheFirstRemainingOneActive) {
  start("admin");
  seedTeams({"seniors"});
  standIn("deleteTeam", {{"success", true}});
  click("nav-go", {{"target", "teams-view"}});
  ASSERT_TRUE(waitFor("1 équipe<"));

  // With a single team, deletion is refused by an alert before any dialog or server call.
  click("teams-delete", {{"team", "seniors"}});
  EXPECT_TRUE(s.core().dialogs().alertOpen());
  EXPECT_NE(page().find("Impossible de supprimer la dernière équipe du club."), std::string::npos);

  seedTeams({"u15", "u17"});
  s.page.store->set(activeTeamKey("c1"), "u17");
  click("nav-go", {{"target", "teams-view"}});
  ASSERT_TRUE(waitFor("3 équipes"));
  click("teams-delete", {{"team", "u17"}});
  // The confirmation names the team by its document name, not its id.
  EXPECT_NE(page().find("Êtes-vous sûr de vouloir supprimer Équipe u17 ?"), std::string::npos);
  EXPECT_NE(page().find("Cette action est irréversible."), std::string::npos);

  click("teams-delete-confirm");
  EXPECT_NE(page().find("Suppression…"), std::string::npos);
  // Deletion ends in a reload once the server function answers.
  ASSERT_TRUE(s.page.scheduler.runUntil([&] { return reloaded(); }));
  // Exactly one call was recorded, so the earlier refusal sent nothing.
  EXPECT_EQ(recordedCalls(), (std::vector<Json>{{{"clubId", "c1"}, {"teamId", "u17"}}}));
  // The deleted team was active, so the first remaining team, seniors, becomes active.
  EXPECT_EQ(activeTeam(), "seniors");
}

TEST_F(TeamsPageTest, TheCoachesDialogWritesTeamIdsAndMemberships) {
  start("admin");
  seedTeams({"seniors", "u17"});
  // Two forms of coach: legacy has the coach role but no teamIds, and multi is a coach of seniors
  // through memberships.
  seed({Write::set("clubs/c1/users/legacy", {{"role", "coach"}, {"email", "legacy@club.fr"}}),
        Write::set("clubs/c1/users/multi", {{"email", "multi@club.fr"},
                                             {"memberships", {{{"teamId", "seniors"}, {"role", "coach"}}}}})});
  click("nav-go", {{"target", "teams-view"}});
  // multi's email appears on the seniors card, so memberships count toward a team's coaches.
  ASSERT_TRUE(waitFor("multi@club.fr"));

  click("teams-coaches-open", {{"team", "u17"}});
  const std::string dialog = page().substr(page().find("id=\"teams-coaches\""));
  EXPECT_NE(dialog.find("Coachs — Équipe u17"), std::string::npos);
  // Neither member coaches u17 yet, so the dialog opens with every switch off.
  EXPECT_EQ(dialog.find("aria-checked=\"true\""), std::string::npos) << "every switch starts off";
  click("teams-coach-toggle", {{"uid", "legacy"}});
  click("teams-coach-toggle", {{"uid", "multi"}});
  // "nobody" is not a club member; the save must write nothing for it.
  click("teams-coach-toggle", {{"uid", "nobody"}});
  click("teams-coaches-save");
  // The dialog closing means the save finished without error.
  ASSERT_TRUE(s.page.scheduler.runUntil([&] { return page().find("id=\"teams-coaches\"") == std::string::npos; }));

  const Json legacy = s.cloud.storedFields("clubs/c1/users/legacy");
  ASSERT_TRUE(legacy.contains("teamIds")) << legacy.dump();
  // legacy gains a teamIds array holding only "u17".
  EXPECT_EQ(legacy["teamIds"]["arrayValue"]["values"].size(), 1u);
  EXPECT_EQ(legacy["teamIds"]["arrayValue"]["values"][0]["stringValue"], "u17");
  const Json multi = s.cloud.storedFields("clubs/c1/users/multi");
  // multi keeps its seniors membership, and u17 is appended as a second entry.
  EXPECT_EQ(multi["memberships"]["arrayValue"]["values"].size(), 2u) << multi.dump();
  EXPECT_EQ(multi["memberships"]["arrayValue"]["values"][1]["mapValue"]["fields"]["teamId"]["stringValue"], "u17");
}

TEST_F(TeamsPageTest, TheSwitcherOffersACoachHisTeamsOnly) {
  start("coach");
  seedTeams({"t1", "u15", "u17"});
  // The coach's own member document lists t1 and u15 only.
  seed({Write::set("clubs/c1/users/" + uid, {{"teamIds", {"t1", "u15"}}}, true)});

  click("nav-btn", {{"section", "plus"}});
  ASSERT_TRUE(waitFor("settings-item-team-switcher"));
  // A coach sees the team switcher in the settings but not the teams management item.
  EXPECT_EQ(page().find("settings-item-teams\""), std::string::npos) << "management is for admins";
  click("settings-open", {{"page", "team-switcher"}});
  const std::string html = page();
  EXPECT_NE(html.find("data-team=\"t1\""), std::string::npos);
  EXPECT_NE(html.find("data-team=\"u15\""), std::string::npos);
  EXPECT_EQ(html.find("data-team=\"u17\""), std::string::npos);

  // Switching to a team outside the coach's teamIds is ignored: no active team is stored and no
  // reload is sent.
  click("team-switch", {{"team", "u17"}});
  EXPECT_FALSE(activeTeam());
  EXPECT_FALSE(reloaded());

  click("team-switch", {{"team", "u15"}});
  // A team from the coach's list becomes active and the application reloads on it.
  EXPECT_EQ(activeTeam(), "u15");
  EXPECT_TRUE(reloaded());
}

}  // namespace
}  // namespace troka
