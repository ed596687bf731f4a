// The finished match on a whole application core: the stored record opens with its box score,
// one period rebuilt from the play-by-play, any column sorted; the staff correct a value and the
// correction is kept; anyone else is refused; the arrows walk the season's matches.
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

// The status defaults to "bench"; the starters are given "court" so the on-court marking can be
// checked.
Json row(int id, const char* name, Json line, const char* status = "bench") {
  return {{"id", id}, {"name", name}, {"status", status}, {"stats", std::move(line)}};
}

// Each play-by-play entry carries its clock as "[Qn m:ss]", which is what splits the lines by
// period.
Json action(const char* time, Json data) { return {{"time", time}, {"actionData", std::move(data)}}; }

// Two matches of the season, newest first. The newest: Hugo scores twice in Q1 with Tom's assist,
// Léo draws a foul and makes a free throw in Q2; Tom has 4 fouls. Its stints say Yanis played
// 300 s where his row says 100.
Json history() {
  // In the second stint Yanis plays from 600 down to 300, that is 300 s, while his row says 100;
  // the time repair must bring the row up to 300. Malo has empty stats and should not appear.
  Json newest = {
      {"id", 2002}, {"date", "14/03/2026 20:30"}, {"type", "Championnat"}, {"opponent", "Saint-Jean"},
      {"scoreUs", 5}, {"scoreOpp", 2},
      {"stats",
       {row(4, "Hugo Martin", {{"pts", 4}, {"pm2", 2}, {"pa2", 3}, {"timePlayed", 600}, {"pm", 3}}, "court"),
        row(5, "Léo", {{"pts", 1}, {"ftm", 1}, {"fta", 2}, {"fd", 1}, {"timePlayed", 600}, {"pm", 3}}, "court"),
        row(7, "Tom", {{"ast", 2}, {"pf", 4}, {"timePlayed", 600}, {"pm", 3}}, "court"),
        row(12, "Yanis", {{"timePlayed", 100}}),
        row(14, "Malo", Json::object())}},
      {"lineups", {{{"players", {4, 5, 7}}, {"startQ", 1}, {"startTime", 600}, {"endQ", 2}, {"endTime", 600}, {"duration", 600}},
                   {{"players", {12}}, {"startQ", 2}, {"startTime", 600}, {"endQ", 2}, {"endTime", 300}, {"duration", 300}}}},
      {"pbp",
       {action("[Q2 9:00]", {{"type", "FTA"}, {"playerId", 5}}),
        action("[Q2 9:00]", {{"type", "FTM"}, {"playerId", 5}, {"drawnById", 5}}),
        action("[Q1 8:00]", {{"type", "2PA"}, {"playerId", 4}}),
        action("[Q1 9:00]", {{"type", "2PM"}, {"playerId", 4}, {"assistId", 7}}),
        action("[Q1 9:30]", {{"type", "2PM"}, {"playerId", 4}, {"assistId", 7}})}}};
  // The older match stores minutes in "min" and has no lineups or play-by-play, so it shows with
  // only its row values.
  Json older = {{"id", 1001}, {"date", "01/03/2026"}, {"opponent", "Pau"}, {"scoreUs", 40}, {"scoreOpp", 50},
                {"stats", {row(4, "Hugo Martin", {{"pts", 12}, {"min", 30}})}}};
  // The newest match comes first (index 0): it shows an older arrow and no newer arrow.
  return Json::array({newest, older});
}

