/*
 * Turns a season-plan request into training sessions. `checkSeasonPlan` validates the request and
 * lists the matching days. `executePlanSeason` runs that same check again, creates nothing when it
 * reports a problem, and otherwise appends a session for each matching day not already taken. It
 * then sorts all sessions newest first. Callers can therefore show the check's problem before
 * executing.
 */
#include "calendar/season_plan.h"

#include <algorithm>
#include <chrono>

#include "trainings/training_rules.h"

namespace troka::calendar {

SeasonPlanCheck checkSeasonPlan(const SeasonPlanRequest& r) {
  SeasonPlanCheck check;
  const auto start = days::readIsoDate(r.isoStart), end = days::readIsoDate(r.isoEnd);
  // Problems are reported in order: unreadable dates, then no weekday, then start after end.
  if (!start || !end) return {SeasonPlanProblem::kMissingDates, {}};
  if (r.weekdays.empty()) return {SeasonPlanProblem::kNoWeekday, {}};
  if (*start > *end) return {SeasonPlanProblem::kStartAfterEnd, {}};
  namespace chr = std::chrono;
  // Walks every day from start to end inclusive, so equal dates give a single candidate day.
  for (chr::sys_days d = chr::sys_days(*start); d <= chr::sys_days(*end); d += chr::days(1)) {
    const days::Day day(d);
    if (std::find(r.weekdays.begin(), r.weekdays.end(), days::weekdayIndex(day)) != r.weekdays.end())
      check.days.push_back(day);
    // Stops once 502 days are collected (one more than the limit). A very long range is then not
    // walked to its end, yet still reports kTooMany.
    if (check.days.size() > static_cast<std::size_t>(kMostPlannedSessions) + 1) break;
  }
  if (check.days.empty()) check.problem = SeasonPlanProblem::kNoSession;
  else if (check.days.size() > static_cast<std::size_t>(kMostPlannedSessions))
    check.problem = SeasonPlanProblem::kTooMany;
  return check;
}

int executePlanSeason(Json& sessions, const SeasonPlanRequest& r, std::int64_t now,
                      const std::string& season, const std::vector<int>& roster, int utcOffsetMinutes) {
  const SeasonPlanCheck check = checkSeasonPlan(r);
  if (check.problem != SeasonPlanProblem::kNone) return 0;
  if (!sessions.is_array()) sessions = Json::array();
  const auto start = days::minutesOfDay(r.startTime);
  const std::string startTime = start ? days::clockText(*start) : "";
  const auto end = days::minutesOfDay(r.endTime);
  const std::string endTime = end ? days::clockText(*end) : "";
  int created = 0;
  for (const days::Day& day : check.days) {
    const std::string date = days::slashDate(day);
    // A day is taken when an existing session's date text begins with the same slash date. Without
    // a start time, any session that day counts; with one, only a session whose `startTime` equals
    // it.
    const bool taken = std::any_of(sessions.begin(), sessions.end(), [&](const Json& t) {
      if (!t.is_object()) return false;
      const std::string d = t.value("date", Json()).is_string() ? t["date"].get<std::string>() : "";
      if (d.substr(0, 10) != date) return false;
      return startTime.empty() || t.value("startTime", Json()) == startTime;
    });
    if (taken) continue;
    trainings::NewSession s;
    // Ids are now, now + 1, and so on, one per created session; skipped days use no id.
    s.id = now + created;
    s.day = day;
    s.startTime = startTime;
    s.endTime = endTime;
    s.gym = r.gym;
    s.season = season;
    // Wall-clock midnight plus the start minutes, minus the offset. For example, at 20:00 with an
    // offset of 120 (two hours ahead of UTC) the instant is 18:00 UTC.
    s.timestamp = days::wallMillis(day, start.value_or(0)) - utcOffsetMinutes * days::kMinuteMs;
    sessions.push_back(trainings::newTraining(s, roster, trainings::Status::kAbsent));
    ++created;
  }
  // Sorted by timestamp descending; entries without a numeric timestamp count as 0 and end up
  // last.
  std::stable_sort(sessions.begin(), sessions.end(), [](const Json& a, const Json& b) {
    auto ts = [](const Json& t) {
      return t.is_object() && t.value("timestamp", Json()).is_number() ? t["timestamp"].get<std::int64_t>() : 0;
    };
    return ts(a) > ts(b);
  });
  return created;
}

}  // namespace troka::calendar
