#pragma once
// The dates and times of the team's calendar records as they are stored: days as "DD/MM/YYYY",
// typed days as "YYYY-MM-DD", times of day as "HH:MM". Pure.
//
// Wall-clock milliseconds: a local date and time counted as if it were UTC (what Date.UTC gives
// for the typed values). Planned matches store their `timestamp` that way, so every comparison
// with the present is made between wall-clock values: the caller turns "now" into wall-clock
// milliseconds with the page's offset from UTC, and no rule depends on the server's time zone.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace troka::days {

using Day = std::chrono::year_month_day;

inline constexpr std::int64_t kMinuteMs = 60'000;
inline constexpr std::int64_t kHourMs = 3'600'000;
inline constexpr std::int64_t kDayMs = 86'400'000;

// "DD/MM/YYYY" (anything after a space ignored); nullopt for an impossible day.
std::optional<Day> readSlashDate(std::string_view text);
// "YYYY-MM-DD" (anything after it ignored, so "YYYY-MM-DDTHH:MM" reads too).
std::optional<Day> readIsoDate(std::string_view text);
// A record's date in any of the stored forms: a number of milliseconds, a text of at least 10
// digits (milliseconds), "DD/MM/YYYY" or "YYYY-MM-DD". Milliseconds are read as wall-clock.
std::optional<Day> readAnyDate(const Json& value);

std::string slashDate(Day day);  // "DD/MM/YYYY"
std::string isoDate(Day day);    // "YYYY-MM-DD"

// "H:MM" or "HH:MM" → minutes since midnight; nullopt otherwise (also for "Heure à définir").
std::optional<int> minutesOfDay(std::string_view text);
// Minutes since midnight (wrapped into one day) → "HH:MM".
std::string clockText(int minutes);

// Wall-clock milliseconds of `day` at `minutes` past midnight (Date.UTC).
std::int64_t wallMillis(Day day, int minutes = 0);
// The day of wall-clock milliseconds.
Day dayOf(std::int64_t wallMs);
// Whole days from `from` to `to` (negative when `to` is earlier).
int daysBetween(Day from, Day to);
// 0 Monday … 6 Sunday.
int weekdayIndex(Day day);

}  // namespace troka::days
