/*
 * Checks the calendar's pure rules without any page or storage. It covers how an add-match form
 * becomes a stored planned match and how stored matches are completed. It covers when a planned
 * match stops being upcoming or turns past, and how played matches, planned matches and trainings
 * merge into events. It also covers the filters and date arithmetic behind the agenda, week and
 * month views, and how a season plan of trainings is checked and generated, each against fixed
 * expected values.
 */
#include <gtest/gtest.h>

#include "calendar/calendar_events.h"
#include "calendar/planned_matches.h"
#include "calendar/season_plan.h"

namespace troka::calendar {
namespace {

namespace chr = std::chrono;

// Builds a calendar day from year, month and day numbers, so the tests can write dates literally.
days::Day day(int y, unsigned m, unsigned d) { return days::Day(chr::year(y), chr::month(m), chr::day(d)); }

// The opponent is trimmed and upper-cased (" lyon " becomes "LYON"), and the ISO date is rewritten
// as DD/MM/YYYY in both date fields. An empty time becomes the "Heure à définir" placeholder, and
// an empty location and type fall back to "Domicile" and "Championnat".
TEST(PlannedMatchesTest, PlanUpcomingMatch) {
  const Planned lyon = planUpcomingMatch({"2025-10-12", "", " lyon ", "", ""}, 1760000000000);
  ASSERT_EQ(lyon.problem, PlanProblem::kNone);
  EXPECT_EQ(lyon.match["opponent"], "LYON");
  EXPECT_EQ(lyon.match["date"], "12/10/2025");
  EXPECT_EQ(lyon.match["dateStr"], "12/10/2025");
  EXPECT_EQ(lyon.match["time"], "Heure à définir");
  EXPECT_EQ(lyon.match["timestamp"], 1760227200000);
  EXPECT_EQ(lyon.match["location"], "Domicile");
  EXPECT_EQ(lyon.match["type"], "Championnat");
  // With a time, the timestamp is the date-only one plus the time of day in milliseconds: 20:30
  // adds (20*60+30)*60000 = 73,800,000.
  EXPECT_EQ(planUpcomingMatch({"2025-10-12", "20:30", "Pau", "Extérieur", "Coupe"}, 1).match["timestamp"],
            1760227200000 + (20 * 60 + 30) * 60000LL);

  // A blank or spaces-only opponent and an empty date are reported as missing; a month of 13 or an
  // hour of 25 as an invalid date.
  EXPECT_EQ(planUpcomingMatch({"2025-10-12", "", "  ", "", ""}, 1).problem, PlanProblem::kMissing);
  EXPECT_EQ(planUpcomingMatch({"", "", "Pau", "", ""}, 1).problem, PlanProblem::kMissing);
  EXPECT_EQ(planUpcomingMatch({"2025-13-45", "", "Pau", "", ""}, 1).problem, PlanProblem::kInvalidDate);
  EXPECT_EQ(planUpcomingMatch({"2025-10-12", "25:00", "Pau", "", ""}, 1).problem, PlanProblem::kInvalidDate);
}

TEST(PlannedMatchesTest, MatchesWrittenByTheFederationSyncAreMadeWhole) {
  const Json stored = Json::parse(R"([
      {"id": 1, "dateStr": "12/10/2025", "timeStr": "20:30", "timestamp": 1760301000000, "gym": "Astroballe"},
      {"id": 2, "date": "19/10/2025", "timestamp": "demain"},
      "not a match"])");

  // Entries that are not objects are dropped, and dateStr and date, like timeStr and time, are
  // filled from each other. A match with no time gets the placeholder in both, a timestamp that is
  // not a number becomes null, and other fields such as gym are kept.
  const Json matches = normalisePlanned(stored);

  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0]["date"], "12/10/2025");
  EXPECT_EQ(matches[0]["time"], "20:30");
  EXPECT_EQ(matches[0]["timestamp"], 1760301000000);
  EXPECT_EQ(matches[0]["gym"], "Astroballe");
  EXPECT_EQ(matches[1]["dateStr"], "19/10/2025");
  EXPECT_EQ(matches[1]["time"], "Heure à définir");
  EXPECT_EQ(matches[1]["timeStr"], "Heure à définir");
  EXPECT_TRUE(matches[1]["timestamp"].is_null());
}

