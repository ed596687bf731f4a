#pragma once
// A coach's corrections of a finished match's box score: the typed values, checked, written into
// the stored rows. Pure.

#include <map>
#include <string>
#include <utility>

#include "base/json.h"

namespace troka::match {

// The fields a correction may change on a row's line; "time" is the time on court.
bool isCorrectableField(const std::string& field);

// A typed time on court in seconds: minutes:seconds (1 to 3 digits, ":", 1 or 2 digits; seconds
// above 59 read as 59) or whole minutes (digits only); anything else is 0.
int correctedSeconds(const std::string& typed);

// (row number, field) → the typed text.
using Corrections = std::map<std::pair<int, std::string>, std::string>;

// Writes each correction into the row with that number: counters as whole numbers (0 when the
// text is not one, never below 0), the time as `timePlayed` and `min`. Points are not recomputed
// from the shots. Answers how many values were written.
int applyCorrections(Json& rows, const Corrections& corrections);

}  // namespace troka::match
