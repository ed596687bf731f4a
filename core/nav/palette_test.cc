/*
 * Drives the command palette end to end through a TestCore. The fixture signs in as coach, boots
 * the shell, stores a roster, a calendar, a match history and training sessions, and registers an
 * announcement source. The tests cover the grouping and cap for an empty query, typo-tolerant
 * search, the no-result message and the escaping of the query, keyboard and hover selection that
 * runs an entry, and a palette that will not open before boot.
 */
#include "core/nav/palette.h"

#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "core/nav/navigation.h"
#include "core/nav/palette_sources.h"

namespace troka {
namespace {

using testing_support::TestCore;

// 5 players, 4 planned and 2 played matches, no plays, 3 trainings and 1 announcement.
struct PaletteFixture {
  PaletteFixture() {
    t.hello();
    // The role and fmBoot come first; the last test shows the palette refusing to open when only
    // hello() has run.
    t.core->currentUserRole = "coach";
    t.core->shell().fmBoot();
    t.store->set("zolt_seniors_roster", R"js([
      {"id":7,"name":"Jean Dupont","position":"Meneur (1)","height":"182","age":"24"},
      {"id":4,"name":"Éric Martin"},{"id":9,"name":"Ali Ben"},{"id":12,"name":"Luc Petit"},
      {"id":15,"name":"Sam Roy"}])js");
    t.store->set("zolt_seniors_calendar", R"([
      {"id":1,"opponent":"BCM","date":"01/04/2026","time":"20:00","location":"Domicile","type":"Championnat"},
      {"id":2,"opponent":"ASVEL"},{"id":3,"opponent":"CHOLET"},{"id":4,"opponent":"PAU"}])");
    t.store->set("zolt_seniors_history", R"([
      {"id":10,"opponent":"NANTERRE","scoreUs":78,"scoreOpp":65,"date":"02/03/2026 20:00","type":"Championnat"},
      {"id":11,"opponent":"LIMOGES","scoreUs":60,"scoreOpp":71}])");
    t.store->set("zolt_seniors_trainings", R"({"sessions":[
      {"id":21,"date":"12/03/2026"},
      {"id":22,"date":"14/03/2026","title":"Défense","plan":{"themes":["Zone"],"exercises":[{"name":"x"}]}},
      {"id":23,"date":"16/03/2026"}]})");
    // This source supplies the single announcement; nothing supplies plays, so the play group is
    // expected to be missing.
    t.core->palette().addSource([](std::vector<nav::PaletteEntry>& out) {
      out.push_back({nav::PaletteType::kAnnounce, "Réunion", "Annonce", "reunion", "messages-view",
                     Json::object()});
    });
  }
  CommandPalette& palette() { return t.core->palette(); }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (std::size_t i : palette().flatResults()) out.push_back(palette().entries()[i].label);
    return out;
  }
  std::string root() {
    t.core->flush();
    return t.html("#troka-root");
  }
  TestCore t;
};

TEST(PaletteTest, EmptyQueryShowsThreeOfEachTypeInTypeOrder) {
  PaletteFixture f;
  f.t.click("cmdk-open");
  std::vector<std::pair<nav::PaletteType, std::size_t>> sizes;
  for (const auto& g : f.palette().groups()) sizes.emplace_back(g.type, g.entries.size());
  // Players 5 → 3, matches 4 planned plus 2 played → 3, trainings 3, announcements 1; there is no
  // play group.
  EXPECT_EQ(sizes, (std::vector<std::pair<nav::PaletteType, std::size_t>>{
                       {nav::PaletteType::kPlayer, 3},
                       {nav::PaletteType::kMatch, 3},
                       {nav::PaletteType::kTraining, 3},
                       {nav::PaletteType::kAnnounce, 1}}));
  EXPECT_EQ(f.labels()[0], "#7 Jean Dupont");
  // Result 6 is the first training, after three players and three matches; it has no title, so it
  // takes the dated fallback.
  EXPECT_EQ(f.labels()[6], "Séance du 12/03/2026");
  EXPECT_EQ(f.palette().entries()[0].sublabel, "Meneur (1) · 182 cm · 24 ans");
  // This indexes the full entry list, not the results: 5 players and 4 planned matches come first,
  // which puts the first played match at 9.
  const auto& played = f.palette().entries()[9];
  EXPECT_EQ(played.label, "vs NANTERRE · 78-65");
  EXPECT_EQ(played.sublabel, "02/03/2026 20:00 · Championnat · Joué");

  const std::string html = f.root();
  for (const char* group : {"Joueurs", "Matchs", "Entraînements", "Annonces"}) {
    EXPECT_NE(html.find(std::string(">") + group + "<"), std::string::npos) << group;
  }
  // No plays exist, so their group label must not be rendered.
  EXPECT_EQ(html.find(">Plays / Systèmes<"), std::string::npos);
}

