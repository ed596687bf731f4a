/*
 * Checks Navigation through a booted test core. A fixture per role sets the role and the
 * hidden-tab list, clicks page actions and reads the rendered root to assert on the current view,
 * the section-bar entries, home cards and match marks. A separate table-driven test covers the
 * staff and admin action guards and their refusal toasts.
 */
#include "core/nav/navigation.h"

#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "core/nav/guards.h"

namespace troka {
namespace {

using testing_support::TestCore;

struct NavFixture {
  // The role and the hidden-tab list are written before fmBoot, so the first boot and render
  // already see them. hidden defaults to an empty JSON list.
  explicit NavFixture(const std::string& role, const std::string& hidden = "[]") {
    t.hello();
    t.core->currentUserRole = role;
    t.store->set("zolt_seniors_hiddenPlayerTabs", hidden);
    t.core->shell().fmBoot();
  }
  Navigation& nav() { return t.core->nav(); }
  std::string root() {
    // Pending invalidations are flushed first, so the HTML reflects every switchView made so far.
    t.core->flush();
    return t.html("#troka-root");
  }
  // The labels of the section bar's entries, in order.
  std::vector<std::string> subnavEntries() {
    std::vector<std::string> out;
    const std::string html = root();
    // Each search restarts one character past the last hit, so every data-entry attribute is
    // collected in document order.
    for (auto at = html.find("data-entry=\""); at != std::string::npos;
         at = html.find("data-entry=\"", at + 1)) {
      // 12 is the length of the text data-entry=" , so start points at the first character of the
      // value.
      const auto start = at + 12;
      out.push_back(html.substr(start, html.find('"', start) - start));
    }
    return out;
  }
  TestCore t;
};

// Each entry point is tried against the same hidden tab: a direct call, a page action and the home
// card. The section button then falls through to the next open entry.
TEST(NavigationTest, PlayerCannotReachAHiddenTabFromAnyEntryPoint) {
  NavFixture player("player", R"(["standings"])");

  EXPECT_FALSE(player.nav().switchView("standings-view"));
  player.t.click("nav-go", {{"target", "standings-view"}});
  EXPECT_EQ(player.nav().currentView(), "home-view");
  EXPECT_EQ(player.root().find("data-target=\"standings-view\""), std::string::npos);  // home card
  EXPECT_NE(player.root().find("data-target=\"calendar-view\""), std::string::npos);

  // compet's first entry is the hidden standings view, so the gate makes handleNavBtn move on to
  // the next entry.
  player.t.click("nav-btn", {{"section", "compet"}});  // first open entry instead
  EXPECT_EQ(player.nav().currentView(), "vs-opponents-view");
  EXPECT_EQ(player.subnavEntries(), (std::vector<std::string>{"vs-opponents-view"}));

  // The same hidden list does not bind a coach, who also sees the staff-only entries.
  NavFixture coach("coach", R"(["standings"])");
  EXPECT_TRUE(coach.nav().switchView("standings-view"));
  EXPECT_EQ(coach.nav().currentView(), "standings-view");
  EXPECT_EQ(coach.subnavEntries().size(), 8u);
}

// A player sees only the two open competition entries. Entering a view placed under an entry marks
// that entry active.
TEST(NavigationTest, SectionBarLeavesStaffEntriesToStaff) {
  NavFixture player("player");
  player.nav().switchView("standings-view");
  EXPECT_EQ(player.subnavEntries(), (std::vector<std::string>{"standings-view", "vs-opponents-view"}));
  EXPECT_NE(player.root().find(R"(class="fm-subnav-item active")"), std::string::npos);

  NavFixture coach("coach");
  coach.nav().switchView("match-details-view");
  EXPECT_EQ(coach.subnavEntries(),
            (std::vector<std::string>{"stats-view", "history-view", "archives-view", "awards-view"}));
  // match-details-view has no entry of its own; placement makes history-view the active one.
  EXPECT_NE(coach.root().find(R"(data-entry="history-view" aria-current="page")"), std::string::npos);
}

// With no ongoing-match record the match button opens the list; with one it resumes on the console
// and the bottom bar shows the LIVE mark.
TEST(NavigationTest, MatchAndProfileButtons) {
  NavFixture coach("coach");
  coach.t.click("nav-match");
  EXPECT_EQ(coach.nav().currentView(), "matches-view");
  // Writing the record directly makes handleMatchNavBtn take the resume branch.
  coach.t.store->set("zolt_ongoing_match", R"({"ended":false})");
  coach.t.click("nav-match");
  EXPECT_EQ(coach.nav().currentView(), "game-view");
  EXPECT_NE(coach.root().find("bnav-live"), std::string::npos);
  coach.t.click("nav-profile");
  EXPECT_EQ(coach.nav().currentView(), "players-view");

  NavFixture player("player");
  // Set after boot, so only the profile button's handler reads it.
  player.t.core->loggedInPlayerId = 7;
  // Enters matches-view; the constructor's preparation then redirects a player to the calendar.
  player.t.click("nav-match");  // no match list for players: the calendar
  EXPECT_EQ(player.nav().currentView(), "calendar-view");
  player.t.click("nav-profile");
  EXPECT_EQ(player.nav().currentView(), "dashboard-view");
  // The id is passed as a number, so the dashboard receives the integer 7.
  EXPECT_EQ(player.nav().current().args["player"], 7);
}

// Counts troka:persist-match emissions to check that only leaving the console while a match runs
// triggers a save.
TEST(NavigationTest, LeavingTheConsoleSavesTheRunningMatchFirst) {
  NavFixture coach("coach");
  int saves = 0;
  coach.t.core->bus().on("troka:persist-match", [&](const Json&) { ++saves; });
  coach.nav().switchView("game-view");
  coach.nav().switchView("stats-view");
  EXPECT_EQ(saves, 0);  // nothing running

  coach.t.store->set("zolt_ongoing_match", R"({"ended":false})");
  coach.nav().switchView("game-view");
  // live-stats resolves to a mode of game-view, so the view id does not change and nothing is
  // saved.
  coach.nav().switchView("live-stats");  // still the console
  EXPECT_EQ(saves, 0);
  coach.nav().switchView("home-view");
  EXPECT_EQ(saves, 1);
}

// Three preparations in registration order, the middle one throwing. The first and third still
// run, and with no renderer the view shows the placeholder under its title.
TEST(NavigationTest, PreparationsRunOnEnteringAndViewsWithoutContentSayItHonestly) {
  NavFixture coach("coach");
  std::vector<std::string> prepared;
  coach.nav().onPrepare("dashboard-view", [&](const ViewEntry& e) {
    prepared.push_back(e.route.entry + ":" + e.args.value("player", ""));
  });
  coach.nav().onPrepare("dashboard-view", [](const ViewEntry&) { throw std::runtime_error("x"); });
  coach.nav().onPrepare("dashboard-view", [&](const ViewEntry&) { prepared.push_back("second"); });
  // nav-go copies the player argument as a string, which is why the preparation reads "12" with a
  // string default.
  coach.t.click("nav-go", {{"target", "dashboard-view"}, {"player", "12"}});
  EXPECT_EQ(prepared, (std::vector<std::string>{"dashboard-view:12", "second"}));

  const std::string html = coach.root();
  EXPECT_NE(html.find(R"(<section id="dashboard-view" class="view active view-enter")"), std::string::npos);
  EXPECT_NE(html.find("Cette page n’est pas encore disponible"), std::string::npos);
  EXPECT_NE(html.find(R"(<h1 id="fm-view-title" class="fm-view-title">Tableau de bord</h1>)"),
            std::string::npos);
}

TEST(GuardsTest, StaffAndAdminActionsAreRefusedWithTheirMessages) {
  // Each row gives the role and whether the staff-guarded and the admin-guarded action should run;
  // an empty role stands for nobody signed in.
  const struct {
    const char* role;
    bool staffRuns, adminRuns;
  } kCases[] = {{"admin", true, true}, {"coach", true, false}, {"player", false, false},
                {"demo", false, false}, {"", false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.role);
    TestCore t;
    t.hello();
    t.core->currentUserRole = c.role;
    int ran = 0;
    onStaffAction(*t.core, "staff-thing", [&](const PageEvent&) { ++ran; });
    onAdminAction(*t.core, "admin-thing", [&](const PageEvent&) { ran += 10; });
    t.click("staff-thing");
    t.click("admin-thing");
    // The two actions add 1 and 10, so one sum tells which of them ran: 11 both, 1 staff only, 0
    // none.
    EXPECT_EQ(ran, (c.staffRuns ? 1 : 0) + (c.adminRuns ? 10 : 0));
    std::vector<std::string> toasts;
    // Each refused action sends one toast, staff first, matching the click order.
    for (const auto& m : t.sent("toast")) toasts.push_back(m["text"]);
    std::vector<std::string> expected;
    if (!c.staffRuns) expected.push_back("Action réservée au staff (admin/coach).");
    if (!c.adminRuns) expected.push_back("Action réservée à l'administrateur du club.");
    EXPECT_EQ(toasts, expected);
  }
}

}  // namespace
}  // namespace troka
