/*
 * Turns what a host reports into ordered BCP 47 tags. parseAcceptLanguage splits the header on
 * commas and reads each range's weight through quality. It drops wildcards and ranges with zero or
 * malformed weight, then stable-sorts the rest by weight. languageTagFromPosixLocale cuts the
 * codeset and modifier from a POSIX locale and turns underscores into hyphens.
 */
#include "core/i18n/host_languages.h"

#include <algorithm>
#include <charconv>

namespace troka::i18n {
namespace {

// Only spaces and tabs are trimmed; an all-blank view becomes empty.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The q value of ";q=0.8"-style parameters; 1 when absent, -1 when malformed.
double quality(std::string_view parameters) {
  double q = 1;
  while (!parameters.empty()) {
    const auto semicolon = parameters.find(';');
    std::string_view parameter = trim(parameters.substr(0, semicolon));
    // Parameters other than q are skipped, and a later q replaces an earlier one, so "q=0.5;q=0.8"
    // gives 0.8.
    parameters = semicolon == std::string_view::npos ? "" : parameters.substr(semicolon + 1);
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
        parameter[1] != '=') {
      continue;
    }
    const std::string_view number = trim(parameter.substr(2));
    const auto result = std::from_chars(number.data(), number.data() + number.size(), q);
    // The number must be consumed whole and lie within 0 to 1, so "0.8x", "1.5" and "-0.1" all
    // give -1.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || q < 0 || q > 1) {
      return -1;
    }
  }
  return q;
}

}  // namespace

std::vector<std::string> parseAcceptLanguage(std::string_view header) {
  struct Range {
    std::string tag;
    double q;
  };
  std::vector<Range> ranges;
  while (!header.empty()) {
    const auto comma = header.find(',');
    const std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? "" : header.substr(comma + 1);
    const auto semicolon = item.find(';');
    const std::string_view tag = trim(item.substr(0, semicolon));
    // A malformed weight comes back as -1, so the `q <= 0` test below drops it together with q=0.
    const double q = semicolon == std::string_view::npos ? 1 : quality(item.substr(semicolon + 1));
    if (tag.empty() || tag == "*" || q <= 0) continue;
    ranges.push_back({std::string(tag), q});
  }
  // The stable sort keeps header order among equal weights: "fr;q=0.5,en,de" gives en, de, fr.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const Range& a, const Range& b) { return a.q > b.q; });
  std::vector<std::string> tags;
  tags.reserve(ranges.size());
  for (auto& range : ranges) tags.push_back(std::move(range.tag));
  return tags;
}

std::string languageTagFromPosixLocale(std::string_view locale) {
  // The locale is cut at the first '.' or '@', so "de_AT@euro" becomes "de_AT" and then "de-AT". A
  // locale with neither is kept whole.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "";
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace troka::i18n
