/*
 * Read-only helpers over a MatchState. They find players by jersey number in our roster, the film
 * opponents and the opponent sheet, and build the on-court card order. They also format the period
 * and clock labels written into each action, choose the first name shown after a number, and hand
 * the evaluation score to the stats module. The const lookups reuse the mutable ones, so each
 * search is written once.
 */
#include "match/match_state.h"

#include <algorithm>
#include <cctype>

#include "stats/counters.h"
#include "stats/evaluation.h"

namespace troka::match {

// A linear search that returns the first match, so with a repeated number the later players are
// never found. The pointer points into state.roster and is valid only until that vector is
// resized.
MatchPlayer* findPlayer(MatchState& state, int id) {
  for (MatchPlayer& p : state.roster) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const MatchPlayer* findPlayer(const MatchState& state, int id) {
  // The const_cast only shares the search. The result goes back as const and nothing is written
  // through it.
  return findPlayer(const_cast<MatchState&>(state), id);
}

OppPlayer* findOppPlayer(MatchState& state, int id) {
  for (OppPlayer& p : state.oppPlayers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const OppPlayer* findOppPlayer(const MatchState& state, int id) {
  return findOppPlayer(const_cast<MatchState&>(state), id);
}

const OppRosterEntry* findOppRosterEntry(const MatchState& state, int id) {
  for (const OppRosterEntry& e : state.oppRoster) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Two passes. First, courtOrder ids that are still on court, each at most once, with stale or
// benched ids skipped. Then any on-court player missing from courtOrder, by ascending number. For
// example, courtOrder {9, 4, 7} with 4, 5, 7, 9 and 12 on court gives {9, 4, 7, 5, 12}.
std::vector<int> onCourtIds(const MatchState& state) {
  std::vector<int> ids;
  for (int id : state.courtOrder) {
    const MatchPlayer* p = findPlayer(state, id);
    if (p && p->onCourt() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  std::vector<int> others;
  for (const MatchPlayer& p : state.roster) {
    if (p.onCourt() && std::find(ids.begin(), ids.end(), p.id) == ids.end()) others.push_back(p.id);
  }
  std::sort(others.begin(), others.end());
  ids.insert(ids.end(), others.begin(), others.end());
  return ids;
}

std::vector<int> oppOnCourtIds(const MatchState& state) {
  std::vector<int> ids;
  for (const OppPlayer& p : state.oppPlayers) {
    if (p.onCourt()) ids.push_back(p.id);
  }
  return ids;
}

std::string periodLabel(const MatchState& state) {
  if (!state.currentQuarter.overtime) return "Q" + std::to_string(state.currentQuarter.quarter);
  // Overtime reads plain "OT" while otCount is 1 or less, and "OT2", "OT3"… after that.
  return state.otCount <= 1 ? "OT" : "OT" + std::to_string(state.otCount);
}

std::string clockText(const MatchState& state) {
  // A negative clock shows as 0:00, and seconds are padded to two digits: 118 gives "[Q1 1:58]".
  const int seconds = std::max(state.timeInSeconds, 0);
  const int s = seconds % 60;
  return "[" + periodLabel(state) + " " + std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") +
         std::to_string(s) + "]";
}

std::string firstWord(const std::string& text) {
  size_t b = 0;
  while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  size_t e = b;
  while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
  return text.substr(b, e - b);
}

std::string displayFirstName(const MatchPlayer& player) {
  const std::string first = firstWord(player.firstName);
  // When the stored first name has a word, the whole stored first name is returned, not just its
  // first word. Only a blank first name falls back on the first word of name, as with the
  // fixture's player 9 "Yanis Roux" → "Yanis".
  return first.empty() ? firstWord(player.name) : player.firstName;
}

// Only the shooting, assist, rebound, turnover, steal and block counters are copied, so pf, fd,
// pm, timePlayed and min have no effect on the result.
double calcEVAL(const StatLine& l) {
  stats::Counters c;
  c.pts = l.pts, c.pm2 = l.pm2, c.pa2 = l.pa2, c.pm3 = l.pm3, c.pa3 = l.pa3, c.ftm = l.ftm, c.fta = l.fta;
  c.ast = l.ast, c.oreb = l.oreb, c.dreb = l.dreb, c.tov = l.tov, c.stl = l.stl, c.blk = l.blk;
  return stats::calcEVAL(c);
}

}  // namespace troka::match