struct Details {
  // The default role "coach" counts as staff. Club id "c1" fixes the history key used by both the
  // page and `stored()`.
  explicit Details(const std::string& role = "coach") : t({}, installSubsystems) {
    t.hello();
    t.core->shell().fmBoot();
    t.core->CLUB_CONFIG.clubId = "c1";
    t.core->currentUserRole = role;
    // The roster uses the same ids and names as the stored rows, so number healing has every
    // player to match.
    t.core->find<Roster>()->baseRoster = Json::array(
        {{{"id", 4}, {"name", "Hugo Martin"}}, {{"id", 5}, {"name", "Léo"}}, {{"id", 7}, {"name", "Tom"}},
         {{"id", 12}, {"name", "Yanis"}}, {{"id", 14}, {"name", "Malo"}}});
    // The history is stored before any page opens, as if saved in an earlier session.
    trokaLsSet(*t.store, "c1", key(), history().dump());
  }
  std::string key() { return trokaTeamKey(t.core->CLUB_CONFIG, "history"); }
  Json stored() { return lsGetJson(*t.store, key()); }
  std::string page() { return t.html("#troka-root"); }
  std::string lastToast() {
    const auto toasts = t.sent("toast");
    // An empty result means no toast was sent at all.
    return toasts.empty() ? "" : toasts.back()["text"].get<std::string>();
  }
  // The names of the rows in the order shown.
  std::string order() {
    const std::string html = page();
    std::string out;
    // Scans every `data-id="` attribute; 9 is the length of that prefix. Team and total rows carry
    // an empty data-id and are skipped.
    for (std::size_t at = html.find("data-id=\""); at != std::string::npos; at = html.find("data-id=\"", at + 1)) {
      const std::size_t end = html.find('"', at + 9);
      const std::string id = html.substr(at + 9, end - at - 9);
      if (!id.empty()) out += (out.empty() ? "" : ",") + id;
    }
    return out;
  }
  TestCore t;
};

TEST(MatchDetailsPageTest, TheBoxScoreOfAStoredMatchByPeriodAndSorted) {
  Details d;
  // Opening by id both shows the page and, for a coach, stores the repairs.
  d.t.click("match-view", {{"id", "2002"}});
  ASSERT_EQ(d.t.core->nav().currentView(), "match-details-view");
  std::string html = d.page();
  EXPECT_NE(html.find("Championnat • 14/03/2026 20:30"), std::string::npos);
  // Points give Hugo 4, Léo 1, then Tom and Yanis at 0; Malo never played and is left out.
  EXPECT_EQ(d.order(), "4,5,7,12") << "by points; a player who never played is left out";
  EXPECT_NE(html.find("#4 Hugo<"), std::string::npos);
  EXPECT_NE(html.find("MVP du Match"), std::string::npos);
  // Hugo made 2 of 3 two-pointers, shown as 67% with the made/attempted title.
  EXPECT_NE(html.find("title=\"2/3 réussis\">67%</td>"), std::string::npos);
  EXPECT_NE(html.find("is-foul-trouble"), std::string::npos) << "4 fouls stand out";
  EXPECT_NE(html.find("class=\"box-fd\""), std::string::npos) << "a drawn foul shows the column";
  EXPECT_NE(html.find(">5:00</td>"), std::string::npos) << "Yanis's time comes from his stint";
  // The total is 3 × 600 s plus 300 s for Yanis, 2100 s, shown as 35:00.
  EXPECT_NE(html.find(">35:00</td>"), std::string::npos) << "the total sums the time on court";
  Json kept = d.stored()[0];
  // Row index 3 is Yanis, and his repaired time was written back because the user is a coach.
  EXPECT_EQ(kept["stats"][3]["stats"]["timePlayed"], 300) << "the repair is kept";
  EXPECT_EQ(kept["_timeFixV3"], true);
  EXPECT_NE(html.find("details-older"), std::string::npos);
  EXPECT_EQ(html.find("details-newer"), std::string::npos) << "nothing newer than the newest";

  d.t.click("details-sort", {{"key", "ast"}});
  EXPECT_EQ(d.order().substr(0, 1), "7");
  // Hugo is the only player with a shot, so the others follow in the same order whichever
  // direction the second click gives.
  d.t.click("details-sort", {{"key", "fgpct"}});
  EXPECT_EQ(d.order(), "4,5,7,12") << "without a shot, last";
  d.t.click("details-sort", {{"key", "fgpct"}});
  EXPECT_EQ(d.order(), "4,5,7,12") << "without a shot, last in both directions";

  // Choosing Q1 rebuilds the lines from the play-by-play and the stints instead of using the
  // stored rows.
  d.t.click("details-period", {{"q", "1"}});
  html = d.page();
  EXPECT_NE(html.find("Période (Q1)"), std::string::npos);
  d.t.click("details-sort", {{"key", "pts"}});
  EXPECT_EQ(d.order(), "4,7") << "only players with counters in Q1";
  // Starters begin Q1 at 600 s on the clock, giving 10:00.
  EXPECT_NE(d.page().find(">10:00</td>"), std::string::npos) << "a starter plays the whole Q1";
  d.t.click("details-period", {{"q", "2"}});
  EXPECT_EQ(d.order(), "5");
  // A single period has no team row, so "ÉQUIPE" must be absent.
  EXPECT_EQ(d.page().find(">ÉQUIPE<"), std::string::npos);

  d.t.click("details-glossary");
  EXPECT_NE(d.page().find("True Shooting % = PTS / (2 × (FGA + 0,44 × FTA))."), std::string::npos);

  // Step 1 moves to index 1, the older match against Pau, which now shows a newer arrow.
  d.t.click("details-nav", {{"step", "1"}});
  EXPECT_NE(d.page().find("Pau"), std::string::npos);
  EXPECT_NE(d.page().find("details-newer"), std::string::npos);
  // At index 1 of 2, a further step would reach 2 = count, so the page stays on Pau.
  d.t.click("details-nav", {{"step", "1"}});
  EXPECT_NE(d.page().find("Pau"), std::string::npos) << "beyond the oldest nothing happens";
}

