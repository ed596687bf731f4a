#pragma once
// The value types every drawing in the display library is made of: colours, points, rectangles,
// paths, and the styles that fill, stroke and write them. Pure data with no renderer behind it,
// so the chart model, the SVG writer and the cairo canvas all read one description the same way.
// Angles are in radians, measured from the +x axis and turning clockwise on screen (y points down).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace troka::display {

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  double alpha = 1.0;  // 0 transparent … 1 opaque

  // Reads "#rgb" or "#rrggbb" (either case). nullopt for anything else.
  static std::optional<Color> fromHex(std::string_view text);
  // "#rrggbb" in lower case; the alpha is not part of it.
  std::string hex() const;
  Color withAlpha(double newAlpha) const { return {r, g, b, newAlpha}; }

  bool operator==(const Color&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  Point center() const { return {x + width / 2, y + height / 2}; }
};

struct Stroke {
  Color color;
  double width = 1;          // in user units
  std::vector<double> dash;  // on/off lengths in user units; empty: a solid line
};

// How a shape is painted: filled, outlined, both (fill under the outline) or neither.
struct Paint {
  std::optional<Color> fill;
  std::optional<Stroke> stroke;

  static Paint filled(Color color) { return {color, std::nullopt}; }
  static Paint stroked(Color color, double width) {
    return {std::nullopt, Stroke{color, width, {}}};
  }
};

enum class Align { kLeft, kCenter, kRight };

// Which line of the text the anchor's y names.
enum class Baseline { kAlphabetic, kTop, kMiddle, kBottom };

struct TextStyle {
  double size = 10;  // in the surface's font unit: points on a PDF page, pixels on a PNG or SVG
  bool bold = false;
  bool italic = false;
  Color color;
  Align align = Align::kLeft;
  Baseline baseline = Baseline::kAlphabetic;
  double angle = 0;  // degrees, clockwise, turning around the anchor
};

// An outline made of straight lines, cubic curves and circular arcs, in one or several sub-paths.
// Arcs follow the usual 2D-canvas rule: an arc starts with a straight line from the current point
// (or a move when there is none) to its first end; clockwise arcs whose end angle is smaller than
// the start are extended by whole turns until it is not, and the reverse for counterclockwise ones.
class Path {
 public:
  enum class Verb { kMoveTo, kLineTo, kCurveTo, kArc, kClose };
  struct Segment {
    Verb verb = Verb::kMoveTo;
    Point to;                  // kMoveTo, kLineTo, and the end of kCurveTo
    Point control1, control2;  // kCurveTo
    Point center;              // kArc
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool counterclockwise = false;
  };

  Path& moveTo(Point to);
  Path& lineTo(Point to);
  Path& curveTo(Point control1, Point control2, Point to);
  Path& arc(Point center, double radius, double startAngle, double endAngle,
            bool counterclockwise = false);
  Path& close();

  // A rectangle, its corners rounded by `cornerRadius` (at most half the shorter side).
  static Path rectangle(const Rect& rect, double cornerRadius = 0);
  static Path circle(Point center, double radius);

  // This path scaled by `scale` around the origin, then moved by `offset`.
  Path transformed(double scale, Point offset) const;

  const std::vector<Segment>& segments() const { return segments_; }
  bool empty() const { return segments_.empty(); }

 private:
  std::vector<Segment> segments_;
};

// The end angle of an arc once the turning rule above is applied: never less than `start` for a
// clockwise arc, never more for a counterclockwise one.
double normalizedArcEnd(double start, double end, bool counterclockwise);

}  // namespace troka::display
