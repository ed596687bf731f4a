/*
 * Each predicate decides whether a row counts as an appearance by OR-ing its own set of positive
 * counters. Most of them also count the on-court status. A row with all counters at zero that is
 * not on court counts in none of the views.
 */
#include "stats/appearance.h"

#include "stats/minutes.h"

namespace troka::stats::appearance {

bool inSeasonTable(const MatchRow& r) {
  const Counters& s = r.stats;
  // Only this view counts a field-goal attempt (two or three points) without any other stat.
  return s.min > 0 || s.pts > 0 || s.ast > 0 || s.oreb > 0 || s.pa2 > 0 || s.pa3 > 0 || r.onCourt();
}

bool forAwards(const MatchRow& r) {
  const Counters& s = r.stats;
  return s.min > 0 || s.pts > 0 || s.ast > 0 || s.oreb > 0 || r.onCourt();
}

bool inRecords(const MatchRow& r) {
  const Counters& s = r.stats;
  return s.pts > 0 || s.ast > 0 || s.rebounds() > 0 || s.min > 0 || r.onCourt();
}

bool inComparator(const MatchRow& r) {
  const Counters& s = r.stats;
  return s.pts > 0 || s.min > 0 || r.onCourt();
}

bool inDistribution(const MatchRow& r) {
  const Counters& s = r.stats;
  // Seconds on court are preferred; minutes are used only when timePlayed is exactly 0. For
  // example, timePlayed 0 with min 12 counts.
  const double time = s.timePlayed != 0 ? s.timePlayed : s.min;
  return time > 0 || s.pts > 0 || s.ast > 0 || s.rebounds() > 0;
}

// This is the only view that ignores the on-court status.
bool onPlayerCard(const MatchRow& r) { return courtSeconds(r.stats) > 0 || r.stats.pts > 0; }

bool inBoxScore(const MatchRow& r) {
  const Counters& s = r.stats;
  return s.pts > 0 || s.min > 0 || s.timePlayed > 0 || r.onCourt();
}

}  // namespace troka::stats::appearance
