/*
 * Turns stored strings into the theme and court that show, using linear lookups in the header's
 * fixed lists. Nothing here reads or writes the store: callers pass stored values in as optionals
 * and keep the returned strings.
 */
#include "core/themes/theme_model.h"

#include <algorithm>

namespace troka::themes {
namespace {

// A plain linear search is enough, since the lists hold at most 17 entries.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool isKnownTheme(std::string_view id) {
  return id == kDefaultTheme || contains(kThemeClasses, id);
}

bool isLightTheme(std::string_view id) { return id == "theme-light" || id == "theme-ice"; }

std::string startTheme(const std::optional<std::string>& appTheme,
                       const std::optional<std::string>& customTheme,
                       const std::optional<std::string>& toggle) {
  // A present app_theme shadows customTheme even when it is "default" or unknown. For example,
  // appTheme "default" with customTheme "theme-rose" ignores the rose and gives "theme-light" if
  // the toggle says light, else "default".
  const std::optional<std::string>& stored = appTheme ? appTheme : customTheme;
  if (stored && *stored != kDefaultTheme && isKnownTheme(*stored)) return *stored;
  if (toggle && *toggle == "light") return "theme-light";
  return std::string(kDefaultTheme);
}

std::string toggledTheme(std::string_view current) {
  return isLightTheme(current) ? std::string(kDefaultTheme) : "theme-light";
}

std::string teamThemeSelection(std::string_view current) {
  return contains(kTeamThemes, current) ? std::string(current) : std::string(kDefaultTheme);
}

std::string normalizeCourt(std::string_view name) {
  return contains(kCourts, name) ? std::string(name) : "dark";
}

std::string courtForTheme(const std::optional<std::string>& storedChoice, bool lightTheme) {
  if (storedChoice && contains(kCourts, *storedChoice)) return *storedChoice;
  return lightTheme ? "light" : "dark";
}

}  // namespace troka::themes
