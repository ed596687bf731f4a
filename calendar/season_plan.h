#pragma once
// A season plan of trainings: one session on each chosen weekday between two dates, skipping the
// days that already have a session (at the same start time when one is given). Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "trainings/day_text.h"

namespace troka::calendar {

inline constexpr int kMostPlannedSessions = 500;

struct SeasonPlanRequest {
  std::string isoStart, isoEnd;  // "YYYY-MM-DD"
  std::vector<int> weekdays;     // 0 Monday … 6 Sunday
  std::string startTime, endTime, gym;
};
enum class SeasonPlanProblem { kNone, kMissingDates, kNoWeekday, kStartAfterEnd, kNoSession, kTooMany };
struct SeasonPlanCheck {
  SeasonPlanProblem problem = SeasonPlanProblem::kNone;
  std::vector<days::Day> days;  // the matching days, oldest first
};
SeasonPlanCheck checkSeasonPlan(const SeasonPlanRequest& request);

// Adds the plan's sessions to `sessions` (sorted newest first afterwards): ids now + k, every
// roster player "Absent", timestamp the day's midnight plus the start time as an instant
// (wall-clock minus `utcOffsetMinutes`). Returns the number created.
int executePlanSeason(Json& sessions, const SeasonPlanRequest& request, std::int64_t now,
                      const std::string& season, const std::vector<int>& roster, int utcOffsetMinutes);

}  // namespace troka::calendar
