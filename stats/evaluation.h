#pragma once
// The three evaluation formulas. They are distinct on purpose: the classic evaluation shown in box
// scores, tables, records and awards ignores fouls; PIR subtracts fouls committed; the lineup
// evaluation also credits fouls drawn and charges blocks suffered.

#include "stats/counters.h"
#include "stats/label_text.h"

namespace troka::stats {

// The classic evaluation: points, rebounds, assists, steals and blocks, minus missed field goals,
// missed free throws and turnovers. Not rounded (views show it to 1 decimal).
double calcEVAL(const Counters& line);

// The tooltip of an evaluation column: how the classic evaluation is counted.
inline constexpr LabelText kEvalTooltip{
    "h.9d2e2a31", "Évaluation classique : PTS + REB + AST + STL + BLK − TirsR − LFR − TOV"};

// The evaluation of a lineup bucket: points, rebounds, assists, steals, blocks and fouls drawn,
// minus missed field goals, missed free throws, turnovers, fouls and blocks suffered.
double lineupEva(const Counters& bucket, double blocksSuffered);

namespace analytics {

// Performance index rating: the classic evaluation minus personal fouls.
double pir(const Counters& line);

}  // namespace analytics
}  // namespace troka::stats
