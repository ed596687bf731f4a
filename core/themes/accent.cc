/*
 * Derives the accent colours of a club theme. The club colour is kept if it contrasts enough with
 * the theme background. Otherwise a bisection moves it towards black (light theme) or white (dark
 * theme) until it does. accentOverrideStyle turns the result into CSS custom properties, adding a
 * 15%-opacity variant and a text colour chosen by brightness.
 */
#include "core/themes/accent.h"

#include <cmath>
#include <cstdint>

#include "core/display/drawing.h"

namespace troka::themes {
namespace {

// Converts an sRGB channel to linear light, as in the WCAG relative luminance formula with its
// 0.03928 threshold.
double channelLuminance(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(Rgb c) {
  return 0.2126 * channelLuminance(c.r) + 0.7152 * channelLuminance(c.g) +
         0.0722 * channelLuminance(c.b);
}

Rgb mix(Rgb from, Rgb to, double k) {
  const auto channel = [k](int a, int b) {
    return static_cast<int>(std::lround(a + (b - a) * k));
  };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

}  // namespace

std::optional<Rgb> parseHexColor(std::string_view text) {
  const auto color = display::Color::fromHex(text);
  if (!color) return std::nullopt;
  return Rgb{color->r, color->g, color->b};
}

std::string toHex(Rgb color) {
  return display::Color{static_cast<std::uint8_t>(color.r), static_cast<std::uint8_t>(color.g),
                        static_cast<std::uint8_t>(color.b)}
      .hex();
}

// The result is the same whichever argument is brighter. It ranges from 1 for equal luminance to
// 21 for black against white.
double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readableAccent(Rgb club, bool lightTheme) {
  const Rgb background = lightTheme ? kLightBackground : kDarkBackground;
  if (contrastRatio(club, background) >= kMinAccentContrast) return club;
  const Rgb target = lightTheme ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  // Black on the light background and white on the dark one are both far above the threshold,
  // so the full mix is always readable and the search only narrows towards the club colour.
  double low = 0;
  double high = 1;
  // low always stays on the unreadable side and high on the readable side. After
  // kAccentSearchSteps halvings, high is the smallest tested mix that meets kMinAccentContrast,
  // within 1/2^steps of the exact amount.
  for (int step = 0; step < kAccentSearchSteps; ++step) {
    const double middle = (low + high) / 2;
    if (contrastRatio(mix(club, target, middle), background) >= kMinAccentContrast) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return mix(club, target, high);
}

// Perceived brightness uses the 0.299/0.587/0.114 weights on 0–255 channels. Pure yellow gives
// about 226, which is above 150, so it gets the dark ink.
std::string textOnAccent(Rgb accent) {
  const double brightness = 0.299 * accent.r + 0.587 * accent.g + 0.114 * accent.b;
  return brightness > 150 ? "#0d1520" : "#ffffff";
}

// An unparsable club colour gives an empty string. --primary repeats --accent and
// --primary-contrast repeats --on-accent.
std::string accentOverrideStyle(std::string_view clubColor, bool lightTheme) {
  const auto club = parseHexColor(clubColor);
  if (!club) return {};
  const Rgb accent = readableAccent(*club, lightTheme);
  const std::string hex = toHex(accent);
  const std::string soft = "rgba(" + std::to_string(accent.r) + ", " + std::to_string(accent.g) +
                           ", " + std::to_string(accent.b) + ", 0.15)";
  const std::string ink = textOnAccent(accent);
  return "--accent: " + hex + "; --accent-soft: " + soft + "; --primary: " + hex +
         "; --on-accent: " + ink + "; --primary-contrast: " + ink;
}

}  // namespace troka::themes
