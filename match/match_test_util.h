/*
 * Fixture builders for the match tests. They provide a seven-player team roster, the setup input
 * built from it, the live match it starts, a film variant with opponents, an event context, and a
 * snapshot of every recorded figure. Tests compare that snapshot after a correction with one from
 * a replay. Each builder returns a fresh value, so a test may change it without affecting others.
 */
#pragma once
// A started live match for the console tests: squad 4, 5, 7, 9, 10 (starters) and 12 (bench)
// against SAINT-JEAN, default options, Q1 10:00.

#include "match/console.h"
#include "match/match_json.h"
#include "match/match_setup.h"

namespace troka::match::fixtures {

inline Json teamRoster() {
  // Player 9 has no firstName, so displays fall back on his name. Player 12 carries photo and
  // position to show what startMatch drops and keeps. Player 13 is in the roster but never in the
  // squad.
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
  // The starters are given out of order and the opponent with surrounding spaces so that tests can
  // check the sorting and trimming done by startMatch.
  input.setup.selectedStarters = {10, 4, 9, 5, 7};
  input.opponentField = "  saint-jean ";
  input.matchType = "Championnat";
  input.matchLocation = "Domicile";
  input.opts = defaultMatchOpts();
  // A fixed time keeps the live draft key the same on every run.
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
    // 21 is the only number not flagged as a starter.
    entry.starter = number != 21;
    input.oppRoster.push_back(entry);
  }
  MatchState state = startMatch(input).state;
  // The opponents on court and on the bench described above come from this call on the started
  // state. startMatch alone is not relied on to fill oppPlayers.
  syncOppPlayers(state);
  return state;
}

inline EventContext context(std::int64_t nowMs = 1700000001000) {
  EventContext ctx;
  // The default time is one second after the fixture's start time, so recorded actions come after
  // the match opened.
  ctx.nowMs = nowMs;
  ctx.clubShortName = "ZOLT";
  return ctx;
}

// Every figure a recorded action may change, the records with their running scores, and the
// lineup stints: what a correction must leave as a replay would.
inline Json figures(const MatchState& s) {
  Json out;
  for (const MatchPlayer& p : s.roster) out["us"][std::to_string(p.id)] = statLineToJson(p.stats);
  for (const OppPlayer& p : s.oppPlayers) out["opp"][std::to_string(p.id)] = teamTotalsToJson(p.stats);
  out["score"] = {s.scoreUs, s.scoreOpp};
  out["fouls"] = {s.foulsZOLT, s.foulsOpp, s.quarterFoulsZOLT, s.quarterFoulsOpp};
  out["timeouts"] = {s.timeoutsZOLT, s.timeoutsOpp};
  Json duos = Json::object();
  for (const auto& [pair, n] : s.matchDuos) duos[pair] = n;
  out["duos"] = duos;
  // Totals never created compare equal to all-zero totals, so a state that never touched them
  // matches one whose totals were zeroed.
  out["oppTotals"] = teamTotalsToJson(s.filmState.opp.value_or(TeamTotals{}));
  out["usTeam"] = teamTotalsToJson(s.filmState.usTeam.value_or(TeamTotals{}));
  out["teamUs"] = teamCountersToJson(s.filmState.teamUs);
  out["teamOpp"] = teamCountersToJson(s.filmState.teamOpp);
  out["pbp"] = Json::array();
  // Each record is kept only as its id with the running score, newest first. Texts and action data
  // are not compared.
  for (const ActionRecord& r : s.currentMatchPbP) out["pbp"].push_back({r.id, r.scoreUs, r.scoreOpp});
  out["stints"] = Json::array();
  for (const Stint& stint : s.matchLineups) out["stints"].push_back(stintToJson(stint));
  // Null when no stint is open.
  out["open"] = s.currentLineupStint ? stintToJson(*s.currentLineupStint) : Json();
  return out;
}

// The id must belong to our roster, because findPlayer's result is used without a check.
inline const StatLine& line(const MatchState& state, int id) { return findPlayer(state, id)->stats; }

}  // namespace troka::match::fixtures
