#pragma once
// The highlight cards of a match summary: its best scorer, rebounder, passer, stealer, evaluation
// and plus/minus among the players who took part. Pure.

#include <string>
#include <vector>

#include "stats/box_score.h"

namespace troka::stats {

struct Highlight {
  std::string kind;   // "pts" | "reb" | "ast" | "stl" | "eval" | "pm"
  std::size_t row;    // the first row (in the order given) with the best value
  double value;
  bool tied;          // several rows share it
};

// Over the rows that played (points, assists, rebounds, minutes or on court), in order: a card is
// left out when every row has the same value, or (but for +/-) when the best is 0 or less.
std::vector<Highlight> summaryHighlights(const std::vector<BoxRow>& rows);

}  // namespace troka::stats
