#pragma once
// The repair a stored match gets when it is shown: each player's time on court recomputed from its
// lineup stints with the match's own period format. Pure.

#include "base/json.h"

namespace troka::match {

// Each row's `timePlayed` becomes the summed length of the stints he was part of (`min` its
// rounded minutes) when that sum is positive and differs; a row in no stint keeps its time. A
// match without stints or rows is left alone. Answers whether a row changed.
bool repairMatchPlayTime(Json& match);

}  // namespace troka::match
