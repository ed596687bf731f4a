/*
 * Reads and writes the calendar's stored day and time texts and converts between days, wall-clock
 * milliseconds and weekday indexes, all through std::chrono's civil calendar. The readers check
 * fixed character positions, read fixed-width digit groups with a shared helper, and accept only
 * days that exist. readAnyDate is the general entry: it tries milliseconds, then "DD/MM/YYYY",
 * then ISO.
 */
#include "trainings/day_text.h"

#include <cstdio>

namespace troka::days {
namespace {

namespace chr = std::chrono;

// Reads exactly `count` decimal digits starting at `from`; nullopt when the range runs past the
// end or meets a non-digit (a sign included).
std::optional<int> digits(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::optional<Day> validDay(int year, int month, int day) {
  const Day d{chr::year(year), chr::month(static_cast<unsigned>(month)),
              chr::day(static_cast<unsigned>(day))};
  // d.ok() rejects days that do not exist, so "29/02/2025" or "31/04/2026" give nullopt.
  if (month < 1 || month > 12 || day < 1 || !d.ok()) return std::nullopt;
  return d;
}

}  // namespace

std::optional<Day> readSlashDate(std::string_view text) {
  // Only the text before the first space is read, so "03/10/2025 18:00" reads as 3 October 2025.
  text = text.substr(0, text.find(' '));
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const auto d = digits(text, 0, 2), m = digits(text, 3, 2), y = digits(text, 6, 4);
  if (!d || !m || !y) return std::nullopt;
  return validDay(*y, *m, *d);
}

std::optional<Day> readIsoDate(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // A longer text must continue with 'T' or a space, so "2025-10-03T18:00" reads but "2025-10-031"
  // does not.
  if (text.size() > 10 && text[10] != 'T' && text[10] != ' ') return std::nullopt;
  const auto y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
  if (!d || !m || !y) return std::nullopt;
  return validDay(*y, *m, *d);
}

std::optional<Day> readAnyDate(const Json& value) {
  // A number with a fraction is truncated to whole milliseconds.
  if (value.is_number()) return dayOf(value.get<std::int64_t>());
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  // A text of 10 to 16 digits is read as milliseconds; 16 digits stay well inside int64, so stoll
  // cannot overflow. A shorter digit run such as "20251003" fails every form and gives nullopt.
  if (text.size() >= 10 && text.size() <= 16 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    return dayOf(std::stoll(text));
  }
  if (auto d = readSlashDate(text)) return d;
  return readIsoDate(text);
}

std::string slashDate(Day day) {
  char out[16];
  std::snprintf(out, sizeof out, "%02u/%02u/%04d", static_cast<unsigned>(day.day()),
                static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
  return out;
}

std::string isoDate(Day day) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return out;
}

std::optional<int> minutesOfDay(std::string_view text) {
  const std::size_t colon = text.find(':');
  // The hour has one or two digits, so "9:05" gives 545 and "009:05" is refused.
  if (colon != 1 && colon != 2) return std::nullopt;
  // Exactly two minute digits must end the text, so "18:005" and "18:0" fail.
  if (text.size() != colon + 3) return std::nullopt;
  const auto h = digits(text, 0, colon), m = digits(text, colon + 1, 2);
  // "24:00" and "18:60" are refused.
  if (!h || !m || *h > 23 || *m > 59) return std::nullopt;
  return *h * 60 + *m;
}

std::string clockText(int minutes) {
  // Wraps both ways into 0..1439: -30 becomes 1410 ("23:30") and 1510 becomes 70 ("01:10").
  minutes = ((minutes % 1440) + 1440) % 1440;
  char out[8];
  std::snprintf(out, sizeof out, "%02d:%02d", minutes / 60, minutes % 60);
  return out;
}

std::int64_t wallMillis(Day day, int minutes) {
  const auto since = chr::sys_days(day).time_since_epoch();
  // The minutes are multiplied by the int64 constant, so the product is computed in 64 bits.
  return chr::duration_cast<chr::milliseconds>(since).count() + minutes * kMinuteMs;
}

Day dayOf(std::int64_t wallMs) {
  // floor rounds down rather than toward zero, so milliseconds before 1970 still land on the
  // correct earlier day.
  return Day{chr::floor<chr::days>(chr::sys_time<chr::milliseconds>(chr::milliseconds(wallMs)))};
}

int daysBetween(Day from, Day to) {
  return static_cast<int>((chr::sys_days(to) - chr::sys_days(from)).count());
}

int weekdayIndex(Day day) {
  // iso_encoding gives 1 for Monday through 7 for Sunday.
  return static_cast<int>(chr::weekday(chr::sys_days(day)).iso_encoding()) - 1;
}

}  // namespace troka::days
