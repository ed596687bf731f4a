/*
 * Writes a Chart as a standalone SVG string. layoutChart computes the scene, then std::visit sends
 * each mark, in scene order, to the SvgWriter overload for its shape, so later marks paint over
 * earlier ones. Every coordinate passes through number(). A paint becomes presentation attributes,
 * and a mark's tooltip becomes a title child inside its element. The root carries a class per
 * chart type, a viewBox of the scene size, and the chart title as both aria-label and a first
 * title child.
 */
#include "core/display/chart_svg.h"

#include <cmath>
#include <numbers>

#include "base/html.h"
#include "core/display/chart_layout.h"

namespace troka::display {
namespace {

// Two decimals are well below a pixel; trailing zeros are dropped to keep the markup small.
std::string number(double value) { return formatNumber(value, 2, /*trimZeros=*/true); }

// Writes the pair as two numbers separated by a space, the coordinate form used in SVG path data.
std::string pointText(Point p) { return number(p.x) + " " + number(p.y); }

// In y-down screen space, positive angles turn clockwise and −π/2 points straight up.
Point onCircle(Point center, double radius, double angle) {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// SVG path data for `path`. Arcs become elliptical-arc commands of at most a quarter turn each,
// which also covers full circles (one SVG arc cannot start and end at the same point).
std::string pathData(const Path& path) {
  std::string d;
  // SVG path data must begin with a moveto, so a leading line, curve or arc is written with M
  // until a current point exists.
  bool hasCurrentPoint = false;
  for (const Path::Segment& s : path.segments()) {
    switch (s.verb) {
      case Path::Verb::kMoveTo:
        d += "M" + pointText(s.to);
        hasCurrentPoint = true;
        break;
      case Path::Verb::kLineTo:
        d += (hasCurrentPoint ? "L" : "M") + pointText(s.to);
        hasCurrentPoint = true;
        break;
      case Path::Verb::kCurveTo:
        // With no current point, the curve starts from its first control point.
        if (!hasCurrentPoint) d += "M" + pointText(s.control1);
        d += "C" + pointText(s.control1) + " " + pointText(s.control2) + " " + pointText(s.to);
        hasCurrentPoint = true;
        break;
      case Path::Verb::kArc: {
        // An arc whose radius is zero, negative, NaN or infinite is dropped whole and leaves the
        // current point unchanged.
        if (!(s.radius > 0) || !std::isfinite(s.radius)) break;
        const double end = normalizedArcEnd(s.startAngle, s.endAngle, s.counterclockwise);
        // A straight line joins the current point to the arc's start, or the path starts there.
        d += (hasCurrentPoint ? "L" : "M") + pointText(onCircle(s.center, s.radius, s.startAngle));
        hasCurrentPoint = true;
        const double sweep = end - s.startAngle;
        // pieces = ceil(|sweep| / (π/2)), at least 1. The 1e-9 stops an exact quarter or half turn
        // from gaining an extra piece through rounding. For example, a sweep of 1.5π gives 3
        // pieces and a full turn gives 4.
        const int pieces = std::max(
            1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
        for (int i = 1; i <= pieces; ++i) {
          const Point to = onCircle(s.center, s.radius, s.startAngle + sweep * i / pieces);
          // No piece exceeds a quarter turn, so the large-arc flag stays 0. A sweep flag of 1
          // draws clockwise in y-down SVG space, and 0 draws counterclockwise.
          d += "A" + number(s.radius) + " " + number(s.radius) + " 0 0 " +
               (s.counterclockwise ? "0 " : "1 ") + pointText(to);
        }
        break;
      }
      case Path::Verb::kClose:
        d += "Z";
        break;
    }
  }
  return d;
}

std::string dashText(const std::vector<double>& dash) {
  std::string text;
  // Lengths are joined by spaces as stroke-dasharray expects. An empty dash list gives an empty
  // string, which the writers pass as no value.
  for (double length : dash) text += (text.empty() ? "" : " ") + number(length);
  return text;
}

// Presentation attributes of `paint`. Held as strings so the Attr views stay valid.
struct PaintAttributes {
  // Defaults to none so a shape with no fill is not painted with SVG's default black.
  std::string fill = "none";
  std::string fillOpacity;
  std::string stroke;
  std::string strokeWidth;
  std::string strokeOpacity;
  std::string dash;

  explicit PaintAttributes(const Paint& paint) {
    if (paint.fill) {
      fill = paint.fill->hex();
      // Opacity is written only below full alpha, which keeps opaque marks shorter.
      if (paint.fill->alpha < 1) fillOpacity = number(paint.fill->alpha);
    }
    if (paint.stroke) {
      stroke = paint.stroke->color.hex();
      strokeWidth = number(paint.stroke->width);
      if (paint.stroke->color.alpha < 1) strokeOpacity = number(paint.stroke->color.alpha);
      dash = dashText(paint.stroke->dash);
    }
  }
};

// Maps an empty string to nullopt, so an empty value is passed as no value at all. The returned
// view refers to value, which must outlive its use.
std::optional<std::string_view> optional(const std::string& value) {
  if (value.empty()) return std::nullopt;
  return value;
}

const char* anchor(Align align) {
  switch (align) {
    case Align::kLeft:
      return "start";
    case Align::kCenter:
      return "middle";
    case Align::kRight:
      return "end";
  }
  // Fallback for a value outside the enum.
  return "start";
}

const char* typeName(ChartType type) {
  switch (type) {
    case ChartType::kLine:
      return "troka-chart troka-chart-line-chart";
    case ChartType::kBar:
      return "troka-chart troka-chart-bar-chart";
    case ChartType::kScatter:
      return "troka-chart troka-chart-scatter-chart";
    case ChartType::kRadar:
      return "troka-chart troka-chart-radar-chart";
    case ChartType::kDoughnut:
      return "troka-chart troka-chart-doughnut-chart";
  }
  return "troka-chart";
}

// Has one call overload per shape kind, each given the mark for its class and tooltip. Every
// element is opened with its attributes and then ended through close().
class SvgWriter {
 public:
  explicit SvgWriter(Html& html) : html_(html) {}

  void operator()(const RectShape& shape, const Mark& mark) {
    const PaintAttributes paint(shape.paint);
    // rx is set only for a positive corner radius; otherwise the corners stay square.
    const std::string radius = shape.cornerRadius > 0 ? number(shape.cornerRadius) : "";
    html_.open("rect", {{"class", mark.cssClass},
                        {"x", number(shape.rect.x)},
                        {"y", number(shape.rect.y)},
                        {"width", number(shape.rect.width)},
                        {"height", number(shape.rect.height)},
                        {"rx", optional(radius)},
                        {"fill", paint.fill},
                        {"fill-opacity", optional(paint.fillOpacity)},
                        {"stroke", optional(paint.stroke)},
                        {"stroke-width", optional(paint.strokeWidth)},
                        {"stroke-opacity", optional(paint.strokeOpacity)},
                        {"stroke-dasharray", optional(paint.dash)}});
    close("rect", mark);
  }

  void operator()(const CircleShape& shape, const Mark& mark) {
    const PaintAttributes paint(shape.paint);
    html_.open("circle", {{"class", mark.cssClass},
                          {"cx", number(shape.center.x)},
                          {"cy", number(shape.center.y)},
                          {"r", number(shape.radius)},
                          {"fill", paint.fill},
                          {"fill-opacity", optional(paint.fillOpacity)},
                          {"stroke", optional(paint.stroke)},
                          {"stroke-width", optional(paint.strokeWidth)},
                          {"stroke-opacity", optional(paint.strokeOpacity)},
                          {"stroke-dasharray", optional(paint.dash)}});
    close("circle", mark);
  }

  void operator()(const PathShape& shape, const Mark& mark) {
    const PaintAttributes paint(shape.paint);
    html_.open("path", {{"class", mark.cssClass},
                        {"d", pathData(shape.path)},
                        {"fill", paint.fill},
                        {"fill-opacity", optional(paint.fillOpacity)},
                        {"stroke", optional(paint.stroke)},
                        {"stroke-width", optional(paint.strokeWidth)},
                        {"stroke-opacity", optional(paint.strokeOpacity)},
                        {"stroke-dasharray", optional(paint.dash)},
                        {"stroke-linejoin", optional(paint.stroke.empty() ? "" : "round")}});
    close("path", mark);
  }

  void operator()(const TextShape& shape, const Mark& mark) {
    // SVG reads the rotate angle in degrees and turns the text about its own anchor point.
    const std::string rotation = shape.style.angle != 0 ? "rotate(" + number(shape.style.angle) +
                                                              " " + pointText(shape.at) + ")"
                                                        : "";
    const std::string fillOpacity =
        shape.style.color.alpha < 1 ? number(shape.style.color.alpha) : "";
    html_.open("text",
               {{"class", mark.cssClass},
                {"x", number(shape.at.x)},
                {"y", number(shape.at.y)},
                {"font-size", number(shape.style.size)},
                {"font-weight", shape.style.bold ? "bold" : std::optional<std::string_view>()},
                {"font-style", shape.style.italic ? "italic" : std::optional<std::string_view>()},
                {"text-anchor", anchor(shape.style.align)},
                {"fill", shape.style.color.hex()},
                {"fill-opacity", optional(fillOpacity)},
                {"transform", optional(rotation)}});
    html_.text(shape.text);
    close("text", mark);
  }

 private:
  void close(std::string_view tag, const Mark& mark) {
    // A title child is what browsers show as the pointer tooltip of an SVG element; a mark with an
    // empty tooltip gets none.
    if (!mark.tooltip.empty()) html_.element("title", {}, mark.tooltip);
    html_.close(tag);
  }

  // The writer only borrows the Html, which must outlive it.
  Html& html_;
};

}  // namespace

std::string chartSvg(const Chart& chart, double width, double height) {
  const ChartScene scene = layoutChart(chart, width, height);
  Html html;
  // The xmlns lets the string stand alone as an SVG document, and role img with aria-label gives
  // the whole chart one accessible name.
  html.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"class", typeName(chart.type)},
                    {"viewBox", "0 0 " + number(scene.width) + " " + number(scene.height)},
                    {"role", "img"},
                    {"aria-label", optional(chart.title)},
                    {"font-family", "DejaVu Sans, Verdana, sans-serif"}});
  // The title child names the whole image and shows as its tooltip.
  if (!chart.title.empty()) html.element("title", {}, chart.title);
  SvgWriter writer(html);
  for (const Mark& mark : scene.marks) {
    // The generic lambda lets std::visit pick the SvgWriter overload for the shape's alternative,
    // passing the mark along for its class and tooltip.
    std::visit([&](const auto& shape) { writer(shape, mark); }, mark.shape);
  }
  html.close("svg");
  return html.take();
}

}  // namespace troka::display
