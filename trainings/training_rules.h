#pragma once
// Training sessions as the team stores them (the "trainings" document, {sessions: [...]}, newest
// first), their roll call and attendance figures. Pure: the caller saves and draws.
//
// Records stay the stored documents ({id, date, startTime, endTime, gym, timestamp, season,
// attendance, hasRollCall, plan…}): a record carries fields other versions wrote and a save keeps
// them. Players are their jersey numbers; attendance maps the number as text to one of four
// stored words.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "trainings/day_text.h"

namespace troka::trainings {

enum class Status { kPresent, kAbsent, kLate, kInjured };
inline constexpr Status kStatuses[] = {Status::kPresent, Status::kAbsent, Status::kLate,
                                       Status::kInjured};

// The stored words: "Présent", "Absent", "Retard", "Blessé".
const char* statusWord(Status status);
std::optional<Status> statusOf(std::string_view word);

// The day of a session (its "DD/MM/YYYY" date, else its timestamp), nullopt when unreadable.
std::optional<days::Day> sessionDay(const Json& training);
// Minutes a session lasts: end − start when both read (a day added when the end is not after the
// start: the session runs past midnight), else its plan's duration, else 90.
int sessionDuration(const Json& training);
// The session's start in minutes past midnight (its startTime, else its plan's timeStart).
std::optional<int> sessionStart(const Json& training);
// Older off-season sessions ("summer-program"): kept, but out of lists and figures.
bool isSummerProgram(const Json& training);

// --- creating and listing ---

enum class NewSessionProblem { kNone, kNoDate, kEndNotAfterStart };
// The create dialog's checks: a readable "YYYY-MM-DD" date; with both times, the end after the start.
NewSessionProblem checkNewSession(std::string_view isoDay, std::string_view startTime,
                                  std::string_view endTime);

struct NewSession {
  std::int64_t id = 0;  // creation time in milliseconds
  days::Day day;
  std::string startTime, endTime, gym, season;
  std::int64_t timestamp = 0;
};
// A new record with every player of `roster` at `initial`.
Json newTraining(const NewSession& session, const std::vector<int>& roster, Status initial);
// Puts `training` first, then sorts the sessions by timestamp, newest first (stable).
void addTraining(Json& sessions, Json training);
// The session with that id (compared as text), or null.
Json* findTraining(Json& sessions, std::string_view id);
const Json* findTraining(const Json& sessions, std::string_view id);
// Removes the session with that id; false when there is none.
bool removeTraining(Json& sessions, std::string_view id);
std::string idText(const Json& record);

// --- roll call ---

// A player's status in a session: his entry, "Présent" when he has none or it is unreadable.
Status statusOfPlayer(const Json& training, int player);
void setStatus(Json& training, int player, Status status);
// Saving the roll call: every listed player without an entry becomes "Présent"; hasRollCall set.
void saveRollCall(Json& training, const std::vector<int>& roster);
// The listed players marked "Blessé".
std::vector<int> injuredPlayers(const Json& training, const std::vector<int>& roster);
bool hasAttendance(const Json& training);

// --- figures ---

// Who is counted present in a session. The views differ on purpose:
//   - the session rows and month headers count the entries of the roster's players only;
//   - the squad state counts a roster player without an entry as present.
struct PresenceRule {
  bool missingCountsPresent = false;
};
struct Presence {
  int present = 0;   // "Présent" or "Retard"
  int counted = 0;   // roster players the rule counts
  int injured = 0;   // "Blessé"
};
Presence sessionPresence(const Json& training, const std::vector<int>& roster, PresenceRule rule);
// round(part / whole × 100), nullopt when whole is 0.
std::optional<int> percent(int part, int whole);
// Colour of a presence percentage in the lists: from 80 green, from 60 yellow, else red.
const char* presenceColour(int percent);
// The month header's average: over the sessions with entries, the mean of present / roster size.
std::optional<int> monthPresence(const std::vector<const Json*>& sessions, const std::vector<int>& roster);

// One player's line of the season attendance report.
struct AttendanceLine {
  int player = 0;
  int present = 0, late = 0, absent = 0;
  int excused = 0;  // injured, or unavailable that day: not counted
  int counted() const { return present + late + absent; }
  int rate() const;  // (present + late) / counted × 100, rounded
};
// Over `sessions` (the season's past ones), only sessions with an entry for the player count; a
// day on which `unavailable(player, day)` holds is excused like an injury. Players with at least
// one counted session, by rate descending (roster order between equals).
std::vector<AttendanceLine> seasonAttendance(
    const std::vector<const Json*>& sessions, const std::vector<int>& roster,
    const std::function<bool(int player, days::Day day)>& unavailable);

// The month of a session as "YYYY-MM", "" when its date cannot be read.
std::string monthKey(const Json& training);

}  // namespace troka::trainings