TEST(PlannedMatchesTest, PastRulesCompareWallClockTimes) {
  // Stored as typed: 20:30 on 12/10/2025, whatever the server's time zone.
  const Json match = planUpcomingMatch({"2025-10-12", "20:30", "Pau", "", ""}, 1).match;
  const std::int64_t start = *plannedStart(match);
  const struct {
    std::int64_t minutesAfter;
    bool upcoming, past;
  } kCases[] = {{-60, true, false}, {50, true, false}, {70, true, true}, {120, true, true}, {240, false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.minutesAfter);
    const std::int64_t now = start + c.minutesAfter * days::kMinuteMs;
    EXPECT_EQ(stillUpcoming(match, now), c.upcoming);
    EXPECT_EQ(pastUnplayed(match, now), c.past);
  }
  EXPECT_TRUE(stillUpcoming(Json{{"opponent", "X"}}, start));  // no date: listed first
}

TEST(CalendarEventsTest, PlayedMatchReplacesThePlannedOneOfTheSameDay) {
  const Json history = Json::array({{{"id", 5}, {"date", "12/10/2025 20:30"}, {"opponent", "Lyon"},
                                     {"scoreUs", 70}, {"scoreOpp", 70}},
                                    {{"id", 6}, {"date", "19/10/2025"}, {"opponent", "Forfait"},
                                     {"scoreUs", 20}, {"scoreOpp", 0}}});
  const Json planned = Json::array({{{"id", 7}, {"date", "12/10/2025"}, {"time", "20:30"}, {"opponent", "LYON"}},
                                    {{"id", 8}, {"date", "26/10/2025"}, {"time", "Heure à définir"}, {"opponent", "PAU"}},
                                    {{"id", 9}, {"date", "bientôt"}, {"opponent", "NICE"}}});
  const Json trainings = Json::array({{{"id", 10}, {"date", "14/10/2025"}, {"startTime", "19:00"}},
                                      {{"id", 11}, {"date", "15/10/2025"}, {"type", "summer-program"}}});
  const Json archives = {{"2024-2025", {{"history", Json::array()}, {"trainings", {{{"id", 10}, {"date", "01/01/2025"}}}}}}};

  // Only three events come out: played match 5 (its time taken from the "12/10/2025 20:30" date),
  // training 10 and planned match 8. Planned match 7 on match 5's day, history entry 6, planned
  // match 9 with an unreadable date, training 11 of type "summer-program" and the archived session
  // do not appear.
  const std::vector<Event> events = buildEvents({history, planned, trainings, archives});

  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].evType, "loss");  // a draw is no win
  EXPECT_EQ(events[0].time, "20:30");
  EXPECT_EQ(events[1].kind, "training");
  EXPECT_EQ(events[1].sortTs, days::wallMillis(day(2025, 10, 14), 19 * 60));
  EXPECT_EQ(events[2].evType, "upcoming");
  // The placeholder time "Heure à définir" shows as an empty time.
  EXPECT_EQ(events[2].time, "");
  EXPECT_STREQ(eventColour(events[2].evType), "#3b82f6");
}

