#pragma once
// A chart as plain data: its kind, labelled series, category labels, axes, legend and title.
// Views and documents fill one in; chart_layout.h turns it into geometry, and the SVG and cairo
// renderers draw that geometry, so a page and its PDF show the same chart.
//
// Missing values are NaN: a line breaks there, a bar or a point is left out. Infinite values are
// treated as missing.

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/display/drawing.h"

namespace troka::display {

enum class ChartType {
  kLine,      // values over the category labels, or x/y points over a numeric x axis
  kBar,       // values over the category labels, one bar per series in each category
  kScatter,   // x/y points
  kRadar,     // values on one spoke per label (at least 3), the first spoke pointing up
  kDoughnut,  // the first series' values as slices named by the labels
};

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct DataPoint {
  double x = 0;
  double y = 0;
  std::string label;  // written beside a scatter point and in its tooltip; may be empty
};

struct Series {
  std::string name;
  std::vector<double> values;     // one per category label (line, bar, radar, doughnut)
  std::vector<DataPoint> points;  // scatter, or a line over a numeric x axis
  std::optional<Color> color;     // default: the palette colour of the series' position
  std::vector<Color> colors;      // one per value, overriding `color` (doughnut slices, a bar)
};

struct Axis {
  std::optional<double> min;  // forced ends; otherwise the data's range widened to nice ticks
  std::optional<double> max;
  int ticks = 5;  // wished number of intervals between ticks
  std::string title;
  // Text of a tick and of a value in a tooltip. Default: as many decimals as the tick step needs.
  std::function<std::string(double)> format;
};

struct Chart {
  ChartType type = ChartType::kLine;
  std::string title;
  std::vector<std::string> labels;  // categories, radar spokes or doughnut slices
  std::vector<Series> series;
  Axis x;  // numeric x axes only (scatter, a line of points)
  Axis y;  // the value axis; the radar's radial scale
  bool legend = true;
  std::string emptyText;  // written in the middle when there is nothing to draw
  double cutout = 0.55;   // the doughnut's hole, as a fraction of its radius
};

// `value` with `decimals` decimals after a point, ties to the even digit ("-0" is written "0");
// with `trimZeros`, the zeros ending the decimals, and a point left alone, are dropped.
std::string formatNumber(double value, int decimals, bool trimZeros = false);

// The default series colours, in order: the product's accent, opponent, blue, good, bad, violet…
const std::vector<Color>& chartPalette();

// The colour of series `series`: its own, else the palette's at its position.
Color seriesColor(const Chart& chart, size_t series);
// The colour of value `value` of series `series`: the value's own, else for a doughnut the
// palette's at the slice's position, else the series' colour.
Color valueColor(const Chart& chart, size_t series, size_t value);

}  // namespace troka::display
