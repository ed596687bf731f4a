#pragma once
// The console tests' application: a whole core signed in as the coach of club "c1", whose roster
// holds #4..#10 (#9 with markup in his name, to show it stays escaped).

#include <string>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club_config.h"
#include "core/core.h"
#include "match/live_match.h"
#include "match/match_test_support.h"
#include "roster/roster.h"

namespace troka::testing_support {

struct ConsoleApp {
  ConsoleApp() : t({}, installSubsystems) {
    t.hello();
    t.core->shell().fmBoot();
    t.core->CLUB_CONFIG.clubId = "c1";
    t.core->currentUserRole = "coach";
    Json roster = Json::array();
    for (int id : {4, 5, 6, 7, 8, 9, 10})
      roster.push_back({{"id", id}, {"name", id == 9 ? "<b>Zoé</b> Martin" : "Joueur " + std::to_string(id)}});
    t.core->find<Roster>()->baseRoster = roster;
  }
  // Squad 4..10, starters 4..8.
  void setUp() { setUpMatch(t, {4, 5, 6, 7, 8}, {9, 10}, "Élan <Béarnais>"); }
  // The same, started on a page `width` pixels wide.
  void start(int width = 1024) {
    t.click("match-viewport", {{"width", width}});
    setUp();
    t.click("match-start");
  }
  match::MatchState& state() { return *t.core->find<LiveMatch>()->state(); }
  const match::StatLine& line(int id) { return match::findPlayer(state(), id)->stats; }
  std::string page() { return t.html("#troka-root"); }
  bool has(const std::string& region, const std::string& text) { return t.html(region).find(text) != std::string::npos; }
  TestCore t;
};

}  // namespace troka::testing_support
