/*
 * Decides which routes each account role may open. mayEnter first keeps players and the
 * demonstration role out of staff-only routes, found by scanning the section bars in
 * isStaffOnlyRoute. It then applies playerMayEnter, which maps a view to its hideable tab with
 * hideableTabOf and checks that tab against the coach's hidden list. parseHiddenTabs builds that
 * list from its stored JSON form.
 */
#include "core/nav/access.h"

#include <algorithm>

#include "base/json.h"
#include "core/nav/sections.h"

namespace troka::nav {

bool isStaffRole(std::string_view role) { return role == "admin" || role == "coach"; }
bool isAdminRole(std::string_view role) { return role == "admin"; }

std::optional<std::string_view> hideableTabOf(std::string_view viewId) {
  struct Tab {
    std::string_view view, tab;
  };
  // Views a coach may hide from players. The route's mode is not consulted, so every mode of a
  // listed view shares that view's tab.
  static constexpr Tab kTabs[] = {
      {"awards-view", "awards"},       {"hof-view", "hof"},
      {"archives-view", "archives"},   {"standings-view", "standings"},
      {"vs-opponents-view", "vs"},     {"playbook-view", "plays"},
      {"messages-view", "messages"},   {"trainings-view", "trainings"},
      {"calendar-view", "calendar"},
  };
  for (const Tab& t : kTabs) {
    if (t.view == viewId) return t.tab;
  }
  return std::nullopt;
}

bool playerMayEnter(const Route& route, const std::vector<std::string>& hiddenTabs) {
  const auto hidden = [&](std::string_view tab) {
    return std::find(hiddenTabs.begin(), hiddenTabs.end(), tab) != hiddenTabs.end();
  };
  if (route.view == "stats-view") {
    // In history mode only "stats-history" matters; the tests show "history-view" resolving to
    // this route.
    if (route.mode == "history") return !hidden("stats-history");
    // Any other statistics mode stays open while at least one of the two tabs is visible.
    return !(hidden("stats-season") && hidden("stats-history"));
  }
  const auto tab = hideableTabOf(route.view);
  return !tab || !hidden(*tab);
}

bool isStaffOnlyRoute(const Route& route) {
  bool staffEntry = false;
  for (const Section& section : sections()) {
    for (const SubnavEntry& entry : section.entries) {
      const auto target = resolveRoute(entry.id);
      // An entry matches only when both view and mode are equal. This lets playbook-view's library
      // mode be public while its editor is staff-only.
      if (!target || target->view != route.view || target->mode != route.mode) continue;
      if (!entry.staffOnly) return false;  // some entry opens it to everyone
      staffEntry = true;
    }
  }
  // A route that no entry reaches gives false, so it is not treated as staff-only.
  return staffEntry;
}

bool mayEnter(std::string_view role, const Route& route,
              const std::vector<std::string>& hiddenTabs) {
  // The core checks this, not only the bars: a forged action never opens a staff view.
  if ((role == "player" || role == "demo") && isStaffOnlyRoute(route)) return false;
  // Staff and any other role pass here. Only "player" gets the hidden-tab check, so "demo" still
  // sees tabs the coach hid.
  return role != "player" || playerMayEnter(route, hiddenTabs);
}

std::vector<std::string> parseHiddenTabs(const std::optional<std::string>& stored) {
  std::vector<std::string> tabs;
  if (!stored) return tabs;
  // Parsing does not throw: malformed text gives a discarded value, which is not an array. Entries
  // that are not strings are skipped.
  const Json list = Json::parse(*stored, nullptr, false);
  if (!list.is_array()) return tabs;
  for (const Json& tab : list) {
    if (tab.is_string()) tabs.push_back(tab.get<std::string>());
  }
  return tabs;
}

}  // namespace troka::nav
