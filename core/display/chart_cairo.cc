/*
 * Draws a chart on a canvas by laying it out in CSS pixels at the area's size and replaying each
 * mark of the resulting scene through a painter. The painter multiplies every coordinate, size,
 * radius, stroke width, dash length and text size by the canvas's pixel size and shifts them by
 * the area's corner. All of this happens inside a clip to the area, pushed before the marks and
 * popped after them.
 */
#include "core/display/chart_cairo.h"

#include "core/display/chart_layout.h"

namespace troka::display {
namespace {

// Replays the scene's marks, mapping pixels to the canvas's units.
class CanvasPainter {
 public:
  CanvasPainter(Canvas& canvas, Point origin, double scale)
      : canvas_(canvas), origin_(origin), scale_(scale) {}

  void operator()(const RectShape& shape) {
    const Rect& r = shape.rect;
    canvas_.rect(
        {origin_.x + r.x * scale_, origin_.y + r.y * scale_, r.width * scale_, r.height * scale_},
        scaled(shape.paint), shape.cornerRadius * scale_);
  }

  void operator()(const CircleShape& shape) {
    canvas_.circle(map(shape.center), shape.radius * scale_, scaled(shape.paint));
  }

  void operator()(const PathShape& shape) {
    canvas_.path(shape.path.transformed(scale_, origin_), scaled(shape.paint));
  }

  void operator()(const TextShape& shape) {
    TextStyle style = shape.style;
    // The canvas takes text sizes in font units, so the pixel size converted to user units is
    // divided by the font unit: 11 px on a PDF page is 11 × (25.4/96) / (25.4/72) = 8.25 points.
    style.size = shape.style.size * scale_ / canvas_.fontUnit();
    canvas_.text(map(shape.at), shape.text, style);
  }

 private:
  Point map(Point p) const { return {origin_.x + p.x * scale_, origin_.y + p.y * scale_}; }

  Paint scaled(Paint paint) const {
    if (paint.stroke) {
      paint.stroke->width *= scale_;
      for (double& length : paint.stroke->dash) length *= scale_;
    }
    return paint;
  }

  Canvas& canvas_;
  Point origin_;
  double scale_;
};

}  // namespace

void drawChart(Canvas& canvas, const Chart& chart, const Rect& area) {
  const double scale = canvas.pixel();
  const ChartScene scene = layoutChart(chart, area.width / scale, area.height / scale);
  canvas.pushClip(Path::rectangle(area));
  CanvasPainter painter(canvas, {area.x, area.y}, scale);
  for (const Mark& mark : scene.marks) std::visit(painter, mark.shape);
  canvas.popClip();
}

}  // namespace troka::display
