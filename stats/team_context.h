#pragma once
// What a match adds around the player lines: the team bucket (rebounds and turnovers credited to
// no player) and which families of opponent figures the scorer tracked.

#include <initializer_list>

#include "stats/counters.h"
#include "stats/match_facts.h"

namespace troka::stats {

enum class OppFamily { Shots, FreeThrows, Rebounds, Turnovers };

// Per family of opponent figures: whether it was tracked, so figures built on it can be trusted.
struct OppCoverage {
  bool shots = false, ft = false, reb = false, tov = false;
  bool covers(OppFamily family) const;
  bool operator==(const OppCoverage&) const = default;
};

namespace analytics {

// `teamStats.us` of the match: oreb, dreb, tov and techCoach, 0 when absent.
TeamBucket teamStatsOf(const MatchFacts& match);

// Adds the team bucket's oreb, dreb and tov to `totals` (team totals always include them) and
// returns `totals`.
Counters& addTeamStats(Counters& totals, const MatchFacts& match);

// The opponent families the figures may rely on. Without opponent totals, none. A family with data
// (one of its counters above 0) is covered unless the scorer stored something other than yes or no
// for it; without data, it is covered only when the scorer said yes.
OppCoverage oppCoverage(const MatchFacts& match);

// Whether every named family is covered.
bool oppCovers(const MatchFacts& match, std::initializer_list<OppFamily> families);

}  // namespace analytics
}  // namespace troka::stats
