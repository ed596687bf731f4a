#pragma once
// The team's collective totals over a season, for the analysis views: ours over every match and
// over detailed ones, the opponent's where the scorer recorded them, and the matched pairs of
// totals the rebound and possession figures may compare. Pure.

#include <optional>

#include "stats/counters.h"
#include "stats/season_model.h"

namespace troka::stats {

// Every totals record holds pts, pm2, pa2, pm3, pa3, ftm, fta, oreb, dreb, ast, stl, blk, tov and
// pf; the team bucket's oreb, dreb and tov are included on our side.
struct SeasonTeamTotals {
  Counters us;     // every match counted
  Counters usDet;  // detailed matches
  std::optional<Counters> opp;  // detailed matches that carry opponent totals
  int oppMatches = 0;
  int detailed = 0;
  int played = 0;
  // Matches whose opponent rebounds are covered.
  std::optional<Counters> usReb, oppReb;
  int rebGames = 0;
  // Matches whose opponent shots, rebounds and turnovers are all covered.
  std::optional<Counters> usDer, oppDer;
  int derGames = 0;
};

// Over `matches`, forfeits skipped. A match is detailed by match_detail::isDetailed; our totals
// are the sums of its rows, or its team-entry line when it has no rows. A record no match fed is
// nullopt.
SeasonTeamTotals seasonTeamTotals(const MatchList& matches);

}  // namespace troka::stats
