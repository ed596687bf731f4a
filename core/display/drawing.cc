/*
 * Implements the drawing value types: hex colour parsing and printing, a Path that records each
 * builder call as one Segment without computing any geometry, ready-made rectangle and circle
 * paths, a scale-and-offset copy, and the turning rule the header states for arcs. Builder calls
 * return the path itself so they chain.
 */
#include "core/display/drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace troka::display {
namespace {

// Returns −1 for any non-hex character, which fromHex turns into nullopt.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6) return std::nullopt;
  int digits[6];
  for (size_t i = 0; i < text.size(); ++i) {
    digits[i] = hexDigit(text[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  // Each short digit is doubled: 0xa × 17 = 0xaa = 170.
  if (text.size() == 3) {  // "#abc" is "#aabbcc"
    return Color{static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
                 static_cast<uint8_t>(digits[2] * 17)};
  }
  return Color{static_cast<uint8_t>(digits[0] * 16 + digits[1]),
               static_cast<uint8_t>(digits[2] * 16 + digits[3]),
               static_cast<uint8_t>(digits[4] * 16 + digits[5])};
}

std::string Color::hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  // Each channel prints as its high then low nibble: 170 gives "aa", 5 gives "05", so the result
  // is always seven characters.
  for (uint8_t channel : {r, g, b}) {
    out += kDigits[channel >> 4];
    out += kDigits[channel & 15];
  }
  return out;
}

// A segment records only its verb and arguments; fields its verb does not use keep their defaults.
Path& Path::moveTo(Point to) {
  Segment segment;
  segment.verb = Verb::kMoveTo;
  segment.to = to;
  segments_.push_back(segment);
  return *this;
}

Path& Path::lineTo(Point to) {
  Segment segment;
  segment.verb = Verb::kLineTo;
  segment.to = to;
  segments_.push_back(segment);
  return *this;
}

Path& Path::curveTo(Point control1, Point control2, Point to) {
  Segment segment;
  segment.verb = Verb::kCurveTo;
  segment.to = to;
  segment.control1 = control1;
  segment.control2 = control2;
  segments_.push_back(segment);
  return *this;
}

Path& Path::arc(Point center, double radius, double startAngle, double endAngle,
                bool counterclockwise) {
  Segment segment;
  segment.verb = Verb::kArc;
  segment.center = center;
  segment.radius = radius;
  segment.startAngle = startAngle;
  segment.endAngle = endAngle;
  segment.counterclockwise = counterclockwise;
  segments_.push_back(segment);
  return *this;
}

Path& Path::close() {
  Segment segment;
  segment.verb = Verb::kClose;
  segments_.push_back(segment);
  return *this;
}

Path Path::rectangle(const Rect& rect, double cornerRadius) {
  constexpr double kQuarter = std::numbers::pi / 2;
  // The corner radius is limited to half the shorter side: for a 100 × 40 rectangle a request of
  // 30 becomes 20, and the rounded ends meet.
  const double radius = std::clamp(cornerRadius, 0.0, std::min(rect.width, rect.height) / 2);
  Path path;
  // A zero or negative request is 0 after clamping and gives four straight sides.
  if (radius <= 0) {
    return path.moveTo({rect.x, rect.y})
        .lineTo({rect.right(), rect.y})
        .lineTo({rect.right(), rect.bottom()})
        .lineTo({rect.x, rect.bottom()})
        .close();
  }
  // Each corner's arc draws the straight side leading to it.
  return path.arc({rect.right() - radius, rect.y + radius}, radius, -kQuarter, 0)
      .arc({rect.right() - radius, rect.bottom() - radius}, radius, 0, kQuarter)
      .arc({rect.x + radius, rect.bottom() - radius}, radius, kQuarter, 2 * kQuarter)
      .arc({rect.x + radius, rect.y + radius}, radius, 2 * kQuarter, 3 * kQuarter)
      .close();
}

// Moving to the angle-0 point of the circle makes the arc's leading straight line zero long, so no
// spoke is drawn.
Path Path::circle(Point center, double radius) {
  return Path()
      .moveTo({center.x + radius, center.y})
      .arc(center, radius, 0, 2 * std::numbers::pi)
      .close();
}

// Every point field is mapped, including those the segment's verb ignores, and the radius scales
// with them; angles are kept, since a uniform scale does not change them.
Path Path::transformed(double scale, Point offset) const {
  const auto map = [&](Point p) { return Point{offset.x + p.x * scale, offset.y + p.y * scale}; };
  Path out;
  out.segments_ = segments_;
  for (Segment& s : out.segments_) {
    s.to = map(s.to);
    s.control1 = map(s.control1);
    s.control2 = map(s.control2);
    s.center = map(s.center);
    s.radius *= scale;
  }
  return out;
}

// Example: a clockwise arc from 0 to −π/2 gets ceil((π/2)/2π) = 1 turn added, ending at 3π/2, a
// three-quarter sweep. An end already on the right side is returned unchanged.
double normalizedArcEnd(double start, double end, bool counterclockwise) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // A non-finite angle yields the start itself, an arc with no sweep.
  if (!std::isfinite(start) || !std::isfinite(end)) return start;
  if (!counterclockwise && end < start) end += kTurn * std::ceil((start - end) / kTurn);
  if (counterclockwise && end > start) end -= kTurn * std::ceil((end - start) / kTurn);
  return end;
}

}  // namespace troka::display
