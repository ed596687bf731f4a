#pragma once
// The geometry of a chart, computed once for every renderer: the plot area, the ticks of each axis
// and the marks — grid lines, bars, lines, points, slices, texts — that draw it, back to front.
// The SVG and cairo renderers only translate marks, so where a bar or a label goes is decided here
// and nowhere else. Units are CSS pixels from the chart's top-left corner; text widths are
// estimated from the number of characters, so the same chart lays out the same way everywhere.

#include <string>
#include <variant>
#include <vector>

#include "core/display/chart.h"
#include "core/display/drawing.h"

namespace troka::display {

// Round ticks covering a..b: when b ≤ a, b becomes a + 1; the step is 1, 2, 5 or 10 times a power
// of ten, chosen from (b − a) / max(2, n); the ticks run from floor(a / step) to ceil(b / step)
// steps, each rounded to 6 decimals. Empty when a or b is not finite.
std::vector<double> niceTicks(double a, double b, int n = 5);

struct RectShape {
  Rect rect;
  Paint paint;
  double cornerRadius = 0;
};

struct CircleShape {
  Point center;
  double radius = 0;
  Paint paint;
};

struct PathShape {
  Path path;
  Paint paint;
};

struct TextShape {
  Point at;
  std::string text;
  TextStyle style;  // sizes in pixels; the baseline is always alphabetic
};

struct Mark {
  std::variant<RectShape, CircleShape, PathShape, TextShape> shape;
  // Classes a page's style sheet themes the mark by: "troka-chart-bar troka-series-1"…
  std::string cssClass;
  // Shown when the pointer rests on the mark; empty for none.
  std::string tooltip;
};

struct ChartScene {
  double width = 0;
  double height = 0;
  bool empty = true;  // nothing to draw: the scene holds the frame, the title and the empty text
  Rect plot;          // inside the axes; the disc's square for radar and doughnut
  std::vector<double> xTicks;  // numeric x axes only
  std::vector<double> yTicks;  // the value axis, or the radar's rings
  std::vector<Mark> marks;
};

// Lays `chart` out in a width × height pixel frame (each at least 1).
ChartScene layoutChart(const Chart& chart, double width, double height);

}  // namespace troka::display
