#pragma once
// A chart drawn on a canvas — a PDF page or a PNG picture — with the same layout as its SVG:
// the chart is laid out at the area's size in CSS pixels (the canvas says how large one is) and
// scaled into the area, so a page and its PDF show the same chart.

#include "core/display/canvas.h"
#include "core/display/chart.h"

namespace troka::display {

// Draws `chart` inside `area` (user units of `canvas`), clipped to it.
void drawChart(Canvas& canvas, const Chart& chart, const Rect& area);

}  // namespace troka::display
