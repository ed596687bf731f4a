/*
 * Turns numbers into chart text and picks chart colours. A value's own colour wins. Otherwise a
 * doughnut takes the palette colour by slice index, and any other chart takes the series' own
 * colour or the palette colour by series position, wrapping round the palette.
 */
#include "core/display/chart.h"

#include <cstdio>

namespace troka::display {

std::string formatNumber(double value, int decimals, bool trimZeros) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Trimming runs only when a point is present, so an integer such as "100" keeps its zeros.
  // "2.50" becomes "2.5", and "3.00" becomes "3" once the bare point is dropped.
  if (trimZeros && text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  // A text made only of sign, zeros and point that starts with '-' is a negative zero: -0.001 at
  // two decimals gives "-0.00", written "0.00".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return text;
}

const std::vector<Color>& chartPalette() {
  static const std::vector<Color> kPalette = {
      {0, 158, 126},   // accent
      {216, 110, 32},  // opponent
      {52, 120, 214},  // blue
      {22, 145, 90},   // good
      {200, 55, 55},   // bad
      {134, 90, 200},  // violet
      {224, 176, 40},  // yellow
      {90, 100, 115},  // slate
  };
  return kPalette;
}

Color seriesColor(const Chart& chart, size_t series) {
  if (series < chart.series.size() && chart.series[series].color) {
    return *chart.series[series].color;
  }
  return chartPalette()[series % chartPalette().size()];
}

Color valueColor(const Chart& chart, size_t series, size_t value) {
  if (series < chart.series.size() && value < chart.series[series].colors.size()) {
    return chart.series[series].colors[value];
  }
  if (chart.type == ChartType::kDoughnut) return chartPalette()[value % chartPalette().size()];
  return seriesColor(chart, series);
}

}  // namespace troka::display