TEST(MatchDetailsPageTest, TheStaffCorrectAValueAndOthersAreRefused) {
  Details d;
  d.t.click("match-view", {{"id", "2002"}});
  d.t.click("details-period", {{"q", "1"}});
  // Edit mode was entered from Q1, so the next check expects the period to be back on the whole
  // match.
  d.t.click("details-edit");
  EXPECT_NE(d.page().find("SAUVER"), std::string::npos);
  EXPECT_NE(d.page().find("Période (Match)"), std::string::npos) << "corrections are made on the whole match";
  d.t.click("details-edit-field", {{"id", "4"}, {"field", "pa2"}, {"value", "5"}});
  d.t.click("details-edit-field", {{"id", "12"}, {"field", "time"}, {"value", "12:75"}});
  d.t.click("details-edit-field", {{"id", "4"}, {"field", "scoreUs"}, {"value", "99"}});
  d.t.click("details-edit");
  EXPECT_EQ(d.lastToast(), "Stats modifiées avec succès !");
  const Json kept = d.stored()[0];
  EXPECT_EQ(kept["stats"][0]["stats"]["pa2"], 5);
  EXPECT_EQ(kept["stats"][0]["stats"]["pts"], 4);
  // The typed "12:75" is stored as 779 seconds with `min` at 13.
  EXPECT_EQ(kept["stats"][3]["stats"]["timePlayed"], 779);
  EXPECT_EQ(kept["stats"][3]["stats"]["min"], 13);
  EXPECT_FALSE(kept.contains("scoreUs") && kept["scoreUs"] == 99);
  EXPECT_NE(d.page().find("Édit"), std::string::npos) << "edit mode ends on save";
  EXPECT_NE(d.page().find("title=\"2/5 réussis\""), std::string::npos);

  // A match of an archived season is not on this device's history: said, and what was typed stays.
  d.t.core->cachedArchives = {{"2024-2025", {{"history", {{{"id", 77}, {"stats", {row(4, "Hugo Martin", {{"pts", 8}})}}}}}}}};
  d.t.click("match-view", {{"id", "77"}});
  d.t.click("details-edit");
  d.t.click("details-edit-field", {{"id", "4"}, {"field", "pts"}, {"value", "10"}});
  // The save is refused with a toast, and SAUVER still showing proves edit mode and the typed
  // value were kept.
  d.t.click("details-edit");
  EXPECT_EQ(d.lastToast(), "Match introuvable dans l'historique.");
  EXPECT_NE(d.page().find("SAUVER"), std::string::npos);

  // Both a player and an empty role are refused: no edit button is shown, the click is turned
  // away, the stored points stay 4 and no repair flag is written.
  for (const char* role : {"player", ""}) {
    Details p(role);
    p.t.click("match-view", {{"id", "2002"}});
    EXPECT_EQ(p.page().find("id=\"details-edit\""), std::string::npos) << role;
    p.t.click("details-edit");
    p.t.click("details-edit-field", {{"id", "4"}, {"field", "pts"}, {"value", "40"}});
    p.t.click("details-edit");
    EXPECT_EQ(p.stored()[0]["stats"][0]["stats"]["pts"], 4) << role;
    EXPECT_EQ(p.lastToast(), "Accès refusé. Réservé aux coachs.") << role;
    EXPECT_FALSE(p.stored()[0].contains("_timeFixV3")) << "only the staff write repairs";
  }
}

}  // namespace
}  // namespace troka
