/*
 * Table-driven tests of the route gate and of section placement. Each case resolves a target name
 * with resolveRoute and then checks mayEnter or placeRoute; staff roles are expected to pass
 * everywhere.
 */
#include "core/nav/access.h"

#include <gtest/gtest.h>

#include "core/nav/sections.h"

namespace troka::nav {
namespace {

// Each case gives a target, the player's hidden tabs, and whether a player may enter; coach and
// admin must get in every time.
TEST(AccessTest, PlayerGateFollowsTheHiddenTabs) {
  using Tabs = std::vector<std::string>;
  const struct {
    const char* target;
    Tabs hidden;
    bool open;
  } kCases[] = {
      {"standings-view", {"standings"}, false},
      {"standings-view", {"vs"}, true},
      {"hof-view", {"hof"}, false},
      {"playbook-view-library", {"plays"}, false},  // a mode of a hidden view
      {"trainings-view-analyse", {"trainings"}, false},
      {"stats-view", {"stats-season"}, true},  // the history tab still shows
      {"stats-view", {"stats-season", "stats-history"}, false},
      {"history-view", {"stats-history"}, false},
      {"history-view", {"stats-season"}, true},
      {"players-view", {"standings", "awards", "messages"}, true},  // not hideable
  };
  // SCOPED_TRACE names the target in any failure message, since every case shares the same
  // assertions.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    // Dereferencing without a check assumes every target in the table resolves; an unknown name
    // would fail at this point, not in the assertions.
    const Route route = *resolveRoute(c.target);
    EXPECT_EQ(mayEnter("player", route, c.hidden), c.open);
    EXPECT_TRUE(mayEnter("coach", route, c.hidden));
    EXPECT_TRUE(mayEnter("admin", route, c.hidden));
  }
}

// A staff-only target must refuse both "player" and "demo"; the playbook cases show that the
// editor and library modes of one view are judged separately.
TEST(AccessTest, StaffOnlyViewsStayClosedToPlayersAndTheDemonstration) {
  const struct {
    const char* target;
    bool staffOnly;
  } kCases[] = {
      {"drafts-view", true},
      {"setup-view", true},
      {"playbook-view", true},           // the editor
      {"playbook-view-library", false},  // the same view's library is for everyone
      {"standings-view", false},
      {"players-view", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    const Route route = *resolveRoute(c.target);
    // The hidden list is empty, so any refusal comes from the staff-only rule alone.
    EXPECT_EQ(mayEnter("player", route, {}), !c.staffOnly);
    EXPECT_EQ(mayEnter("demo", route, {}), !c.staffOnly);
    EXPECT_TRUE(mayEnter("coach", route, {}));
  }
}

// The number in the array is dropped; text that is not JSON, an object, and an absent value all
// give an empty list.
TEST(AccessTest, HiddenTabListIsReadTolerantly) {
  EXPECT_EQ(parseHiddenTabs(R"(["standings",3,"vs"])"), (std::vector<std::string>{"standings", "vs"}));
  EXPECT_TRUE(parseHiddenTabs("not json").empty());
  EXPECT_TRUE(parseHiddenTabs(R"({"standings":true})").empty());
  EXPECT_TRUE(parseHiddenTabs(std::nullopt).empty());
}

// placeRoute picks the section and the entry to highlight. The narrow flag moves game-view from
// the compet section to the game section with live-action active; home-view belongs to no section,
// and unknown names do not resolve.
TEST(SectionsTest, ViewsHighlightTheirEntry) {
  const struct {
    const char* target;
    bool narrow;
    const char* section;
    const char* active;
  } kCases[] = {
      {"match-details-view", false, "stats", "history-view"},
      {"hof-view", false, "stats", "awards-view"},
      {"history-view", false, "stats", "history-view"},
      {"summary-view", false, "compet", "setup-view"},
      {"game-view", false, "compet", "setup-view"},
      {"game-view", true, "game", "live-action"},
      {"live-stats", true, "game", "live-stats"},
      {"trainings-view", false, "trainings", "trainings-view-sessions"},
      {"playbook-view-library", false, "club", "playbook-view-library"},
      {"player-page-view", false, "club", "players-view"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.target);
    const Placement p = placeRoute(*resolveRoute(c.target), c.narrow);
    // ASSERT stops the case before p.section is dereferenced when it is null.
    ASSERT_NE(p.section, nullptr);
    EXPECT_EQ(p.section->id, c.section);
    EXPECT_EQ(p.activeEntry, c.active);
  }
  EXPECT_EQ(placeRoute(*resolveRoute("home-view"), false).section, nullptr);
  EXPECT_FALSE(resolveRoute("nowhere-view"));
}

}  // namespace
}  // namespace troka::nav
