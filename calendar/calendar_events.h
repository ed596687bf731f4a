#pragma once
// The calendar's one list of events, computed from the team's played matches (current season and
// the archives), its planned matches and its training sessions, and how the agenda, the week and
// the month pick from it. Pure: today and the present come in as arguments (wall-clock, see
// trainings/day_text.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "trainings/day_text.h"

namespace troka::calendar {

struct Event {
  std::string kind;    // "match" or "training"
  std::string evType;  // "win", "loss", "upcoming", "training"
  std::string id;
  days::Day date;
  std::string time, endTime;  // "HH:MM" or ""
  std::string opponent, type, location, gym;
  Json scoreUs, scoreOpp;
  std::int64_t sortTs = 0;  // wall-clock: the day's midnight plus the time of day
  Json source;              // the record the event comes from
};

// What the events are made of. `archives` maps an archive key to {history, trainings}.
struct EventSources {
  const Json& history;
  const Json& planned;
  const Json& trainings;
  const Json& archives;
};
// The events, sorted by sortTs. A planned match is left out when a played match against the same
// opponent (any case) is on the same day; forfeits and unreadable dates are left out.
std::vector<Event> buildEvents(const EventSources& sources);

// Colour of an event type: upcoming blue, win green, loss red, training purple.
const char* eventColour(const std::string& evType);

struct Filters {
  bool matches = true, trainings = true;
  bool past = false;  // agenda only: also the events before today
};
// Turning one kind off while the other already is turns it back on.
void toggleFilter(Filters& filters, const std::string& kind);
bool passes(const Filters& filters, const Event& event);

// The agenda: from today on, oldest first; with `past`, every event, newest first.
std::vector<const Event*> agenda(const std::vector<Event>& events, const Filters& filters, days::Day today);
// The events of one day, in order.
std::vector<const Event*> eventsOn(const std::vector<Event>& events, const Filters& filters, days::Day day);
// The Monday of the week `offset` weeks from today's, and its seven days.
std::vector<days::Day> weekDays(days::Day today, int offset);
// The month `offset` months from today's: its first day, and the number of blank cells before it
// in a Monday-first grid.
struct MonthGrid {
  days::Day first;
  int leadingBlanks = 0;
  int length = 0;
};
MonthGrid monthGrid(days::Day today, int offset);
// The next event: the first one passing the filters that is not a played match and started at
// most 3 hours ago.
const Event* nextEvent(const std::vector<Event>& events, const Filters& filters, std::int64_t nowWallMs);

// Days from today to `day`: the relative label's number (0 today, 1 tomorrow, −1 yesterday…).
int relativeDays(days::Day day, days::Day today);

}  // namespace troka::calendar
