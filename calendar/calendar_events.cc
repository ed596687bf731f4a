/*
 * Builds the calendar's single event list from played matches (current and archived), planned
 * matches and training sessions, then answers the views' questions from it. buildEvents merges the
 * three sources and stable-sorts the result by sortTs. It drops forfeits, undated records,
 * summer-program sessions, and planned matches whose opponent was already played that day. agenda,
 * eventsOn and nextEvent walk that sorted vector and return pointers into it, so the vector must
 * outlive their results. Filters is the only state they share, and toggleFilter keeps at least one
 * kind switched on.
 */
#include "calendar/calendar_events.h"

#include <algorithm>
#include <set>

#include "calendar/planned_matches.h"
#include "stats/match_classification.h"
#include "stats/match_facts.h"
#include "trainings/training_rules.h"

namespace troka::calendar {
namespace {

namespace chr = std::chrono;

// Gives "" both when the field is missing and when it is not a string, so callers only need to
// test for emptiness.
std::string text(const Json& j, const char* field) {
  const auto it = j.find(field);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Folds ASCII A–Z only; accented capitals keep their case, so opponent matching ignores case only
// for ASCII letters.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Text marked "à définir" counts as no time. Anything else is parsed to minutes and rewritten by
// clockText, and unparsable text also gives "".
std::string timeOf(const std::string& value) {
  if (value.find("à définir") != std::string::npos) return "";
  const auto m = days::minutesOfDay(value);
  return m ? days::clockText(*m) : std::string();
}

// An event without a readable time sorts at its day's midnight, so an untimed training comes
// before a 09:00 match on the same day.
std::int64_t sortTsOf(days::Day day, const std::string& time) {
  return days::wallMillis(day, days::minutesOfDay(time).value_or(0));
}

// Returns a copy, and an empty array whenever `j` is not an object or the field is not an array,
// so callers can loop without checks.
Json listOf(const Json& j, const char* field) {
  if (!j.is_object()) return Json::array();
  const Json v = j.value(field, Json());
  return v.is_array() ? v : Json::array();
}

// The current records, then the archived ones whose id is not already there.
std::vector<Json> withArchives(const Json& current, const Json& archives, const char* field) {
  std::vector<Json> out;
  // Ids of current records are recorded but never used to filter the current list itself, so
  // duplicates inside `current` are all kept; only archived records are deduplicated.
  std::set<std::string> seen;
  if (current.is_array()) {
    for (const Json& r : current) {
      if (!r.is_object()) continue;
      seen.insert(trainings::idText(r));
      out.push_back(r);
    }
  }
  if (archives.is_object()) {
    for (const auto& [key, archive] : archives.items()) {
      for (const Json& r : listOf(archive, field)) {
        // The insert both tests and records the id, so for an id found in several archives only
        // the first one in items() order is kept.
        if (!r.is_object() || !seen.insert(trainings::idText(r)).second) continue;
        out.push_back(r);
      }
    }
  }
  return out;
}

// Tries the field, then the legacy name, and returns the first numeric value. Missing or
// non-numeric scores count as 0.
double scoreOf(const Json& match, const char* field, const char* legacy) {
  for (const char* f : {field, legacy}) {
    const Json v = match.value(f, Json());
    if (v.is_number()) return v.get<double>();
  }
  return 0;
}

}  // namespace

std::vector<Event> buildEvents(const EventSources& s) {
  std::vector<Event> events;
  // Filled while reading played matches, so that the planned loop below can recognise a match
  // already played.
  std::set<std::pair<std::string, std::string>> played;  // (opponent in lower case, day)
  for (const Json& m : withArchives(s.history, s.archives, "history")) {
    if (stats::isForfeit(stats::readMatch(m))) continue;
    const auto day = days::readAnyDate(m.value("date", Json()));
    if (!day) continue;
    Event e;
    e.kind = "match";
    // A draw counts as a loss, because 2 > 2 is false; a record with no scores at all is 0 vs 0,
    // also a loss.
    e.evType = scoreOf(m, "scoreUs", "scoreZOLT") > scoreOf(m, "scoreOpp", "scoreOpp") ? "win" : "loss";
    e.id = trainings::idText(m);
    e.date = *day;
    e.time = timeOf(text(m, "time"));
    // With no usable time field, takes the HH:MM part of a date text shaped like
    // YYYY-MM-DDTHH:MM…, at characters 11–15.
    if (e.time.empty() && text(m, "date").size() > 11) e.time = timeOf(text(m, "date").substr(11, 5));
    e.opponent = text(m, "opponent");
    e.type = text(m, "type");
    e.location = text(m, "location");
    // The displayed score prefers the "scoreUs" key whenever it is present, even if not numeric,
    // while the win/loss test above only uses numeric values.
    e.scoreUs = m.contains("scoreUs") ? m["scoreUs"] : m.value("scoreZOLT", Json());
    e.scoreOpp = m.value("scoreOpp", Json());
    e.sortTs = sortTsOf(*day, e.time);
    e.source = m;
    // Must run before the move below, which empties e.opponent.
    played.insert({lower(e.opponent), days::isoDate(*day)});
    events.push_back(std::move(e));
  }
  if (s.planned.is_array()) {
    for (const Json& m : s.planned) {
      if (!m.is_object()) continue;
      std::optional<days::Day> day;
      // Tries date, dateStr and timestamp in that order; the first readable one wins.
      for (const char* field : {"date", "dateStr", "timestamp"})
        if (!day) day = days::readAnyDate(m.value(field, Json()));
      if (!day) continue;
      const std::string opponent = text(m, "opponent");
      // Skips a planned match against an opponent already played that same day, comparing
      // case-insensitively.
      if (played.count({lower(opponent), days::isoDate(*day)})) continue;
      Event e;
      e.kind = "match";
      e.evType = "upcoming";
      e.id = trainings::idText(m);
      e.date = *day;
      e.time = plannedTime(m);
      e.opponent = opponent;
      e.type = text(m, "type");
      e.location = text(m, "location");
      e.gym = text(m, "gym");
      e.scoreUs = m.value("scoreUs", Json());
      e.scoreOpp = m.value("scoreOpp", Json());
      e.sortTs = sortTsOf(*day, e.time);
      e.source = m;
      events.push_back(std::move(e));
    }
  }
  for (const Json& t : withArchives(s.trainings, s.archives, "trainings")) {
    if (trainings::isSummerProgram(t)) continue;
    const auto day = trainings::sessionDay(t);
    if (!day) continue;
    const Json plan = t.value("plan", Json::object());
    Event e;
    e.kind = "training";
    e.evType = "training";
    e.id = trainings::idText(t);
    e.date = *day;
    e.time = timeOf(text(t, "startTime"));
    // The session's own startTime wins; plan.timeStart is only the fallback. A "plan" that is not
    // an object is ignored.
    if (e.time.empty() && plan.is_object()) e.time = timeOf(text(plan, "timeStart"));
    e.endTime = timeOf(text(t, "endTime"));
    if (e.endTime.empty() && plan.is_object()) e.endTime = timeOf(text(plan, "timeEnd"));
    // An empty or missing theme falls back to the generic training label.
    e.type = text(t, "theme").empty() ? "Entraînement" : text(t, "theme");
    e.gym = text(t, "gym");
    e.sortTs = sortTsOf(*day, e.time);
    e.source = t;
    events.push_back(std::move(e));
  }
  // Stable, so events with equal sortTs keep their order: played, then planned, then trainings,
  // each in source order.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.sortTs < b.sortTs; });
  return events;
}

// Any other evType, including "upcoming" and unknown values, gets the last colour.
const char* eventColour(const std::string& evType) {
  if (evType == "win") return "#22c55e";
  if (evType == "loss") return "#ef4444";
  if (evType == "training") return "#a855f7";
  return "#3b82f6";
}

void toggleFilter(Filters& f, const std::string& kind) {
  // Both references are bound before the kind check, but neither is touched for an unknown kind.
  bool& self = kind == "training" ? f.trainings : f.matches;
  bool& other = kind == "training" ? f.matches : f.trainings;
  if (kind != "training" && kind != "match") return;
  self = !self;
  // For example, with matches off and trainings on, toggling trainings flips it off and then
  // straight back on, leaving both flags unchanged.
  if (!self && !other) self = true;
}

// Any kind other than "training" is filtered as a match.
bool passes(const Filters& f, const Event& e) { return e.kind == "training" ? f.trainings : f.matches; }

std::vector<const Event*> agenda(const std::vector<Event>& events, const Filters& f, days::Day today) {
  std::vector<const Event*> out;
  // Midnight of today, so events earlier today still appear in the forward agenda.
  const std::int64_t midnight = days::wallMillis(today);
  for (const Event& e : events)
    if (passes(f, e) && (f.past || e.sortTs >= midnight)) out.push_back(&e);
  // Reversing the ascending list gives newest first.
  if (f.past) std::reverse(out.begin(), out.end());
  return out;
}

std::vector<const Event*> eventsOn(const std::vector<Event>& events, const Filters& f, days::Day day) {
  std::vector<const Event*> out;
  // Compares the day only, not sortTs, and keeps the sorted order.
  for (const Event& e : events)
    if (passes(f, e) && e.date == day) out.push_back(&e);
  return out;
}

std::vector<days::Day> weekDays(days::Day today, int offset) {
  // Steps back weekdayIndex(today) days to the week's first day, then moves `offset` whole weeks;
  // a negative offset goes back.
  const chr::sys_days monday = chr::sys_days(today) - chr::days(days::weekdayIndex(today)) + chr::weeks(offset);
  std::vector<days::Day> out;
  for (int i = 0; i < 7; ++i) out.emplace_back(monday + chr::days(i));
  return out;
}

MonthGrid monthGrid(days::Day today, int offset) {
  // year_month arithmetic carries across years (December + 1 gives January of the next year) and
  // carries no day, so it cannot overflow.
  const chr::year_month ym = chr::year_month(today.year(), today.month()) + chr::months(offset);
  MonthGrid g;
  g.first = days::Day(ym.year(), ym.month(), chr::day(1));
  g.leadingBlanks = days::weekdayIndex(g.first);
  // Taken from the month's last day, so February gives 28 or 29.
  g.length = static_cast<int>(static_cast<unsigned>(chr::year_month_day_last(ym.year(), chr::month_day_last(ym.month())).day()));
  return g;
}

const Event* nextEvent(const std::vector<Event>& events, const Filters& f, std::int64_t nowWallMs) {
  for (const Event& e : events) {
    // Played matches never count; upcoming matches and trainings do.
    if (!passes(f, e) || e.evType == "win" || e.evType == "loss") continue;
    // The first match in sorted order wins. At 20:00 an event at 17:30 still qualifies but one at
    // 16:59 does not, and an untimed event stops qualifying at 03:00 on its day.
    if (e.sortTs >= nowWallMs - 3 * days::kHourMs) return &e;
  }
  return nullptr;
}

// Passes today first, so future days are positive.
int relativeDays(days::Day day, days::Day today) { return days::daysBetween(today, day); }

}  // namespace troka::calendar
