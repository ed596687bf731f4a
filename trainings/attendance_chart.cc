/*
 * Builds a season's attendance chart from session JSON: sessions with a readable date are sorted
 * and cut to the latest kChartSessions, and each gives a point with its present and available
 * counts. A second pass fills each point's three-session trend, and a third picks the month labels
 * by day of month. The average covers only sessions flagged with a roll call.
 */
#include "trainings/attendance_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "trainings/training_rules.h"

namespace troka::trainings {
namespace {

// Rounds half away from zero to one decimal, e.g. 6.666… gives 6.7.
double oneDecimal(double x) { return std::round(x * 10) / 10; }

}  // namespace

AttendanceChart attendanceChart(const std::vector<const Json*>& sessions) {
  std::vector<std::pair<days::Day, const Json*>> dated;
  for (const Json* t : sessions)
    if (auto day = sessionDay(*t)) dated.emplace_back(*day, t);
  // The sort is stable, so sessions on the same day keep their input order; the erase then keeps
  // the latest ones, e.g. 35 dated sessions lose their 5 earliest.
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (dated.size() > kChartSessions) dated.erase(dated.begin(), dated.end() - kChartSessions);

  AttendanceChart chart;
  int rollCallPresent = 0;
  for (const auto& [day, t] : dated) {
    ChartPoint p;
    p.date = days::slashDate(day);
    p.month = static_cast<unsigned>(day.month());
    p.rollCall = t->value("hasRollCall", false) == true;
    const Json att = t->value("attendance", Json::object());
    if (att.is_object()) {
      for (const auto& [player, value] : att.items()) {
        const auto s = value.is_string() ? statusOf(value.get<std::string>()) : std::nullopt;
        if (s == Status::kPresent || s == Status::kLate) ++p.present;
        // Entries that are not strings, or whose status is unknown, count as available but not as
        // present.
        if (s != Status::kInjured) ++p.available;
      }
    }
    if (p.rollCall) {
      ++chart.withRollCall;
      rollCallPresent += p.present;
    }
    chart.points.push_back(p);
  }
  for (std::size_t i = 0; i < chart.points.size(); ++i) {
    // Each point averages up to three points, so index 0 averages only itself and index 1 two
    // points; present counts 4, 6, 8 give trends 4, 5, 6.
    const std::size_t from = i >= 2 ? i - 2 : 0;
    double sum = 0;
    for (std::size_t j = from; j <= i; ++j) sum += chart.points[j].present;
    chart.points[i].trend = oneDecimal(sum / static_cast<double>(i - from + 1));
  }
  // Month labels: per month, the session nearest the 1st (days 1–14) and the one nearest the
  // 15th (days from the 8th).
  std::map<std::pair<int, unsigned>, std::pair<int, int>> nearest;  // (year, month) → (first, fifteenth) index
  // These indexes also address chart.points, because dated was cut before the points were built.
  for (std::size_t i = 0; i < dated.size(); ++i) {
    const days::Day d = dated[i].first;
    const int dayOfMonth = static_cast<int>(static_cast<unsigned>(d.day()));
    auto [it, added] = nearest.try_emplace({static_cast<int>(d.year()), static_cast<unsigned>(d.month())}, -1, -1);
    auto& [first, fifteenth] = it->second;
    auto dayOf = [&](int index) { return static_cast<int>(static_cast<unsigned>(dated[index].first.day())); };
    // The comparisons are strict, so a tie keeps the earlier session: for the fifteenth, the 13th
    // wins over the 17th.
    if (dayOfMonth <= 14 && (first < 0 || dayOfMonth - 1 < dayOf(first) - 1)) first = static_cast<int>(i);
    if (dayOfMonth >= 8 && (fifteenth < 0 || std::abs(dayOfMonth - 15) < std::abs(dayOf(fifteenth) - 15)))
      fifteenth = static_cast<int>(i);
  }
  for (const auto& [month, indexes] : nearest) {
    const auto [first, fifteenth] = indexes;
    if (first >= 0) chart.points[first].label = ChartPoint::Label::kMonth;
    // A single session that serves as both, e.g. the only one on the 10th, gets just the month
    // label.
    if (fifteenth >= 0 && fifteenth != first) chart.points[fifteenth].label = ChartPoint::Label::kFifteenth;
  }
  // For example, 25 present over 2 roll-call sessions gives 12.5; with no roll call, the average
  // stays empty.
  if (chart.withRollCall > 0) chart.average = oneDecimal(static_cast<double>(rollCallPresent) / chart.withRollCall);
  return chart;
}

}  // namespace troka::trainings
