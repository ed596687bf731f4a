#pragma once
// Season labels: two four-digit years joined by "-" ("2025-2026"). A season starts on the first
// day of TROKA_SEASON_START_MONTH (August) and ends on the last day of July. Pure: today's date
// comes in as an argument.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "core/club_config.h"
#include "core/i18n/i18n.h"
#include "core/local_store.h"

namespace troka {

inline constexpr int TROKA_SEASON_START_MONTH = 8;
// The season of a match or training whose season cannot be told. It is a grouping value kept in
// data; views show it through seasonDisplayText().
inline constexpr const char* kUnknownSeason = "Inconnue";

// The season containing year `year`, month `month` (1 to 12).
std::string seasonOfYearMonth(int year, int month);
// The calendar date of `millis` since the epoch on a clock `utcOffsetMinutes` ahead of UTC (the
// page's local time).
std::chrono::year_month_day calendarDate(std::int64_t millis, int utcOffsetMinutes = 0);
// The season containing `today` when nothing is stored.
std::string defaultSeason(std::chrono::year_month_day today);
// The team's stored "currentSeason" key when present and not empty, else defaultSeason(today).
std::string getCurrentSeason(const LocalStore& store, const ClubConfig& config,
                             std::chrono::year_month_day today);

// The season of a date text, read from its first word as "YYYY-MM…", "DD/MM/YYYY" or "DD/MM/YY"
// (2000 added to a two-digit year). nullopt when the date cannot be read.
std::optional<std::string> seasonOfDate(std::string_view date);
// A match's "_season" tag, else the season of its "date", else kUnknownSeason.
std::string seasonOfMatch(const Json& match);
// A training's "season" field, else the season of its "date", else kUnknownSeason.
std::string seasonOfTraining(const Json& training);

// The status-bar form: "2025-2026" or "2025 / 2026" → "25/26"; anything else unchanged.
std::string seasonStatusLabel(std::string_view season);

// How a season label reads on screen: kUnknownSeason in the active language, others unchanged.
std::string seasonDisplayText(const TROKA_I18N& i18n, std::string_view season);

}  // namespace troka