TEST(PaletteTest, EmptyQueryNeverListsMoreThanFifteen) {
  PaletteFixture f;
  f.palette().addSource([](std::vector<nav::PaletteEntry>& out) {
    for (int i = 0; i < 40; ++i) {
      for (nav::PaletteType type : nav::kPaletteTypes) {
        nav::PaletteEntry e;
        e.type = type;
        e.label = "x" + std::to_string(i);
        out.push_back(e);
      }
    }
  });
  f.palette().openCmdK();
  // Each of the 5 types gets 40 extra entries, yet a blank query still shows 3 per type: 5 × 3 =
  // 15.
  EXPECT_EQ(f.palette().flatResults().size(), 15u);
}

TEST(PaletteTest, SearchIsTolerantAndAnEmptyAnswerIsSaidSafely) {
  PaletteFixture f;
  f.palette().openCmdK();
  // Sent as the input event bound to the search box; the typo "dupnot" must still put Jean Dupont
  // first.
  f.t.send({{"t", "ev"}, {"kind", "input"}, {"action", "cmdk-query"}, {"args", {{"value", "dupnot"}}}});
  ASSERT_FALSE(f.labels().empty());
  EXPECT_EQ(f.labels()[0], "#7 Jean Dupont");

  f.palette().setQuery("eric");
  // The unaccented query "eric" is expected to find "Éric" and nothing else.
  EXPECT_EQ(f.labels(), std::vector<std::string>{"#4 Éric Martin"});

  f.palette().setQuery("qqqq");
  EXPECT_TRUE(f.palette().groups().empty());
  EXPECT_NE(f.root().find("Aucun résultat pour «qqqq »"), std::string::npos);

  // The query is echoed in the no-result message, so markup typed into it must come back escaped.
  f.palette().setQuery("<img src=x onerror=alert(1)>");
  const std::string html = f.root();
  EXPECT_EQ(html.find("<img src=x"), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
}

TEST(PaletteTest, KeysMoveRunAndClose) {
  PaletteFixture f;
  f.t.click("cmdk-open");
  // There are 10 results (3 + 3 + 3 + 1), so moving up from 0 wraps to 9.
  f.t.click("cmdk-move", {{"delta", -1}});  // wraps to the last entry
  EXPECT_EQ(f.palette().selected(), 9);
  f.t.click("cmdk-move", {{"delta", 1}});
  f.t.click("cmdk-move", {{"delta", 1}});
  // 9 + 1 wraps to 0, then 0 + 1 is 1.
  EXPECT_EQ(f.palette().selected(), 1);
  // Position 3 is the first entry of the match group, which is the first planned match; its target
  // is calendar-view.
  f.t.click("cmdk-hover", {{"index", 3}});
  f.t.click("cmdk-run");  // the first planned match: the calendar
  EXPECT_FALSE(f.palette().isOpen());
  EXPECT_EQ(f.t.core->nav().currentView(), "calendar-view");
  // Once the palette is closed, render emits nothing, so the overlay id is gone.
  EXPECT_EQ(f.root().find("cmdk-overlay"), std::string::npos);

  f.t.click("cmdk-open");
  EXPECT_NE(f.root().find(R"(id="cmdk-overlay")"), std::string::npos);
  f.t.click("cmdk-close");
  EXPECT_FALSE(f.palette().isOpen());
}

// hello() alone, with no role and no boot, leaves the open request without effect.
TEST(PaletteTest, StaysClosedOverTheSignInScreens) {
  TestCore t;
  t.hello();
  t.click("cmdk-open");
  EXPECT_FALSE(t.core->palette().isOpen());
}

}  // namespace
}  // namespace troka
