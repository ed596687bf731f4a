#pragma once
// The main views, their top-bar titles, and the navigation targets that open a view in one of its
// modes ("trainings-view-analyse" is the trainings view on its analysis tab). Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace troka::nav {

struct ViewInfo {
  std::string_view id;
  const char* titleKey;  // nullptr: no title (the home, the match console)
  const char* title;
};

// Every main view, in no particular order.
const std::vector<ViewInfo>& mainViews();
const ViewInfo* findView(std::string_view viewId);

// A navigation target resolved: the main view to show, its mode ("" by default), and the entry of
// the section bar that stands for it (the target itself, for main views).
struct Route {
  std::string view;
  std::string mode;
  std::string entry;
  bool operator==(const Route&) const = default;
};

// nullopt for a target that is neither a main view nor a known mode of one. "history-view" is the
// statistics view on its history tab.
std::optional<Route> resolveRoute(std::string_view target);

}  // namespace troka::nav
