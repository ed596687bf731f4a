#pragma once
// The team's planned matches: the calendar document's `matches`, kept sorted by `timestamp`.
// Pure: the caller stores, saves and draws.
//
// `timestamp` is written as the typed date and time counted as UTC (wall-clock milliseconds, see
// trainings/day_text.h). Every "is it past?" rule reads the match's own date and time as
// wall-clock and compares them with the present in wall-clock, so the thresholds hold in any time
// zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace troka::calendar {

inline constexpr const char* kTimeToBeSet = "Heure à définir";
inline constexpr const char* kMatchTypes[] = {"Championnat", "Coupe", "Amical", "Tournoi"};
inline constexpr const char* kLocations[] = {"Domicile", "Extérieur"};

struct PlanRequest {
  std::string isoDate;  // "YYYY-MM-DD"
  std::string time;     // "HH:MM" or empty
  std::string opponent, location, type;
};
enum class PlanProblem { kNone, kMissing, kInvalidDate };
struct Planned {
  PlanProblem problem = PlanProblem::kNone;
  Json match;  // the new planned match when kNone
};
// planUpcomingMatch: date and opponent required; opponent trimmed and in capitals; location and
// type default to "Domicile" and "Championnat" and fall back to them when unknown.
Planned planUpcomingMatch(const PlanRequest& request, std::int64_t id);
// Appends and sorts by timestamp ascending (stable).
void addPlanned(Json& matches, Json match);
bool removePlanned(Json& matches, std::string_view id);
const Json* findPlanned(const Json& matches, std::string_view id);

// The planned matches of a calendar document another writer made (the federation
// synchronisation), in the shape this program writes: `date` and `dateStr` each completed from
// the other, `time` and `timeStr` too ("Heure à définir" when neither is given), `timestamp` null
// when it is not a number. Entries that are not objects are dropped; other fields are kept.
Json normalisePlanned(const Json& matches);

// The match's start as wall-clock milliseconds: its date and time, else its timestamp.
std::optional<std::int64_t> plannedStart(const Json& match);
// Listed with the matches to come until 3 hours after its start (or always, without a date).
bool stillUpcoming(const Json& match, std::int64_t nowWallMs);
// Shown as "Match passé — non joué" from 1 hour after its start.
bool pastUnplayed(const Json& match, std::int64_t nowWallMs);
// The time to show: "HH:MM", or "" when none was given.
std::string plannedTime(const Json& match);

// Colour of a match type: Coupe red, Amical yellow, anything else green.
const char* matchTypeColour(std::string_view type);

}  // namespace troka::calendar
