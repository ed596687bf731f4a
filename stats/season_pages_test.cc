// The season view on a whole application core: the table over the season's matches (one line per
// person across a renumbering), its modes and the player's own scope; the season's matches listed
// and opened; an archived season chosen from the selector.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/core_test_support.h"
#include "core/nav/navigation.h"
#include "roster/roster.h"

namespace troka {
namespace {

using testing_support::TestCore;

// A stats line keyed by jersey number `id`, as a match stores it.
Json row(int id, const char* name, Json line) { return {{"id", id}, {"name", name}, {"stats", std::move(line)}}; }

struct Season {
  // Each Season owns a fresh TestCore; the role is set before any navigation so the page's scope
  // check reads it.
  explicit Season(const std::string& role = "coach") : t({}, installSubsystems) {
    t.hello();
    t.core->shell().fmBoot();
    t.core->CLUB_CONFIG.clubId = "c1";
    t.core->currentUserRole = role;
    // Hugo is on the roster only as 23, so his line numbered 8 must reach row 23 through the
    // identity rules.
    t.core->find<Roster>()->baseRoster =
        Json::array({{{"id", 23}, {"name", "Hugo Martin"}}, {{"id", 5}, {"name", "Léo Petit"}}});
    // Hugo wore 8 in the first match and 23 since.
    const Json history = Json::array(
        {{{"id", 3}, {"date", "10/01/2026"}, {"opponent", "Pau"}, {"scoreUs", 60}, {"scoreOpp", 50},
          {"stats", {row(23, "Hugo Martin", {{"pts", 20}, {"pm2", 10}, {"pa2", 15}, {"min", 30}, {"dreb", 4}}),
                     row(5, "Léo Petit", {{"pts", 6}, {"pm2", 3}, {"pa2", 9}, {"min", 20}})}}},
         {{"id", 2}, {"date", "20/12/2025"}, {"opponent", "Forfait FC"}, {"scoreUs", 20}, {"scoreOpp", 0}},
         {{"id", 1}, {"date", "06/12/2025"}, {"opponent", "Orthez"}, {"scoreUs", 40}, {"scoreOpp", 55},
          {"stats", {row(8, "Hugo Martin", {{"pts", 10}, {"pm2", 5}, {"pa2", 10}, {"min", 30}, {"dreb", 2}}),
                     row(5, "Léo Petit", {{"pts", 4}, {"pm2", 2}, {"pa2", 6}, {"min", 10}})}}}});
    // Written under the team history key, which render re-reads on each call.
    trokaLsSet(*t.store, "c1", trokaTeamKey(t.core->CLUB_CONFIG, "history"), history.dump());
  }
  std::string page() { return t.html("#troka-root"); }
  TestCore t;
};

TEST(SeasonPageTest, OneLinePerPersonWithItsModesAndOwnScope) {
  Season s;
  s.t.click("nav-go", {{"target", "stats-view"}});
  std::string html = s.page();
  ASSERT_NE(html.find("id=\"season-table\""), std::string::npos);
  // Both of Hugo's lines merge into row 23, so no row carries data-id 8.
  EXPECT_EQ(html.find("data-id=\"8\""), std::string::npos) << "the renumbered player is one line";
  // Average: (20 + 10) / 2 games = 15.0; match 2 has no stats lines, so it adds no game.
  EXPECT_NE(html.find("<th scope=\"row\" class=\"box-name tone-name\">#23 Hugo</th><td class=\"box-games tone-muted\">2</td>"
                      "<td class=\"box-pts tone-pts\">15.0</td>"),
            std::string::npos)
      << "the forfeit counts nowhere";
  s.t.click("season-total");
  // Total: 20 + 10 = 30.
  EXPECT_NE(s.page().find("<td class=\"box-pts tone-pts\">30<small"), std::string::npos);
  s.t.click("season-per30");
  html = s.page();
  EXPECT_NE(html.find("PTS/30"), std::string::npos);
  EXPECT_NE(html.find("aria-pressed=\"false\">Moyenne"), std::string::npos) << "per 30 switches total off";
  // pts is already the default descending key, so this click sorts ascending. Per 30, Hugo scores
  // 30 / 60 × 30 = 15 and Léo 10 / 30 × 30 = 10, which puts Léo first.
  s.t.click("season-sort", {{"key", "pts"}});
  const std::size_t hugo = s.page().find("#23 Hugo"), leo = s.page().find("#5 Léo");
  EXPECT_LT(leo, hugo) << "the same key again sorts upwards";

  Season player("player");
  // Jersey 5 becomes the self-scope id, so only row 5 survives the filter.
  player.t.core->loggedInPlayerId = 5;
  player.t.click("nav-go", {{"target", "stats-view"}});
  html = player.page();
  EXPECT_EQ(html.find("#23 Hugo"), std::string::npos) << "a player sees his own line";
  EXPECT_NE(html.find("#5 Léo"), std::string::npos);
  // The setting is read at each render, so the re-render after the next click shows every row.
  player.t.store->set(trokaTeamKey(player.t.core->CLUB_CONFIG, "playerStatsSeeTeam"), "1");
  player.t.click("season-total");
  EXPECT_NE(player.page().find("#23 Hugo"), std::string::npos) << "unless the team shows everyone";
}

TEST(SeasonPageTest, TheSeasonsMatchesOpenAndAnArchivedSeasonIsChosen) {
  Season s;
  s.t.click("nav-go", {{"target", "history-view"}});
  std::string html = s.page();
  EXPECT_NE(html.find("Orthez"), std::string::npos);
  // Pau (match 3) comes before Orthez (match 1) in the stored order.
  EXPECT_LT(html.find("Pau"), html.find("Orthez")) << "newest first";
  s.t.click("match-view", {{"id", "1"}});
  EXPECT_EQ(s.t.core->nav().currentView(), "match-details-view");
  // Match 1 stored Hugo as 8, yet the details show the roster number 23.
  EXPECT_NE(s.page().find("#23 Hugo"), std::string::npos) << "the old number follows the roster";

  // The cache is assigned directly; navigating again renders the selector, which now offers the
  // archive.
  s.t.core->cachedArchives = {{"2024-2025", {{"seasonName", "2024-2025"},
                                            {"roster", {{{"id", 7}, {"name", "Ancien Joueur"}}}},
                                            {"history", {{{"id", 9}, {"opponent", "Lyon"},
                                                          {"stats", {row(7, "Ancien Joueur", {{"pts", 9}, {"min", 12}})}}}}}}}};
  s.t.click("nav-go", {{"target", "stats-view"}});
  html = s.page();
  EXPECT_NE(html.find("Saison en cours"), std::string::npos);
  EXPECT_NE(html.find("Saison 2024-2025"), std::string::npos);
  s.t.click("season-select", {{"value", "2024-2025"}});
  html = s.page();
  // Rows come from the archive's roster and history, so the current season's players are absent.
  EXPECT_NE(html.find("#7 Ancien"), std::string::npos);
  EXPECT_EQ(html.find("#23 Hugo"), std::string::npos);
  // Not an archive key: every list reads as empty, so the table shows its no-stats message.
  s.t.click("season-select", {{"value", "2019-2020"}});
  EXPECT_NE(s.page().find("Aucune stat enregistrée."), std::string::npos) << "a season no longer cached is empty";
}

}  // namespace
}  // namespace troka
