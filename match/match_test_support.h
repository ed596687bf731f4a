#pragma once
// What the match tests share: setting a match up through the page, as a coach does.

#include <string>
#include <vector>

#include "core/core_test_support.h"

namespace troka::testing_support {

// Opens the setup, puts `starters` in the squad as starters (a second tap makes a starter) and
// `bench` in the squad, and names the opponent. The match is not started.
inline void setUpMatch(TestCore& page, const std::vector<int>& starters, const std::vector<int>& bench,
                       const std::string& opponent) {
  page.click("nav-go", {{"target", "setup-view"}});
  for (int id : starters) {
    page.click("match-setup-toggle", {{"id", id}});
    page.click("match-setup-toggle", {{"id", id}});
  }
  for (int id : bench) page.click("match-setup-toggle", {{"id", id}});
  page.click("match-setup-field", {{"field", "opponent"}, {"value", opponent}});
}

}  // namespace troka::testing_support
