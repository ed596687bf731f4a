#pragma once
// A chart as one self-contained SVG element for a page: a viewBox of the laid-out size (the
// element scales to its container), colours as presentation attributes a style sheet can override
// through the marks' classes ("troka-chart-bar troka-series-0", "troka-chart-grid"…), and a
// <title> tooltip on every bar, point and slice. Every text is escaped.

#include <string>

#include "core/display/chart.h"

namespace troka::display {

// Lays `chart` out in width × height pixels and writes it as <svg>…</svg>.
std::string chartSvg(const Chart& chart, double width = 600, double height = 300);

}  // namespace troka::display
