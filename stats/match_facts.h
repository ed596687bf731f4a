#pragma once
// The fields of a stored match record that the statistic formulas read, typed once so each
// classification and total is written on plain values. Read forgivingly: whatever is absent or of
// the wrong type counts as empty, 0 or false.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "stats/counters.h"

namespace troka::stats {

// One of our players in the match: his status when the record was written and his stat line.
struct MatchRow {
  std::string status;  // "court" when he was on court, else "bench"
  Counters stats;
  bool onCourt() const { return status == "court"; }
};

// Rebounds and turnovers credited to no player, and technical fouls charged to the coach.
struct TeamBucket {
  double oreb = 0, dreb = 0, tov = 0, techCoach = 0;
  bool operator==(const TeamBucket&) const = default;
};

// What the scorer said about one family of opponent figures: nothing, yes, no, or another value
// (a null, a text…).
enum class CoverageEntry { Unset, Yes, No, Other };

struct OppCoverageEntries {
  CoverageEntry shots = CoverageEntry::Unset, ft = CoverageEntry::Unset;
  CoverageEntry reb = CoverageEntry::Unset, tov = CoverageEntry::Unset;
};

struct MatchFacts {
  std::optional<double> scoreUs, scoreOpp;  // absent when not stored or not a number
  std::vector<MatchRow> rows;               // `stats`
  std::size_t pbpSize = 0;                  // actions in `pbp`
  bool ffbbImported = false;
  std::string entry;               // "team" for a match entered for the team as a whole
  std::optional<Counters> usTeam;  // our totals in team entry
  std::optional<Counters> opp;     // the opponent's totals
  OppCoverageEntries oppCoverage;
  TeamBucket teamUs;                             // `teamStats.us`
  double possessionsUs = 0, possessionsOpp = 0;  // counted possessions, 0 when not counted
};

// One stored row (an object with `status` and `stats`), read forgivingly like the rest.
MatchRow readRow(const Json& row);

// The facts of a stored match record. Our score is `scoreUs`, or `scoreZOLT` in older records; a
// score stored as a numeric text counts as that number.
MatchFacts readMatch(const Json& match);

}  // namespace troka::stats
