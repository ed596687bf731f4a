/*
 * Builds an iCalendar file from calendar events. For each event, `calExportICS` works out a start
 * (its time, else 19:00) and an end (its end time, else a fixed length by kind). It also builds a
 * summary, an optional description and location, and passes every text value through `icsText`
 * first. All lines are collected as plain strings and only at the end go through `folded`, which
 * splits them at 75 octets and ends each with CR LF. `stamp` turns wall-clock milliseconds into
 * the local date-time form used by DTSTART and DTEND.
 */
#include "calendar/ics.h"

#include <cstdio>

namespace troka::calendar {
namespace {

// Splits the instant into its day and the minutes since that day's midnight. For example, 12 Oct
// 2025 at 20:30 gives 1230 minutes, so 1230 / 60 = 20 and 1230 % 60 = 30, written
// "20251012T203000". Seconds are always written as 00.
std::string stamp(std::int64_t wallMs) {
  const days::Day day = days::dayOf(wallMs);
  const int minutes = static_cast<int>((wallMs - days::wallMillis(day)) / days::kMinuteMs);
  char out[24];
  std::snprintf(out, sizeof out, "%04d%02u%02uT%02d%02d00", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), minutes / 60,
                minutes % 60);
  return out;
}

// Lines longer than 75 octets continue on the next line after a space, never inside a UTF-8
// character.
std::string folded(const std::string& line) {
  std::string out;
  std::size_t start = 0, limit = 75;
  // The first piece holds up to 75 octets; each later piece holds 74 plus its leading space, so no
  // physical line exceeds 75. The loop runs only while more remains than the current piece can
  // hold.
  while (line.size() - start > limit) {
    std::size_t cut = start + limit;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // The cut has moved back over UTF-8 continuation bytes (10xxxxxx), so a multibyte character
    // stays whole and the piece may be shorter than the limit.
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    limit = 74;  // the leading space counts
  }
  out.append(line, start, std::string::npos);
  return out;
}

}  // namespace

// Works one byte at a time. A CR directly followed by LF is consumed as a single break, so
// "a\r\nb" yields one backslash-n, not two. Control bytes below 0x20 other than tab are dropped.
// Bytes from 0x80 up pass unchanged because the test is on the unsigned value.
std::string icsText(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\n";
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // other control characters have no place in a text value
    } else {
      out += c;
    }
  }
  return out;
}

// Emits the five calendar header lines, then one VEVENT block per event in the given order, then
// the closing line. Folding is applied after all lines are built, so escaping always sees whole
// values.
std::string calExportICS(const std::vector<const Event*>& events, const IcsOptions& o) {
  std::vector<std::string> lines = {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//TROKA//Calendrier//FR",
                                    "CALSCALE:GREGORIAN", "X-WR-CALNAME:" + icsText(o.calendarName)};
  // DTSTAMP is an instant: today at 00:00, written in UTC as the format requires.
  const std::string dtstamp = stamp(days::wallMillis(o.today)) + "Z";
  for (const Event* e : events) {
    const bool match = e->kind == "match";
    // `minutesOfDay` yields nothing for an empty or unreadable time, so such events start at 1140
    // minutes, that is 19:00.
    const int startMin = days::minutesOfDay(e->time).value_or(19 * 60);
    const std::int64_t start = days::wallMillis(e->date, startMin);
    // Default length: 120 minutes for a match and 90 for anything else. An untimed training
    // therefore runs from 19:00 to 20:30.
    std::int64_t end = start + (match ? 120 : 90) * days::kMinuteMs;
    if (const auto endMin = days::minutesOfDay(e->endTime)) {
      end = days::wallMillis(e->date, *endMin);
      // An end not after the start is moved one day on: 22:30 to 00:30 ends at 00:30 of the next
      // date. An end equal to the start becomes a 24-hour event.
      if (end <= start) end += days::kDayMs;
    }
    // A match reads "vs <opponent> (<club name>)"; other events use their type, or "Entraînement"
    // when it is empty. The whole summary is escaped later, so the club name is escaped too.
    std::string summary = match ? "vs " + e->opponent : (e->type.empty() ? "Entraînement" : e->type);
    if (match) summary += " (" + o.calendarName + ")";
    // Joins the type (or "Entraînement"), the location and the gym with " · ", skipping empty
    // parts. For example, "Championnat · Domicile" when there is no gym.
    std::string description;
    for (const std::string& part :
         {e->type.empty() ? std::string("Entraînement") : e->type, e->location, e->gym}) {
      if (part.empty()) continue;
      if (!description.empty()) description += " · ";
      description += part;
    }
    lines.push_back("BEGIN:VEVENT");
    // The kind is part of the UID, so a match and a training that share an id still get distinct
    // UIDs.
    lines.push_back("UID:troka-" + e->kind + "-" + icsText(e->id) + "@" + o.uidDomain);
    lines.push_back("DTSTAMP:" + dtstamp);
    lines.push_back("DTSTART:" + stamp(start));
    lines.push_back("DTEND:" + stamp(end));
    lines.push_back("SUMMARY:" + icsText(summary));
    if (!description.empty()) lines.push_back("DESCRIPTION:" + icsText(description));
    if (!e->gym.empty()) lines.push_back("LOCATION:" + icsText(e->gym));
    lines.push_back("END:VEVENT");
  }
  lines.push_back("END:VCALENDAR");
  std::string out;
  // Every line, the last one included, is folded and then terminated with CR LF.
  for (const std::string& line : lines) out += folded(line) + "\r\n";
  return out;
}

}  // namespace troka::calendar
