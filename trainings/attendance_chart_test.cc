/*
 * Checks attendanceChart against hand-made sessions. The expected values show what it must
 * produce: points in date order whatever the input order, undated sessions dropped, at most the
 * last thirty kept, a trailing mean of present counts with per-month labels, and an average taken
 * over roll-call sessions only.
 */
#include "trainings/attendance_chart.h"

#include <gtest/gtest.h>

namespace troka::trainings {
namespace {

// Builds a session where `present` players alternate Présent and Retard. Player 90 is always
// absent and player 91 is injured on request, so `present` counts both Présent and Retard entries.
Json session(const char* date, int present, bool rollCall, bool injured = false) {
  Json att = Json::object();
  for (int i = 0; i < present; ++i) att[std::to_string(i)] = i % 2 ? "Retard" : "Présent";
  att["90"] = "Absent";
  if (injured) att["91"] = "Blessé";
  return {{"date", date}, {"attendance", att}, {"hasRollCall", rollCall}};
}

TEST(AttendanceChartTest, TrendLabelsAndAverage) {
  const Json s1 = session("03/10/2025", 10, true), s2 = session("06/10/2025", 12, true, true),
             s3 = session("13/10/2025", 8, false), s4 = session("16/10/2025", 9, true),
             s5 = session("09/11/2025", 11, true), s6 = session("bientôt", 3, true);

  // The sessions are passed out of order and s6 has an unreadable date, so five points are
  // expected, sorted by day.
  const AttendanceChart chart = attendanceChart({&s5, &s3, &s1, &s6, &s2, &s4});

  ASSERT_EQ(chart.points.size(), 5u);
  EXPECT_EQ(chart.points[0].date, "03/10/2025");
  EXPECT_DOUBLE_EQ(chart.points[2].trend, 10.0);  // (10 + 12 + 8) / 3
  // This point is s4, and its trend is the mean of the last three sessions (12 + 8 + 9) / 3 =
  // 9.67, shown to one decimal.
  EXPECT_DOUBLE_EQ(chart.points[3].trend, 9.7);
  // s2 has 14 entries (12 present, player 90, player 91), and the injured player 91 is left out.
  EXPECT_EQ(chart.points[1].available, 13);  // the injured one is not available
  using L = ChartPoint::Label;
  // 03/10 and 09/11 open their months, and 16/10 is the first session after the 15th, while 13/10
  // is not.
  const std::vector<L> labels = {L::kMonth, L::kNone, L::kNone, L::kFifteenth, L::kMonth};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(chart.points[i].date);
    EXPECT_EQ(chart.points[i].label, labels[i]);
  }
  // s1, s2, s4 and s5 had a roll call: s3 has none and s6 was dropped.
  EXPECT_EQ(chart.withRollCall, 4);
  EXPECT_DOUBLE_EQ(*chart.average, 10.5);  // (10 + 12 + 9 + 11) / 4
}

TEST(AttendanceChartTest, KeepsTheLastThirtySessions) {
  std::vector<Json> all;
  // Thirty-one days of January, each with d present players and no roll call.
  for (int d = 1; d <= 31; ++d) all.push_back(session((std::string(d < 10 ? "0" : "") + std::to_string(d) + "/01/2026").c_str(), d, false));
  std::vector<const Json*> pointers;
  for (const Json& s : all) pointers.push_back(&s);

  const AttendanceChart chart = attendanceChart(pointers);

  ASSERT_EQ(chart.points.size(), 30u);
  // Only the first day falls outside the last thirty.
  EXPECT_EQ(chart.points.front().date, "02/01/2026");
  // No session has a roll call, so there is no average.
  EXPECT_FALSE(chart.average.has_value());
}

}  // namespace
}  // namespace troka::trainings
