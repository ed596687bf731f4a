#pragma once
// The colour themes and court appearances the user picks from, and the rules that turn what is
// stored into what shows. Pure: the caller reads and writes the store.
//
// A theme is "default" (the dark theme, no class) or one of the theme classes below; two of them
// are light. A court appearance is stored only when the user chooses one; without a stored choice
// the court follows the theme (light court on light themes, dark court otherwise).

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace troka::themes {

inline constexpr std::string_view kDefaultTheme = "default";
inline constexpr std::array<std::string_view, 17> kThemeClasses = {
    "theme-light",   "theme-ocean",    "theme-sunset", "theme-rose",   "theme-forest",
    "theme-midnight", "theme-lakers",  "theme-celtics", "theme-bulls", "theme-warriors",
    "theme-heat",    "theme-carbon",   "theme-ember",  "theme-void",   "theme-pitch",
    "theme-claret",  "theme-ice"};
// The basketball-team themes, offered in their own selector.
inline constexpr std::array<std::string_view, 5> kTeamThemes = {
    "theme-lakers", "theme-celtics", "theme-bulls", "theme-warriors", "theme-heat"};

inline constexpr std::array<std::string_view, 5> kCourts = {"dark", "parquet", "outdoor", "neon",
                                                            "light"};

// Whether `id` is "default" or one of the theme classes.
bool isKnownTheme(std::string_view id);
bool isLightTheme(std::string_view id);

// The theme at start: the stored "app_theme" (else the older "custom_theme") when it names a theme
// other than "default"; else "theme-light" when the older toggle "theme" says "light"; else
// "default".
std::string startTheme(const std::optional<std::string>& appTheme,
                       const std::optional<std::string>& customTheme,
                       const std::optional<std::string>& toggle);

// The toggle goes from a light theme to "default", from any other to "theme-light".
std::string toggledTheme(std::string_view current);

// What the basketball-team selector shows: the theme when it is a team theme, else "default".
std::string teamThemeSelection(std::string_view current);

// `name` when it is a court appearance, else "dark".
std::string normalizeCourt(std::string_view name);
// The court to show: a valid stored choice wins; otherwise "light" on light themes, "dark" else.
std::string courtForTheme(const std::optional<std::string>& storedChoice, bool lightTheme);

}  // namespace troka::themes
