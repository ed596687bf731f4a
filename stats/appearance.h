#pragma once
// Whether a player's row counts as a match played. The views differ on purpose, so each has its own
// test and names it; none is shared as a general "played" rule. "On court" is the row's status
// when the record was written.

#include "stats/match_facts.h"

namespace troka::stats::appearance {

// Season table and badges: minutes, points, assists, offensive rebounds, any field-goal attempt,
// or on court.
bool inSeasonTable(const MatchRow& row);
// Awards (season and dashboard): minutes, points, assists, offensive rebounds, or on court.
bool forAwards(const MatchRow& row);
// Career and season records: points, assists, rebounds, minutes, or on court.
bool inRecords(const MatchRow& row);
// Comparator: points, minutes, or on court.
bool inComparator(const MatchRow& row);
// Distribution charts: time on court (seconds, else minutes), points, assists or rebounds.
bool inDistribution(const MatchRow& row);
// Season player cards and their detail: seconds on court (else 60 × minutes), or points.
bool onPlayerCard(const MatchRow& row);
// Box score of a finished match: points, minutes, seconds on court, or on court.
bool inBoxScore(const MatchRow& row);

}  // namespace troka::stats::appearance
