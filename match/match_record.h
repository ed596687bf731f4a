#pragma once
// The record a closed match leaves in the team's history, read by every statistic and report,
// and the rules of the close itself: ending the open stint and defence segment, the natural end,
// replacing an earlier record of the same match. Pure: the caller gives the id, date and season
// and writes the record.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

// Ends play: the open stint and defence segment close at the current period and clock, time
// played is consolidated from the stints, and the minutes credited are written.
void finishPlay(MatchState& state);

// Whether the match ran its course: the clock at 0 in the last regular period, later, or in
// overtime.
bool naturalEnd(const MatchState& state);

struct RecordIdentity {
  std::int64_t id = 0;   // the close time in milliseconds, or the id of the record it replaces
  std::string date;      // "dd/mm/yyyy HH:MM"
  std::string season;    // "YYYY-YYYY"
  std::string opponent;  // the opponent's name as the club directory writes it
};

// The history record of a finished (`finishPlay`) match.
Json buildMatchRecord(const MatchState& state, const RecordIdentity& identity);

// "dd/mm/yyyy HH:MM".
std::string recordDate(int year, int month, int day, int hour, int minute);

// The history list with `record` first; an earlier record with the same id is replaced and gives
// it its date and season. Entries that are not records are kept in place.
Json withRecord(const Json& history, Json record);

}  // namespace troka::match
