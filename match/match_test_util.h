#pragma once
// A started live match for the console tests: squad 4, 5, 7, 9, 10 (starters) and 12 (bench)
// against SAINT-JEAN, default options, Q1 10:00.

#include "match/console.h"
#include "match/match_setup.h"

namespace troka::match::fixtures {

inline Json teamRoster() {
  return Json::array({
      {{"id", 4}, {"name", "Léo Martin"}, {"firstName", "Léo"}, {"uid", "p_4"}},
      {{"id", 5}, {"name", "Noah Petit"}, {"firstName", "Noah"}, {"uid", "p_5"}},
      {{"id", 7}, {"name", "Tom Durand"}, {"firstName", "Tom"}, {"uid", "p_7"}},
      {{"id", 9}, {"name", "Yanis Roux"}, {"uid", "p_9"}},
      {{"id", 10}, {"name", "Sami Faure"}, {"firstName", "Sami"}, {"uid", "p_10"}},
      {{"id", 12}, {"name", "Hugo Blanc"}, {"firstName", "Hugo"}, {"uid", "p_12"},
       {"photo", "https://example.test/12.jpg"}, {"position", "Pivot (5)"}},
      {{"id", 13}, {"name", "Eli Noir"}, {"uid", "p_13"}},
  });
}

inline StartInput startInput() {
  StartInput input;
  input.teamRoster = teamRoster();
  input.setup.matchSquad = {4, 5, 7, 9, 10, 12};
  input.setup.selectedStarters = {10, 4, 9, 5, 7};
  input.opponentField = "  saint-jean ";
  input.matchType = "Championnat";
  input.matchLocation = "Domicile";
  input.opts = defaultMatchOpts();
  input.nowMs = 1700000000000;
  return input;
}

inline MatchState liveMatch() { return startMatch(startInput()).state; }

// The same match in the film room with five opponents on court (4, 6, 8, 11, 15) and 21 on
// their bench.
inline MatchState filmMatch() {
  StartInput input = startInput();
  input.film = true;
  for (int number : {4, 6, 8, 11, 15, 21}) {
    OppRosterEntry entry;
    entry.id = number;
    entry.starter = number != 21;
    input.oppRoster.push_back(entry);
  }
  MatchState state = startMatch(input).state;
  syncOppPlayers(state);
  return state;
}

inline EventContext context(std::int64_t nowMs = 1700000001000) {
  EventContext ctx;
  ctx.nowMs = nowMs;
  ctx.clubShortName = "ZOLT";
  return ctx;
}

inline const StatLine& line(const MatchState& state, int id) { return findPlayer(state, id)->stats; }

}  // namespace troka::match::fixtures
