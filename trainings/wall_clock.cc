/*
 * Shifts the core's scheduler time by this host's UTC offset at that instant, giving the
 * wall-clock milliseconds and day the records use.
 */
#include "trainings/wall_clock.h"

#include <ctime>

#include "core/core.h"

namespace troka {

int utcOffsetMinutes(std::int64_t utcMs) {
  const std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff counts seconds: 7200 gives 120.
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::int64_t wallNow(const Core& core) {
  const std::int64_t now = const_cast<Core&>(core).scheduler().now();
  return now + utcOffsetMinutes(now) * days::kMinuteMs;
}

days::Day wallToday(const Core& core) { return days::dayOf(wallNow(core)); }

}  // namespace troka
