#pragma once
// What kind of match a stored record is (a forfeit, a federation fixture without statistics, a
// match recorded in detail or from a score sheet, a match entered for the team as a whole) and the
// totals of its rows. Season statistics count neither forfeits nor placeholders.
//
// Two detail tests exist and are not interchangeable; each view names the one it applies:
// `match_detail::isDetailed` (a miss was recorded and some other action) and the quick test
// `blocks::isDetailed`.

#include "base/json.h"
#include "stats/counters.h"
#include "stats/match_facts.h"

namespace troka::stats {

// A 20–0 or 0–20 result, both scores present.
bool isForfeit(const MatchFacts& match);
// A federation fixture imported without any statistics: no rows and no play-by-play.
bool isFfbbPlaceholder(const MatchFacts& match);
// Neither a forfeit nor a placeholder: a stored match the season figures count.
bool countsInSeason(const Json& match);
// The stored matches of `matches` (a JSON list) that count in the season, in their order.
Json filterForfaits(const Json& matches);

// Sums over the rows of pa2, pa3, pm2, pm3, fta, ftm, oreb, dreb, tov, ast, stl, blk and pts; the
// team bucket and the team-entry line are not included.
Counters aggregateMatchStats(const MatchFacts& match);

namespace match_detail {

// What the record holds beyond points and made shots.
struct Coverage {
  bool pbp = false;    // a play-by-play
  bool shots = false;  // at least one missed shot or free throw
  bool play = false;   // rebounds, assists, steals, blocks or turnovers
  bool operator==(const Coverage&) const = default;
};

// A non-empty play-by-play covers everything; otherwise the rows tell.
Coverage coverage(const MatchFacts& match);
// Misses and other actions were recorded: not a score-sheet match.
bool isDetailed(const MatchFacts& match);
bool hasShotDetail(const MatchFacts& match);
// Entered for the team as a whole: `entry` is "team", or a team line and no player rows.
bool isTeamEntry(const MatchFacts& match);
// Sums over the rows of pts, pm2, pa2, pm3, pa3, ftm, fta, oreb, dreb, ast, stl, blk, tov and pf;
// with no rows, those counters of the team-entry line.
Counters teamTotals(const MatchFacts& match);

}  // namespace match_detail

inline bool isDetailedMatch(const MatchFacts& match) { return match_detail::isDetailed(match); }

namespace blocks {

// The quick detail test of the season views: a play-by-play, or a row with an assist, a rebound,
// a steal or a missed two-pointer.
bool isDetailed(const MatchFacts& match);

}  // namespace blocks
}  // namespace troka::stats
