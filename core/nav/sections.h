#pragma once
// The section bars that group views (statistics, trainings, competition, club, and the match
// console's own bar on narrow screens), and which bottom-bar button stands for each. Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/nav/routes.h"

namespace troka::nav {

struct SubnavEntry {
  std::string_view id;  // a navigation target (see resolveRoute)
  const char* labelKey;
  const char* label;
  bool staffOnly = false;
  bool liveDot = false;  // shows a red dot while a match is running
};

struct Section {
  std::string_view id;
  std::string_view bottomButton;  // the bottom-bar button highlighted for the section
  std::vector<SubnavEntry> entries;
};

const std::vector<Section>& sections();
const Section* findSection(std::string_view id);

// Where a view sits: its section bar and the entry highlighted in it. The match console uses the
// "game" bar on narrow screens and the competition bar otherwise. No section: the bar is hidden.
struct Placement {
  const Section* section = nullptr;
  std::string_view activeEntry;
};
Placement placeRoute(const Route& route, bool narrow);

// The bottom-bar buttons in order: "home", "stats", "compet", "match", "club", "profile", "plus".
const std::vector<std::string_view>& bottomButtons();
// The bottom-bar button highlighted on `route` ("" for none).
std::string_view bottomButtonFor(const Route& route);

}  // namespace troka::nav
