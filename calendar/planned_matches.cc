/*
 * Pure helpers over the calendar document's `matches` array. They plan a match from the form,
 * reshape matches another writer stored, and insert a match while keeping the array sorted by
 * timestamp. They also find a match's start and decide whether it is still upcoming or past and
 * unplayed. `plannedStart` serves both time thresholds; `plannedTime` serves it and the matches
 * list.
 */
#include "calendar/planned_matches.h"

#include <algorithm>

#include "base/strings.h"
#include "core/club/club_text.h"
#include "trainings/day_text.h"
#include "trainings/training_rules.h"

namespace troka::calendar {
namespace {

// Returns the field only when it is a string; a missing or non-string field gives an empty string.
std::string text(const Json& j, const char* field) {
  const auto it = j.find(field);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool oneOf(const std::string& value, std::initializer_list<const char*> list) {
  for (const char* v : list)
    if (value == v) return true;
  return false;
}

// The timestamp when it is a number, else 0, so matches without one sort ahead of every timed
// match.
std::int64_t sortKey(const Json& match) {
  const auto it = match.find("timestamp");
  return it != match.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

}  // namespace

// An empty date or opponent (after trimming) is kMissing before any parsing. An empty time counts
// as minute 0 for `timestamp` but is stored as "Heure à définir". The trimmed date must also be
// exactly 10 characters, or the result is kInvalidDate.
Planned planUpcomingMatch(const PlanRequest& r, std::int64_t id) {
  const std::string opponent = club::upperText(trim(r.opponent));
  if (trim(r.isoDate).empty() || opponent.empty()) return {PlanProblem::kMissing, Json()};
  const auto day = days::readIsoDate(trim(r.isoDate));
  const std::string typed = trim(r.time);
  const auto minutes = typed.empty() ? std::optional<int>(0) : days::minutesOfDay(typed);
  if (!day || !minutes || trim(r.isoDate).size() != 10) return {PlanProblem::kInvalidDate, Json()};
  const std::string date = days::slashDate(*day);
  const std::string time = typed.empty() ? kTimeToBeSet : days::clockText(*minutes);
  const std::string location = oneOf(r.location, {"Domicile", "Extérieur"}) ? r.location : "Domicile";
  const std::string type =
      oneOf(r.type, {"Championnat", "Coupe", "Amical", "Tournoi"}) ? r.type : "Championnat";
  return {PlanProblem::kNone,
          {{"id", id},
           {"date", date},
           {"dateStr", date},
           {"time", time},
           {"timeStr", time},
           {"timestamp", days::wallMillis(*day, *minutes)},
           {"opponent", opponent},
           {"location", location},
           {"type", type}}};
}

// Loops over copies, so the input is untouched and the order is kept without re-sorting. A
// non-empty `date` wins over `dateStr`, and a non-empty `time` wins over `timeStr`.
Json normalisePlanned(const Json& matches) {
  Json out = Json::array();
  if (!matches.is_array()) return out;
  for (Json match : matches) {
    if (!match.is_object()) continue;
    const std::string date = !text(match, "date").empty() ? text(match, "date") : text(match, "dateStr");
    match["date"] = match["dateStr"] = date;
    std::string time = !text(match, "time").empty() ? text(match, "time") : text(match, "timeStr");
    if (time.empty()) time = kTimeToBeSet;
    match["time"] = match["timeStr"] = time;
    if (!match.value("timestamp", Json()).is_number()) match["timestamp"] = nullptr;
    out.push_back(std::move(match));
  }
  return out;
}

// A non-array `matches` is replaced by an empty array first. The stable sort keeps insertion order
// among equal keys, so a new match without a timestamp goes after earlier untimed ones, all before
// timed matches.
void addPlanned(Json& matches, Json match) {
  if (!matches.is_array()) matches = Json::array();
  matches.push_back(std::move(match));
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Json& a, const Json& b) { return sortKey(a) < sortKey(b); });
}

// Planned matches are found and removed by id with the same helpers as training sessions.
bool removePlanned(Json& matches, std::string_view id) { return trainings::removeTraining(matches, id); }

const Json* findPlanned(const Json& matches, std::string_view id) {
  return trainings::findTraining(matches, id);
}

// Tries `time`, then `timeStr`, and returns the first one that parses as a clock time, rewritten
// by `clockText`.
std::string plannedTime(const Json& match) {
  for (const char* field : {"time", "timeStr"}) {
    if (auto m = days::minutesOfDay(text(match, field))) return days::clockText(*m);
  }
  return "";
}

// The date is taken from `date`, then `dateStr`, through `readAnyDate`. With a readable date, the
// planned time (or midnight when none parses) gives the start and `timestamp` is ignored. Only
// without a readable date does a numeric `timestamp` count.
std::optional<std::int64_t> plannedStart(const Json& match) {
  if (!match.is_object()) return std::nullopt;
  std::optional<days::Day> day;
  for (const char* field : {"date", "dateStr"}) {
    if (!day) day = days::readAnyDate(match.value(field, Json()));
  }
  if (day) return days::wallMillis(*day, days::minutesOfDay(plannedTime(match)).value_or(0));
  const auto ts = match.find("timestamp");
  if (ts != match.end() && ts->is_number()) return ts->get<std::int64_t>();
  return std::nullopt;
}

// A match starting at 20:00 stays upcoming through 23:00 inclusive (>=) and moves to past just
// after. A match whose start cannot be read never moves.
bool stillUpcoming(const Json& match, std::int64_t nowWallMs) {
  const auto start = plannedStart(match);
  return !start || *start >= nowWallMs - 3 * days::kHourMs;
}

// Strictly more than one hour after the start. Between one and three hours after it, a match is
// therefore both still upcoming and past-unplayed.
bool pastUnplayed(const Json& match, std::int64_t nowWallMs) {
  const auto start = plannedStart(match);
  return start && nowWallMs - *start > days::kHourMs;
}

const char* matchTypeColour(std::string_view type) {
  if (type == "Coupe") return "#ef4444";
  if (type == "Amical") return "#eab308";
  return "#22c55e";
}

}  // namespace troka::calendar
