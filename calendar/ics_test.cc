/*
 * Tests the iCalendar export on fixed events. One match is compared byte for byte with the
 * expected file. Trainings check the overnight end and the untimed default, and a hostile opponent
 * name checks escaping. A long summary checks that folding never splits a UTF-8 character.
 */
#include "calendar/ics.h"

#include <gtest/gtest.h>

namespace troka::calendar {
namespace {

namespace chr = std::chrono;

days::Day day(int y, unsigned m, unsigned d) { return days::Day(chr::year(y), chr::month(m), chr::day(d)); }

Event match(std::string opponent) {
  Event e;
  e.kind = "match";
  e.evType = "upcoming";
  e.id = "1760000000000";
  e.date = day(2025, 10, 12);
  e.time = "20:30";
  e.opponent = std::move(opponent);
  e.type = "Championnat";
  e.location = "Domicile";
  return e;
}

// Shared options. The "today" of 1 Oct 2025 is why every DTSTAMP reads 20251001T000000Z.
const IcsOptions kOptions{"BC Test", "example.test", day(2025, 10, 1)};

// The match has no end time, so DTEND is 120 minutes after 20:30. It has no gym, so no LOCATION
// line appears.
TEST(IcsTest, OneMatch) {
  const Event m = match("LYON");

  EXPECT_EQ(calExportICS({&m}, kOptions),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//TROKA//Calendrier//FR\r\nCALSCALE:GREGORIAN\r\n"
            "X-WR-CALNAME:BC Test\r\nBEGIN:VEVENT\r\nUID:troka-match-1760000000000@example.test\r\n"
            "DTSTAMP:20251001T000000Z\r\nDTSTART:20251012T203000\r\nDTEND:20251012T223000\r\n"
            "SUMMARY:vs LYON (BC Test)\r\nDESCRIPTION:Championnat · Domicile\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(IcsTest, TrainingTimesAndEscaping) {
  Event late;
  late.kind = "training";
  late.id = "5";
  late.date = day(2025, 10, 14);
  late.time = "22:30";
  late.endTime = "00:30";
  late.type = "Entraînement";
  late.gym = "Salle A, B";
  Event untimed = late;
  untimed.time = untimed.endTime = "";
  // The opponent name carries a comma, a semicolon, a backslash and a CR LF followed by text
  // shaped like a property. Escaping must keep all of it inside SUMMARY, so no line may start with
  // ATTENDEE.
  const Event injected = match("A,B;C\\D\r\nATTENDEE:x");

  const std::string ics = calExportICS({&late, &untimed, &injected}, kOptions);

  EXPECT_NE(ics.find("DTSTART:20251014T223000\r\nDTEND:20251015T003000\r\n"), std::string::npos);
  // The untimed copy falls back to 19:00 and, being a training, lasts 90 minutes.
  EXPECT_NE(ics.find("DTSTART:20251014T190000\r\nDTEND:20251014T203000\r\n"), std::string::npos);
  EXPECT_NE(ics.find("LOCATION:Salle A\\, B\r\n"), std::string::npos);
  EXPECT_NE(ics.find("SUMMARY:vs A\\,B\\;C\\\\D\\nATTENDEE:x (BC Test)\r\n"), std::string::npos);
  EXPECT_EQ(ics.find("\r\nATTENDEE"), std::string::npos);
}

TEST(IcsTest, LongLinesAreFoldedBetweenCharacters) {
  // "SUMMARY:vs " plus the 41 A's fill 52 octets, and eleven two-octet É's bring that to 74. The
  // twelfth É would straddle the 75-octet limit, so the first line stops at 74.
  const Event m = match(std::string(41, 'A') + "ÉÉÉÉÉÉÉÉÉÉÉÉ");

  const std::string ics = calExportICS({&m}, kOptions);

  const std::size_t at = ics.find("SUMMARY:");
  const std::size_t end = ics.find("\r\n", at);
  EXPECT_EQ(end - at, 75u - 1);  // the cut falls before the É that would cross 75 octets
  EXPECT_EQ(ics.substr(end, 3), "\r\n ");
}

}  // namespace
}  // namespace troka::calendar
