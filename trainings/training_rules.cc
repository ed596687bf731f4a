/*
 * Holds the rules for training records stored as JSON: their day, start and duration; creating,
 * sorting, finding and removing sessions; each player's attendance status; and presence figures.
 * Attendance maps a player number, written as decimal text, to a French status word. One reader,
 * entryStatus, turns an entry into a Status, and every count and list goes through it, so a
 * missing entry, a non-string entry and an unknown word are treated the same way everywhere.
 */
#include "trainings/training_rules.h"

#include <algorithm>
#include <cmath>

namespace troka::trainings {
namespace {

std::string text(const Json& record, const char* field) {
  const auto it = record.find(field);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const Json* entryOf(const Json& training, int player) {
  const auto att = training.find("attendance");
  if (att == training.end() || !att->is_object()) return nullptr;
  const auto it = att->find(std::to_string(player));
  // A missing or non-object `attendance` gives nullptr, the same as a player without an entry.
  return it == att->end() ? nullptr : &*it;
}

std::optional<Status> entryStatus(const Json& training, int player) {
  const Json* entry = entryOf(training, player);
  if (!entry) return std::nullopt;
  // An entry that exists but is not a string, or holds an unknown word, counts as present; only a
  // missing entry gives nullopt.
  if (!entry->is_string()) return Status::kPresent;
  return statusOf(entry->get<std::string>()).value_or(Status::kPresent);
}

std::int64_t timestampOf(const Json& training) {
  const auto it = training.find("timestamp");
  // A missing or non-number timestamp gives 0, so such records sort after every dated one in
  // addTraining.
  return it != training.end() && it->is_number() ? it->get<std::int64_t>() : 0;
}

}  // namespace

const char* statusWord(Status status) {
  switch (status) {
    case Status::kPresent: return "Présent";
    case Status::kAbsent: return "Absent";
    case Status::kLate: return "Retard";
    case Status::kInjured: return "Blessé";
  }
  // Reached only for a value outside the named statuses.
  return "Présent";
}

// An exact, case-sensitive match against the status words.
std::optional<Status> statusOf(std::string_view word) {
  for (Status s : kStatuses)
    if (word == statusWord(s)) return s;
  return std::nullopt;
}

std::optional<days::Day> sessionDay(const Json& training) {
  if (!training.is_object()) return std::nullopt;
  // The stored "DD/MM/YYYY" date is preferred; the timestamp is read only when the date is missing
  // or unreadable, and then as wall-clock milliseconds.
  if (auto d = days::readSlashDate(text(training, "date"))) return d;
  const auto ts = training.find("timestamp");
  if (ts != training.end() && ts->is_number()) return days::dayOf(ts->get<std::int64_t>());
  return std::nullopt;
}

std::optional<int> sessionStart(const Json& training) {
  // An unreadable startTime falls back to the plan's timeStart.
  if (auto m = days::minutesOfDay(text(training, "startTime"))) return m;
  const auto plan = training.find("plan");
  if (plan != training.end() && plan->is_object()) return days::minutesOfDay(text(*plan, "timeStart"));
  return std::nullopt;
}

int sessionDuration(const Json& training) {
  const auto start = days::minutesOfDay(text(training, "startTime"));
  const auto end = days::minutesOfDay(text(training, "endTime"));
  if (start && end) {
    const int minutes = *end - *start;
    // An end at or before the start is taken to cross midnight: 22:00 to 00:30 gives -1290 + 1440
    // = 150 minutes, and equal times give 1440.
    return minutes <= 0 ? minutes + 1440 : minutes;
  }
  const auto plan = training.find("plan");
  if (plan != training.end() && plan->is_object()) {
    const auto d = plan->find("duration");
    // The plan's duration is used only when it is a positive number, and get<int> drops any
    // fraction.
    if (d != plan->end() && d->is_number() && d->get<double>() > 0) return d->get<int>();
  }
  return 90;
}

bool isSummerProgram(const Json& training) { return text(training, "type") == "summer-program"; }

NewSessionProblem checkNewSession(std::string_view isoDay, std::string_view startTime,
                                  std::string_view endTime) {
  if (!days::readIsoDate(isoDay)) return NewSessionProblem::kNoDate;
  const auto start = days::minutesOfDay(startTime), end = days::minutesOfDay(endTime);
  // Times are checked only when both read, and equal times are refused here, although
  // sessionDuration would read them as a full day.
  if (start && end && *end <= *start) return NewSessionProblem::kEndNotAfterStart;
  return NewSessionProblem::kNone;
}

Json newTraining(const NewSession& s, const std::vector<int>& roster, Status initial) {
  Json attendance = Json::object();
  // Every roster player starts with `initial`, so a new session always has attendance.
  for (int player : roster) attendance[std::to_string(player)] = statusWord(initial);
  return {{"id", s.id},
          {"date", days::slashDate(s.day)},
          {"startTime", s.startTime},
          {"endTime", s.endTime},
          {"gym", s.gym},
          {"timestamp", s.timestamp},
          {"season", s.season},
          {"attendance", std::move(attendance)}};
}

void addTraining(Json& sessions, Json training) {
  if (!sessions.is_array()) sessions = Json::array();
  // Inserting at the front before a stable sort by descending timestamp puts the new session ahead
  // of existing ones with the same timestamp.
  sessions.insert(sessions.begin(), std::move(training));
  std::stable_sort(sessions.begin(), sessions.end(), [](const Json& a, const Json& b) {
    return timestampOf(a) > timestampOf(b);
  });
}

std::string idText(const Json& record) {
  const auto it = record.is_object() ? record.find("id") : record.end();
  if (!record.is_object() || it == record.end() || it->is_null()) return "";
  // A numeric id compares as its JSON text, so id 3 matches "3". A missing or null id gives "",
  // which findTraining never matches because it refuses an empty id.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

const Json* findTraining(const Json& sessions, std::string_view id) {
  if (!sessions.is_array() || id.empty()) return nullptr;
  for (const Json& t : sessions)
    if (idText(t) == id) return &t;
  return nullptr;
}

Json* findTraining(Json& sessions, std::string_view id) {
  return const_cast<Json*>(findTraining(static_cast<const Json&>(sessions), id));
}

bool removeTraining(Json& sessions, std::string_view id) {
  if (!sessions.is_array()) return false;
  const auto before = sessions.size();
  Json kept = Json::array();
  for (Json& t : sessions)
    if (idText(t) != id) kept.push_back(std::move(t));
  sessions = std::move(kept);
  return sessions.size() != before;
}

Status statusOfPlayer(const Json& training, int player) {
  return entryStatus(training, player).value_or(Status::kPresent);
}

void setStatus(Json& training, int player, Status status) {
  // A missing or non-object attendance is replaced by an empty object before writing.
  if (!training["attendance"].is_object()) training["attendance"] = Json::object();
  training["attendance"][std::to_string(player)] = statusWord(status);
}

void saveRollCall(Json& training, const std::vector<int>& roster) {
  if (!training["attendance"].is_object()) training["attendance"] = Json::object();
  Json& attendance = training["attendance"];
  for (int player : roster) {
    const std::string key = std::to_string(player);
    // Existing entries are kept, and roster players without one are marked present.
    if (!attendance.contains(key)) attendance[key] = statusWord(Status::kPresent);
  }
  training["hasRollCall"] = true;
}

std::vector<int> injuredPlayers(const Json& training, const std::vector<int>& roster) {
  std::vector<int> out;
  // Results are in roster order, and a player without an entry is never counted as injured.
  for (int player : roster)
    if (entryStatus(training, player) == Status::kInjured) out.push_back(player);
  return out;
}

bool hasAttendance(const Json& training) {
  const auto att = training.find("attendance");
  return att != training.end() && att->is_object() && !att->empty();
}

Presence sessionPresence(const Json& training, const std::vector<int>& roster, PresenceRule rule) {
  Presence p;
  for (int player : roster) {
    std::optional<Status> s = entryStatus(training, player);
    // With missingCountsPresent, every roster player is counted; otherwise players without an
    // entry are skipped entirely.
    if (!s && rule.missingCountsPresent) s = Status::kPresent;
    if (!s) continue;
    ++p.counted;
    // Late counts as present, and injured players are counted but not present.
    if (*s == Status::kPresent || *s == Status::kLate) ++p.present;
    if (*s == Status::kInjured) ++p.injured;
  }
  return p;
}

std::optional<int> percent(int part, int whole) {
  if (whole <= 0) return std::nullopt;
  // Rounded to the nearest whole percent, with halves away from zero: 2 of 3 gives 67.
  return static_cast<int>(std::lround(100.0 * part / whole));
}

// 80 and above is green, 60 to 79 amber, and below 60 red.
const char* presenceColour(int pct) {
  return pct >= 80 ? "#4ade80" : pct >= 60 ? "#fbbf24" : "#f87171";
}

std::optional<int> monthPresence(const std::vector<const Json*>& sessions, const std::vector<int>& roster) {
  if (roster.empty()) return std::nullopt;
  double sum = 0;
  int withData = 0;
  for (const Json* t : sessions) {
    if (!hasAttendance(*t)) continue;
    // The divisor is the whole roster, not the counted players, so a roster of 4 with 3 present
    // gives 75 even when the fourth has no entry.
    sum += 100.0 * sessionPresence(*t, roster, {}).present / static_cast<double>(roster.size());
    ++withData;
  }
  if (withData == 0) return std::nullopt;
  // The result is the mean of the per-session percentages, not a ratio of totals.
  return static_cast<int>(std::lround(sum / withData));
}

// Late counts toward the rate; no counted session gives 0.
int AttendanceLine::rate() const { return percent(present + late, counted()).value_or(0); }

std::vector<AttendanceLine> seasonAttendance(
    const std::vector<const Json*>& sessions, const std::vector<int>& roster,
    const std::function<bool(int, days::Day)>& unavailable) {
  std::vector<AttendanceLine> lines;
  for (int player : roster) {
    AttendanceLine line;
    line.player = player;
    for (const Json* t : sessions) {
      const std::optional<Status> s = entryStatus(*t, player);
      if (!s) continue;
      const auto day = sessionDay(*t);
      // An injury, or unavailability on the session's day, excuses the session. A session without
      // a readable day is never excused by unavailability.
      if (*s == Status::kInjured || (day && unavailable && unavailable(player, *day))) {
        ++line.excused;
        continue;
      }
      if (*s == Status::kPresent) ++line.present;
      else if (*s == Status::kLate) ++line.late;
      else ++line.absent;
    }
    // Players with nothing counted are left out of the table.
    if (line.counted() > 0) lines.push_back(line);
  }
  // Highest rate first; the stable sort keeps roster order between equal rates.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const AttendanceLine& a, const AttendanceLine& b) { return a.rate() > b.rate(); });
  return lines;
}

std::string monthKey(const Json& training) {
  const auto day = sessionDay(training);
  // "YYYY-MM" from the ISO form; empty when the session has no readable day.
  return day ? days::isoDate(*day).substr(0, 7) : std::string();
}

}  // namespace troka::trainings
