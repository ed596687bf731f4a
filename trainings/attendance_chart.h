#pragma once
// The attendance chart of a season: for its last 30 past sessions in date order, the number
// present (present or late), the trend over that session and the two before it, where the month
// labels go, and the average over the sessions whose roll call was saved. Pure.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::trainings {

inline constexpr std::size_t kChartSessions = 30;

struct ChartPoint {
  std::string date;    // "DD/MM/YYYY"
  int present = 0;     // "Présent" or "Retard"
  int available = 0;   // entries that are not "Blessé"
  bool rollCall = false;
  double trend = 0;    // mean of this session and the two before it, one decimal
  // The axis label under this session: none, the month's name (the session closest to the 1st
  // among those of the 1st to the 14th) or "15 <month>" (closest to the 15th among those from the
  // 8th, when another session).
  enum class Label { kNone, kMonth, kFifteenth } label = Label::kNone;
  unsigned month = 0;  // 1 to 12
};

struct AttendanceChart {
  std::vector<ChartPoint> points;
  std::optional<double> average;  // present per session with a saved roll call, one decimal
  int withRollCall = 0;
};

// `sessions`: the season's past sessions, in any order; unreadable dates are left out.
AttendanceChart attendanceChart(const std::vector<const Json*>& sessions);

}  // namespace troka::trainings
