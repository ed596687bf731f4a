#pragma once
// What is checked before a match is closed: the score is the sum of the play-by-play's points,
// five of ours are on court in every lineup, every free-throw trip is complete, and every time is
// within its period. Each problem is said in French with its translation key; the coach may fix
// it or close anyway. Pure.

#include <string>
#include <vector>

#include "base/json.h"
#include "match/console.h"
#include "match/match_state.h"

namespace troka::match {

struct CloseProblem {
  std::string key, text;  // translation key and French text with {name} parameters
  Json params = Json::object();
};

std::vector<CloseProblem> closeChecks(const MatchState& state, const EventContext& ctx);

}  // namespace troka::match
