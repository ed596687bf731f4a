/*
 * Classifies stored matches from their MatchFacts: forfeits by their exact 20–0 score, imported
 * fixtures with no statistics, and how much detail a record holds, plus sums of chosen counters
 * over the player rows. filterForfaits runs readMatch on each match and keeps those counting in
 * the season. Two separate detail tests live in match_detail and blocks and can disagree on the
 * same match.
 */
#include "stats/match_classification.h"

#include <algorithm>

namespace troka::stats {
namespace {

using C = Counters;

// Only the listed counters are summed, over player rows only; the team line is not included.
Counters sumRows(const MatchFacts& match, std::initializer_list<Counter> counters) {
  Counters sum;
  for (const MatchRow& row : match.rows) addCounters(sum, row.stats, counters);
  return sum;
}

template <typename Pred>
bool anyRow(const MatchFacts& match, Pred pred) {
  return std::any_of(match.rows.begin(), match.rows.end(),
                     [&](const MatchRow& row) { return pred(row.stats); });
}

}  // namespace

bool isForfeit(const MatchFacts& m) {
  // With either score missing a match is never a forfeit.
  if (!m.scoreUs || !m.scoreOpp) return false;
  return (*m.scoreUs == 20 && *m.scoreOpp == 0) || (*m.scoreUs == 0 && *m.scoreOpp == 20);
}

bool isFfbbPlaceholder(const MatchFacts& m) {
  return m.ffbbImported && m.rows.empty() && m.pbpSize == 0;
}

bool countsInSeason(const Json& match) {
  const MatchFacts facts = readMatch(match);
  return !isForfeit(facts) && !isFfbbPlaceholder(facts);
}

// A non-array input gives an empty array; kept matches stay in their order.
Json filterForfaits(const Json& matches) {
  Json kept = Json::array();
  if (!matches.is_array()) return kept;
  for (const Json& match : matches)
    if (countsInSeason(match)) kept.push_back(match);
  return kept;
}

Counters aggregateMatchStats(const MatchFacts& m) {
  return sumRows(m, {&C::pa2, &C::pa3, &C::pm2, &C::pm3, &C::fta, &C::ftm, &C::oreb, &C::dreb,
                     &C::tov, &C::ast, &C::stl, &C::blk, &C::pts});
}

namespace match_detail {

Coverage coverage(const MatchFacts& m) {
  // Any non-empty play-by-play sets every flag, pbp included; otherwise pbp stays false and the
  // rows decide the other two.
  if (m.pbpSize > 0) return {true, true, true};
  Coverage c;
  c.shots = anyRow(m, [](const Counters& s) {
    // A shot flag needs some row with a missed field goal or free throw.
    return s.fieldGoalAttempts() > s.fieldGoalsMade() || s.fta > s.ftm;
  });
  c.play = anyRow(
      m, [](const Counters& s) { return s.oreb + s.dreb + s.ast + s.stl + s.blk + s.tov > 0; });
  return c;
}

bool isDetailed(const MatchFacts& m) {
  const Coverage c = coverage(m);
  return c.shots && c.play;
}

bool hasShotDetail(const MatchFacts& m) { return coverage(m).shots; }

bool isTeamEntry(const MatchFacts& m) { return m.entry == "team" || (m.usTeam && m.rows.empty()); }

Counters teamTotals(const MatchFacts& m) {
  const std::initializer_list<Counter> counters = {&C::pts, &C::pm2, &C::pa2,  &C::pm3,  &C::pa3,
                                                   &C::ftm, &C::fta, &C::oreb, &C::dreb, &C::ast,
                                                   &C::stl, &C::blk, &C::tov,  &C::pf};
  // With player rows the team-entry line is ignored; only without rows are its counters used.
  if (!m.rows.empty()) return sumRows(m, counters);
  Counters t;
  if (m.usTeam) addCounters(t, *m.usTeam, counters);
  return t;
}

}  // namespace match_detail

namespace blocks {

bool isDetailed(const MatchFacts& m) {
  // Unlike match_detail, a missed three or free throw, a block or a turnover alone does not count
  // here, while a missed two does.
  return m.pbpSize > 0 || anyRow(m, [](const Counters& s) {
           return s.ast > 0 || s.oreb > 0 || s.dreb > 0 || s.stl > 0 || s.pa2 > s.pm2;
         });
}

}  // namespace blocks
}  // namespace troka::stats
