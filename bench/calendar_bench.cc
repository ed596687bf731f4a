// The calendar's event list and its iCalendar file for a full season with its archives: two
// seasons of 30 played matches and 120 training sessions (with the roll call of 12 players), and
// 15 planned matches. Each iteration builds the events from the stored records, picks the agenda,
// the month and the next event, then writes the file of every event.
//   build/bench/calendar_bench

#include <benchmark/benchmark.h>

#include <string>

#include "calendar/calendar_events.h"
#include "calendar/ics.h"

namespace troka::calendar {
namespace {

namespace chr = std::chrono;

std::string slash(chr::sys_days d) { return days::slashDate(days::Day(d)); }

struct Season {
  Json history = Json::array(), planned = Json::array(), trainings = Json::array(), archives = Json::object();
};

Season season() {
  Season s;
  const chr::sys_days start = chr::sys_days(days::Day(chr::year(2025), chr::September, chr::day(1)));
  auto fill = [&](Json& history, Json& trainings, chr::sys_days from, std::int64_t idBase) {
    for (int i = 0; i < 30; ++i)
      history.push_back({{"id", idBase + i}, {"date", slash(from + chr::days(7 * i + 5)) + " 20:30"},
                         {"opponent", "Adversaire " + std::to_string(i % 12)}, {"scoreUs", 70 + i % 9},
                         {"scoreOpp", 68 + i % 7}, {"type", "Championnat"}, {"location", "Domicile"}});
    for (int i = 0; i < 120; ++i) {
      Json attendance = Json::object();
      for (int p = 0; p < 12; ++p) attendance[std::to_string(4 + p)] = p % 5 ? "Présent" : "Absent";
      trainings.push_back({{"id", idBase + 1000 + i}, {"date", slash(from + chr::days(2 * i))}, {"startTime", "19:00"},
                           {"endTime", "21:00"}, {"gym", "Gymnase Jean Macé"}, {"attendance", attendance}});
    }
  };
  fill(s.history, s.trainings, start, 1'750'000'000'000);
  Json oldHistory = Json::array(), oldTrainings = Json::array();
  fill(oldHistory, oldTrainings, start - chr::days(365), 1'720'000'000'000);
  s.archives["2024-2025"] = {{"history", oldHistory}, {"trainings", oldTrainings}};
  for (int i = 0; i < 15; ++i)
    s.planned.push_back({{"id", 1'760'000'000'000 + i}, {"date", slash(start + chr::days(220 + 7 * i))},
                         {"time", "20:30"}, {"opponent", "ADVERSAIRE " + std::to_string(i)}, {"type", "Coupe"},
                         {"location", "Extérieur"}});
  return s;
}

void BM_CalendarEventsAndIcs(benchmark::State& state) {
  const Season s = season();
  const days::Day today(chr::year(2026), chr::January, chr::day(15));
  const std::int64_t now = days::wallMillis(today, 18 * 60);
  for (auto _ : state) {
    const std::vector<Event> events = buildEvents({s.history, s.planned, s.trainings, s.archives});
    Filters filters;
    benchmark::DoNotOptimize(agenda(events, filters, today));
    const MonthGrid grid = monthGrid(today, 0);
    for (int d = 0; d < grid.length; ++d)
      benchmark::DoNotOptimize(eventsOn(events, filters, days::Day(chr::sys_days(grid.first) + chr::days(d))));
    benchmark::DoNotOptimize(nextEvent(events, filters, now));
    std::vector<const Event*> all;
    for (const Event& e : events) all.push_back(&e);
    benchmark::DoNotOptimize(calExportICS(all, {"Les Loups", "troka.app", today}));
    state.counters["events"] = static_cast<double>(events.size());
  }
}
BENCHMARK(BM_CalendarEventsAndIcs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka::calendar

BENCHMARK_MAIN();
