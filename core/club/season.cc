/*
 * Maps dates, stored settings and match or training records to August-to-July season labels, and
 * formats those labels for display. Record lookups try a tag field first, then parse the record's
 * date text through seasonOfDate. seasonOfDate reduces each accepted date form to a year and a
 * month for seasonOfYearMonth. The current season comes from the store, or from a date the caller
 * passes in.
 */
#include "core/club/season.h"

#include <regex>

namespace troka {
namespace {

// Digits only; nullopt on anything else (an empty field included).
std::optional<int> number(std::string_view digits) {
  // More than four characters is refused, which also keeps the accumulated value well inside int.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string textField(const Json& record, const char* field) {
  // A non-object record, or a field that is missing or not a string, reads as empty, so {"date":
  // 12} counts as no date at all.
  if (!record.is_object()) return "";
  const auto it = record.find(field);
  return it != record.end() && it->is_string() ? it->get<std::string>() : "";
}

std::string seasonOf(const Json& record, const char* tagField) {
  // Any non-empty tag is returned as is, unchecked; an empty tag falls through to the date.
  if (std::string tag = textField(record, tagField); !tag.empty()) return tag;
  return seasonOfDate(textField(record, "date")).value_or(kUnknownSeason);
}

}  // namespace

std::string seasonOfYearMonth(int year, int month) {
  // Months from August on open a season in the same year: July 2026 gives start 2025 and
  // "2025-2026", while August 2026 gives "2026-2027".
  const int start = month >= TROKA_SEASON_START_MONTH ? year : year - 1;
  return std::to_string(start) + "-" + std::to_string(start + 1);
}

std::chrono::year_month_day calendarDate(std::int64_t millis, int utcOffsetMinutes) {
  const std::chrono::sys_time<std::chrono::milliseconds> instant{
      std::chrono::milliseconds(millis) + std::chrono::minutes(utcOffsetMinutes)};
  // The offset shifts the instant before flooring to whole days, so 22:30 UTC with +120 minutes
  // lands at 00:30 on the next calendar date.
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(instant)};
}

std::string defaultSeason(std::chrono::year_month_day today) {
  return seasonOfYearMonth(static_cast<int>(today.year()),
                           static_cast<int>(static_cast<unsigned>(today.month())));
}

std::string getCurrentSeason(const LocalStore& store, const ClubConfig& config,
                             std::chrono::year_month_day today) {
  std::optional<std::string> stored;
  try {
    // A store that throws is treated like one with nothing stored, and an empty stored string also
    // falls back to the computed season.
    stored = store.get(trokaTeamKey(config, "currentSeason"));
  } catch (const std::exception&) {
  }
  return stored && !stored->empty() ? *stored : defaultSeason(today);
}

std::optional<std::string> seasonOfDate(std::string_view date) {
  const std::size_t start = date.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  date = date.substr(start);
  // Only the first word counts, cut at a space, tab or "T", so "2026-07-31T20:30:00Z" is read as
  // "2026-07-31".
  const std::string_view word = date.substr(0, date.find_first_of(" \tT"));
  std::optional<int> year;
  std::optional<int> month;
  if (word.size() >= 7 && word[4] == '-') {  // YYYY-MM…
    year = number(word.substr(0, 4));
    month = number(word.substr(5, 2));
  } else {  // DD/MM/YYYY or DD/MM/YY
    // Two slashes are required, else nullopt; the day before the first slash is never parsed.
    const std::size_t first = word.find('/');
    const std::size_t second = first == std::string_view::npos ? first : word.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view yearText = word.substr(second + 1);
    if (yearText.size() != 2 && yearText.size() != 4) return std::nullopt;
    month = number(word.substr(first + 1, second - first - 1));
    year = number(yearText);
    // A two-digit year is taken as 20YY, so "25" becomes 2025.
    if (year && yearText.size() == 2) *year += 2000;
  }
  if (!year || !month || *month < 1 || *month > 12) return std::nullopt;
  return seasonOfYearMonth(*year, *month);
}

std::string seasonOfMatch(const Json& match) { return seasonOf(match, "_season"); }

std::string seasonOfTraining(const Json& training) { return seasonOf(training, "season"); }

std::string seasonStatusLabel(std::string_view season) {
  // Built once and reused. Spaces are allowed around either "-" or "/", but both years need
  // exactly four digits.
  static const std::regex kPair(R"(^(\d{4})\s*[-/]\s*(\d{4})$)");
  const std::string text(season);
  std::smatch m;
  if (!std::regex_match(text, m, kPair)) return text;
  return m[1].str().substr(2) + "/" + m[2].str().substr(2);
}

std::string seasonDisplayText(const TROKA_I18N& i18n, std::string_view season) {
  if (season == kUnknownSeason) return i18n._tkT("x.ca7b3b00", "Inconnue");
  return std::string(season);
}

}  // namespace troka
