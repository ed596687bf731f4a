#pragma once
// The calendar as an iCalendar file (RFC 5545) that common calendar applications import. Pure.
//
// Times are the club's wall-clock times as typed, written as local ("floating") date-times: a
// match at 20:30 reads 20:30 in the club's calendar application. An event without time starts at
// 19:00; without an end it lasts 120 minutes (match) or 90 (training), and an end not after the
// start is on the next day. Text values are escaped and long lines folded, so no stored name can
// add a property or break the file.

#include <string>
#include <vector>

#include "calendar/calendar_events.h"

namespace troka::calendar {

struct IcsOptions {
  std::string calendarName;  // the club's name
  std::string uidDomain;     // after the "@" of each event's UID
  days::Day today;           // DTSTAMP is today at 00:00
};

// The file: every line ended by CR LF, the last one too, as the format wants.
std::string calExportICS(const std::vector<const Event*>& events, const IcsOptions& options);

// A text value with "\", ";" and "," escaped and every line break (CR LF, CR or LF) as "\n".
std::string icsText(const std::string& value);

}  // namespace troka::calendar
