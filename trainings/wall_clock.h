#pragma once
// The present as the team's records count time: wall-clock milliseconds (the local date and time
// counted as UTC, see trainings/day_text.h), from the core's clock and this host's time zone.

#include <cstdint>

#include "trainings/day_text.h"

namespace troka {

class Core;

// Minutes this host's local time is ahead of UTC at `utcMs`.
int utcOffsetMinutes(std::int64_t utcMs);
std::int64_t wallNow(const Core& core);
days::Day wallToday(const Core& core);

}  // namespace troka
