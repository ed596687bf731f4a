#pragma once
// The club accent on a theme: the club's colour made readable against the page background.
// Pure: no page, no store.
//
// A colour is readable when its contrast ratio (the accessibility formula on relative luminance)
// with the background is at least 3.2. A colour below that is mixed towards black on light themes
// and towards white on dark ones, by the smallest amount a 14-step halving search finds.

#include <optional>
#include <string>
#include <string_view>

namespace troka::themes {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr double kMinAccentContrast = 3.2;
inline constexpr int kAccentSearchSteps = 14;
inline constexpr Rgb kLightBackground{245, 246, 248};
inline constexpr Rgb kDarkBackground{13, 21, 32};

// "#rgb" or "#rrggbb" (either case) as a colour; nullopt for anything else.
std::optional<Rgb> parseHexColor(std::string_view text);
// "#rrggbb" in lower case.
std::string toHex(Rgb color);

// The contrast ratio of two colours, from 1 (same luminance) to 21 (black on white).
double contrastRatio(Rgb a, Rgb b);

// The club colour as it shows on a light or dark theme: unchanged when readable, else the first
// readable mix towards black (light) or white (dark).
Rgb readableAccent(Rgb club, bool lightTheme);

// The text colour on an accent: dark ink on bright colours (perceived brightness
// 0.299 R + 0.587 G + 0.114 B above 150), white otherwise.
std::string textOnAccent(Rgb accent);

// The custom properties that put the club colour in place of the theme's accent, as an inline
// style ("--accent: …; …"); empty when `clubColor` is not a 3- or 6-digit hex colour, so the
// theme's own accent applies.
std::string accentOverrideStyle(std::string_view clubColor, bool lightTheme);

}  // namespace troka::themes