TEST(CalendarEventsTest, FiltersViewsAndNextEvent) {
  const Json planned = Json::array({{{"id", 1}, {"date", "06/10/2025"}, {"time", "18:00"}, {"opponent", "A"}},
                                    {{"id", 2}, {"date", "09/10/2025"}, {"time", "20:00"}, {"opponent", "B"}}});
  const Json trainings = Json::array({{{"id", 3}, {"date", "07/10/2025"}, {"startTime", "19:00"}}});
  const std::vector<Event> events = buildEvents({Json::array(), planned, trainings, Json::object()});
  Filters f;
  const days::Day today = day(2025, 10, 7);

  // Today is Tuesday 7 October: by default only events from today on are listed, training 3 and
  // match 2, while match 1 on the 6th is left out.
  EXPECT_EQ(agenda(events, f, today).size(), 2u);
  f.past = true;
  EXPECT_EQ(agenda(events, f, today).front()->id, "2");  // newest first
  // Switching both kinds off ends with matches on and trainings off, so today, which holds only
  // the training, shows nothing.
  toggleFilter(f, "training");
  toggleFilter(f, "match");  // both off: matches come back
  EXPECT_TRUE(f.matches);
  EXPECT_FALSE(f.trainings);
  EXPECT_EQ(eventsOn(events, f, today).size(), 0u);

  Filters all;
  // 18:00 on the 6th seen at 20:30: started less than 3 hours ago, still next.
  EXPECT_EQ(nextEvent(events, all, days::wallMillis(day(2025, 10, 6), 20 * 60 + 30))->id, "1");
  // At 21:30, three and a half hours after match 1 began, training 3 on the 7th is next instead.
  EXPECT_EQ(nextEvent(events, all, days::wallMillis(day(2025, 10, 6), 21 * 60 + 30))->id, "3");

  // Weeks start on Monday: the week of Tuesday 7 October begins on the 6th, and the week before
  // ends on Sunday the 5th.
  EXPECT_EQ(weekDays(today, 0).front(), day(2025, 10, 6));
  EXPECT_EQ(weekDays(today, -1).back(), day(2025, 10, 5));
  // Offset 1 from 31 January 2026 gives February; its 1st is a Sunday, so six blank cells come
  // before it in a Monday-first grid.
  const MonthGrid feb = monthGrid(day(2026, 1, 31), 1);
  EXPECT_EQ(feb.first, day(2026, 2, 1));
  EXPECT_EQ(feb.leadingBlanks, 6);  // a Sunday
  EXPECT_EQ(feb.length, 28);
  // Days before today give negative counts: 4 October is −3 from the 7th.
  EXPECT_EQ(relativeDays(day(2025, 10, 4), today), -3);
}

TEST(SeasonPlanTest, TwoWeeksOfTuesdaysAndThursdays) {
  SeasonPlanRequest r{"2025-10-06", "2025-10-19", {1, 3}, "19:00", "21:00", "Gymnase Jean Macé"};
  Json sessions = Json::array();

  // Weekdays 1 and 3 are the Tuesdays and Thursdays named by the test, so two weeks give four
  // sessions. The same plan run again adds none, while a different start time adds four new ones.
  EXPECT_EQ(executePlanSeason(sessions, r, 1000, "2025-2026", {4, 7}, 120), 4);
  EXPECT_EQ(executePlanSeason(sessions, r, 2000, "2025-2026", {4, 7}, 120), 0);
  r.startTime = "18:00";
  EXPECT_EQ(executePlanSeason(sessions, r, 3000, "2025-2026", {4, 7}, 120), 4);

  // After three runs the list holds eight sessions. The first run's 7 October session sits at
  // index 6 with the first id passed in, 1000, and every roster id, 4 and 7, marked Absent.
  ASSERT_EQ(sessions.size(), 8u);
  EXPECT_EQ(sessions.back()["startTime"], "18:00");  // oldest last
  const Json& first = sessions[6];
  EXPECT_EQ(first["date"], "07/10/2025");
  EXPECT_EQ(first["id"], 1000);
  EXPECT_EQ(first["attendance"], Json({{"4", "Absent"}, {"7", "Absent"}}));
  // Local midnight plus 19:00 as an instant, two hours ahead of UTC.
  EXPECT_EQ(first["timestamp"], days::wallMillis(day(2025, 10, 7), 17 * 60));
}

TEST(SeasonPlanTest, Checks) {
  const struct {
    SeasonPlanRequest request;
    SeasonPlanProblem problem;
  } kCases[] = {
      {{"", "2025-10-19", {1}, "", "", ""}, SeasonPlanProblem::kMissingDates},
      {{"2025-10-06", "2025-10-19", {}, "", "", ""}, SeasonPlanProblem::kNoWeekday},
      {{"2025-10-20", "2025-10-19", {1}, "", "", ""}, SeasonPlanProblem::kStartAfterEnd},
      {{"2025-10-06", "2025-10-06", {1}, "", "", ""}, SeasonPlanProblem::kNoSession},
      {{"2025-01-01", "2026-12-31", {0, 1, 2, 3, 4, 5, 6}, "", "", ""}, SeasonPlanProblem::kTooMany},
      {{"2025-10-06", "2025-10-19", {1, 3}, "", "", ""}, SeasonPlanProblem::kNone},
  };
  // An empty start date is missing, no weekday or a start after the end is refused, and a lone
  // Monday with only weekday 1 chosen yields no session. Every day across two years is too many,
  // while the two-week plan passes.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.request.isoStart + " " + c.request.isoEnd);
    EXPECT_EQ(checkSeasonPlan(c.request).problem, c.problem);
  }
}

}  // namespace
}  // namespace troka::calendar
