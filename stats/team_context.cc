#include "stats/team_context.h"

namespace troka::stats {
namespace {

// A family has data when any of its opponent counters is above 0.
bool hasData(const Counters& opp, std::initializer_list<Counter> family) {
  for (Counter c : family)
    if (opp.*c > 0) return true;
  return false;
}

// A stored "no" is overridden by recorded data; a stored value that is neither yes nor no is not.
bool covered(CoverageEntry entry, bool data) {
  // For example, a stored No with 3 opponent oreb is covered, while Other with the same data is
  // not.
  switch (entry) {
    case CoverageEntry::Yes:
      return true;
    case CoverageEntry::Unset:
    case CoverageEntry::No:
      return data;
    case CoverageEntry::Other:
      return false;
  }
  // Reached only for a value outside the named enumerators.
  return false;
}

}  // namespace

bool OppCoverage::covers(OppFamily family) const {
  switch (family) {
    case OppFamily::Shots:
      return shots;
    case OppFamily::FreeThrows:
      return ft;
    case OppFamily::Rebounds:
      return reb;
    case OppFamily::Turnovers:
      return tov;
  }
  return false;
}

namespace analytics {

TeamBucket teamStatsOf(const MatchFacts& match) { return match.teamUs; }

// Only these three counters of the bucket are added; other bucket fields such as `techCoach` are
// not.
Counters& addTeamStats(Counters& totals, const MatchFacts& match) {
  totals.oreb += match.teamUs.oreb;
  totals.dreb += match.teamUs.dreb;
  totals.tov += match.teamUs.tov;
  return totals;
}

OppCoverage oppCoverage(const MatchFacts& match) {
  // Without opponent totals every family stays uncovered, whatever the stored entries say.
  if (!match.opp) return {};
  const Counters& o = *match.opp;
  const OppCoverageEntries& e = match.oppCoverage;
  return {
      covered(e.shots,
              hasData(o, {&Counters::pa2, &Counters::pa3, &Counters::pm2, &Counters::pm3})),
      covered(e.ft, hasData(o, {&Counters::fta, &Counters::ftm})),
      covered(e.reb, hasData(o, {&Counters::oreb, &Counters::dreb})),
      covered(e.tov, hasData(o, {&Counters::tov})),
  };
}

bool oppCovers(const MatchFacts& match, std::initializer_list<OppFamily> families) {
  const OppCoverage coverage = oppCoverage(match);
  // An empty family list is covered.
  for (OppFamily f : families)
    if (!coverage.covers(f)) return false;
  return true;
}

}  // namespace analytics
}  // namespace troka::stats
