#pragma once
// The figures of one match read from its record (a finished match, or the running one as a record):
// the four factors, ratings and possessions, points per period and the margin over time, points by
// phase, the top scorers, the shots of both sides, and the lineup, pair and on/off tables. Pure.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "stats/counters.h"
#include "stats/match_facts.h"
#include "stats/shot_zones.h"

namespace troka::stats {

struct SideFactors {
  Counters totals;
  std::optional<double> efg, tovPct, orbPct, ftRate;  // percentages, ftRate as FTA per 100 FGA
  double possessions = 0;
  std::optional<double> rating;  // points per 100 possessions
};

struct PeriodPoints {
  int period = 0;  // 1..4, then 5.. for the overtimes
  int us = 0, opp = 0;
};

struct PhasePoints {
  int points = 0, made = 0, attempts = 0;
};

struct Contributor {
  int id = 0;
  std::string name;
  int points = 0;
};

struct LineupRow {
  std::vector<int> players;  // ascending
  int seconds = 0, pm = 0, stints = 0;
};

struct PairRow {
  int passer = 0, scorer = 0, baskets = 0;
};

struct OnOffRow {
  int id = 0;
  std::string name;
  int onSeconds = 0, onPm = 0;
  int offSeconds = 0, offPm = 0;
};

struct MatchAnalysis {
  SideFactors us, opp;
  TeamBucket teamUs;        // our rebounds and turnovers credited to no player
  bool oppTracked = false;  // the opponent's totals were entered
  std::optional<double> netRating;
  std::vector<PeriodPoints> periods;  // in order, only periods that were played
  std::vector<int> margin;            // our lead after each scoring action, oldest first
  PhasePoints halfCourt, fastBreak;
  std::vector<Contributor> top;       // at most 6, by points, scorers only
  std::vector<LocatedShot> usShots, oppShots;
  std::vector<LineupRow> lineups;     // longest first
  std::vector<PairRow> pairs;         // most baskets first
  std::vector<OnOffRow> onOff;        // players who played, by number
};

MatchAnalysis analyseMatch(const Json& record);

// A period's short label: "Q1".."Q4", "OT1"...
std::string periodLabel(int period);

}  // namespace troka::stats
