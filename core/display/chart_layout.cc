/*
 * Turns a chart description into a scene of positioned shapes in CSS pixels, each tagged with a
 * CSS class and, for data marks, a tooltip. A builder adds a frame and the title, then either the
 * empty text or the legend (taken from the bottom of the box) followed by the plot for the chart's
 * kind. Cartesian charts derive scales from the data through niceTicks and draw axes, grid, then
 * bars or lines and dots. Radar and doughnut charts work in polar coordinates around the box's
 * centre. Text widths are estimated from character counts, so the layout needs no font.
 */
#include "core/display/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace troka::display {
namespace {

// Every size below is in the scene's CSS pixels, text sizes included; each renderer converts them
// to its own units.
constexpr double kPad = 8;
constexpr double kTitleSize = 14;
constexpr double kTextSize = 11;
constexpr double kSmallSize = 10;
constexpr double kLegendRow = 18;
constexpr double kSwatch = 10;
constexpr double kPointRadius = 3;
constexpr double kLineWidth = 2;
constexpr double kTurn = 2 * std::numbers::pi;

constexpr Color kInk{22, 28, 38};
constexpr Color kText{40, 48, 60};
constexpr Color kMuted{122, 132, 148};
constexpr Color kGrid{224, 229, 235};
constexpr Color kRule{200, 208, 217};
constexpr Color kWhite{255, 255, 255};

// Infinite values fail this test as well as NaN, which is how both end up treated as missing.
bool isValue(double v) { return std::isfinite(v); }

// DejaVu Sans averages a little under 0.6 em per character (bold a little more). An estimate keeps
// the layout free of font machinery and identical for SVG and cairo.
double estimateWidth(std::string_view text, double size, bool bold = false) {
  size_t characters = 0;
  // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so "Étoile" counts 6, not
  // 7. At 11 px that gives 6 × 11 × 0.58 ≈ 38.3 px.
  for (unsigned char c : text) characters += (c & 0xc0) != 0x80;  // UTF-8 lead bytes
  return static_cast<double>(characters) * size * (bold ? 0.64 : 0.58);
}

// A value as a tooltip shows it: up to two decimals, without trailing zeros.
std::string formatValue(double value) { return formatNumber(value, 2, /*trimZeros=*/true); }

// The decimals a tick step needs: 0.5 gives ceil(0.301) = 1, 0.05 gives 2, and 10 gives -1,
// clamped to 0. The 1e-9 keeps an exact power such as 0.1, whose computed -log10 may land a hair
// above 1, from asking for a second decimal. A zero, negative or NaN step gives 0.
int decimalsForStep(double step) {
  if (!(step > 0)) return 0;
  return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

// Empty parts are skipped before the separator is added, so no separator dangles at either end or
// doubles up.
std::string joinNonEmpty(std::initializer_list<std::string_view> parts,
                         std::string_view separator) {
  std::string out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Produces "Étoile — Q2 : 22". With one name empty, the separator between names goes too; with
// both empty, only the value is left.
std::string tooltipText(std::string_view series, std::string_view label, std::string_view value) {
  const std::string name = joinNonEmpty({series, label}, " — ");
  return name.empty() ? std::string(value) : name + " : " + std::string(value);
}

// An index beyond the labels gives an empty label, so a series longer than the labels still gets
// tooltips, just without a category name.
std::string labelAt(const Chart& chart, size_t index) {
  return index < chart.labels.size() ? chart.labels[index] : std::string();
}

// Adds a class numbered by the series' position, so each series can be styled apart.
std::string seriesClass(std::string_view base, size_t series) {
  return std::string(base) + " troka-series-" + std::to_string(series);
}

TextStyle textStyle(double size, Color color, Align align = Align::kLeft, bool bold = false) {
  TextStyle style;
  style.size = size;
  style.color = color;
  style.align = align;
  style.bold = bold;
  return style;
}

// A numeric axis: its ends, its ticks and how its values read.
struct Scale {
  double low = 0;
  double high = 1;
  std::vector<double> ticks;
  std::function<std::string(double)> format;  // tick labels
  bool customFormat = false;                  // the axis brought its own format

  // Clamping keeps values outside forced ends on the plot's edge: with low 0 and high 20, a value
  // of 25 gives 1, not 1.25.
  double fraction(double v) const { return (std::clamp(v, low, high) - low) / (high - low); }
  // A value in a tooltip: the axis's own format, else the value itself rather than tick precision.
  std::string valueText(double v) const { return customFormat ? format(v) : formatValue(v); }
};

// For values 14, 22 and 9 with zero included and 5 wished intervals, niceTicks gives a step of 5
// and ticks 0 to 25. The unforced ends snap to 0 and 25, and labels get no decimals. Zero is
// included for bars and radar so they grow from it.
Scale makeScale(const std::vector<double>& values, const Axis& axis, bool includeZero) {
  Scale scale;
  double low = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  double high = values.empty() ? 1 : *std::max_element(values.begin(), values.end());
  if (includeZero) {
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
  }
  // An axis end counts as forced only when set and finite; an infinite or NaN end leaves the
  // data's end in place.
  const bool forcedLow = axis.min && isValue(*axis.min);
  const bool forcedHigh = axis.max && isValue(*axis.max);
  if (forcedLow) low = *axis.min;
  if (forcedHigh) high = *axis.max;
  scale.ticks = niceTicks(low, high, axis.ticks);
  if (!scale.ticks.empty()) {
    if (!forcedLow) low = scale.ticks.front();
    if (!forcedHigh) high = scale.ticks.back();
  }
  // Both ends forced equal, or reversed, would make fraction() divide by zero or run backwards, so
  // the range becomes one unit long.
  if (!(high > low)) high = low + 1;
  const double tolerance = (high - low) * 1e-9;
  // Ticks outside forced ends are dropped; the tolerance keeps a tick that niceTicks rounded onto
  // an end from being lost.
  std::erase_if(scale.ticks, [&](double t) { return t < low - tolerance || t > high + tolerance; });
  scale.low = low;
  scale.high = high;
  if (axis.format) {
    scale.format = axis.format;
    scale.customFormat = true;
  } else {
    // The tick step sets the decimals; with fewer than two ticks left, the whole range stands in
    // for the step.
    const int decimals =
        decimalsForStep(scale.ticks.size() >= 2 ? scale.ticks[1] - scale.ticks[0] : high - low);
    scale.format = [decimals](double v) { return formatNumber(v, decimals); };
  }
  return scale;
}

// Collects marks in drawing order into scene_. build() moves scene_ out, and layoutChart calls it
// once on a temporary builder.
class SceneBuilder {
 public:
  SceneBuilder(const Chart& chart, double width, double height) : chart_(chart) {
    scene_.width = width;
    scene_.height = height;
  }

  ChartScene build() {
    // The first mark spans the whole scene whether or not the chart has data.
    add(RectShape{{0, 0, scene_.width, scene_.height}, Paint{}}, "troka-chart-frame");
    Rect box{kPad, kPad, scene_.width - 2 * kPad, scene_.height - 2 * kPad};
    if (!chart_.title.empty()) {
      text({scene_.width / 2, box.y + kTitleSize}, chart_.title,
           textStyle(kTitleSize, kInk, Align::kCenter, /*bold=*/true), "troka-chart-title");
      box.y += kTitleSize + 8;
      box.height -= kTitleSize + 8;
    }
    scene_.empty = !hasData();
    if (scene_.empty) {
      if (!chart_.emptyText.empty()) {
        // Putting the baseline 0.35 of the text size below a point roughly centres the glyphs on
        // it vertically; the same offset recurs for ticks and legend labels.
        text({box.center().x, box.center().y + kTextSize * 0.35}, chart_.emptyText,
             textStyle(kTextSize, kMuted, Align::kCenter), "troka-chart-empty");
      }
      return std::move(scene_);
    }
    // The legend is laid out before the plot because it takes its rows from the bottom of the box
    // and shrinks it.
    if (chart_.legend) legend(box);
    // Applied after the legend, so a legend taller than the box cannot leave a negative plot size.
    box.width = std::max(box.width, 1.0);
    box.height = std::max(box.height, 1.0);
    switch (chart_.type) {
      case ChartType::kLine:
      case ChartType::kBar:
      case ChartType::kScatter:
        cartesian(box);
        break;
      case ChartType::kRadar:
        radar(box);
        break;
      case ChartType::kDoughnut:
        doughnut(box);
        break;
    }
    return std::move(scene_);
  }

 private:
  void add(auto shape, std::string cssClass, std::string tooltip = {}) {
    scene_.marks.push_back({std::move(shape), std::move(cssClass), std::move(tooltip)});
  }

  void text(Point at, std::string value, TextStyle style, std::string cssClass) {
    add(TextShape{at, std::move(value), style}, std::move(cssClass));
  }

  void line(Point from, Point to, Color color, double width, std::string cssClass) {
    add(PathShape{Path().moveTo(from).lineTo(to), Paint::stroked(color, width)},
        std::move(cssClass));
  }

  // A line chart becomes numeric as soon as any one series has points. From then on the frame and
  // the drawing use only points, and the values of every series are ignored.
  bool numericX() const {
    if (chart_.type == ChartType::kScatter) return true;
    return chart_.type == ChartType::kLine &&
           std::any_of(chart_.series.begin(), chart_.series.end(),
                       [](const Series& s) { return !s.points.empty(); });
  }

  // A doughnut needs a positive finite value in its first series, and a radar needs at least three
  // labels. Charts with a numeric x need a point whose x and y are both finite.
  bool hasData() const {
    const auto anyValue = [](const Series& s) {
      return std::any_of(s.values.begin(), s.values.end(), isValue);
    };
    const auto anyPoint = [](const Series& s) {
      return std::any_of(s.points.begin(), s.points.end(),
                         [](const DataPoint& p) { return isValue(p.x) && isValue(p.y); });
    };
    switch (chart_.type) {
      case ChartType::kLine:
      case ChartType::kBar:
      case ChartType::kScatter:
        if (numericX()) return std::any_of(chart_.series.begin(), chart_.series.end(), anyPoint);
        return std::any_of(chart_.series.begin(), chart_.series.end(), anyValue);
      case ChartType::kRadar:
        return chart_.labels.size() >= 3 &&
               std::any_of(chart_.series.begin(), chart_.series.end(), anyValue);
      case ChartType::kDoughnut:
        return !chart_.series.empty() &&
               std::any_of(chart_.series[0].values.begin(), chart_.series[0].values.end(),
                           [](double v) { return isValue(v) && v > 0; });
    }
    // Reached only by a ChartType value outside the listed ones.
    return false;
  }

  // ---- Legend: colour chips and names in centred rows at the bottom of `box` ----

  void legend(Rect& box) {
    struct Entry {
      std::string name;
      Color color;
      std::string cssClass;
    };
    std::vector<Entry> entries;
    // A doughnut's legend names its labels in slice colours; other charts name their series.
    // Entries with an empty name are skipped, but the index i or s still sets the colour and
    // class, so they match the slices or series.
    if (chart_.type == ChartType::kDoughnut) {
      for (size_t i = 0; i < chart_.labels.size(); ++i) {
        if (chart_.labels[i].empty()) continue;
        entries.push_back({chart_.labels[i], valueColor(chart_, 0, i),
                           "troka-chart-legend-swatch troka-slice-" + std::to_string(i)});
      }
    } else {
      for (size_t s = 0; s < chart_.series.size(); ++s) {
        if (chart_.series[s].name.empty()) continue;
        entries.push_back({chart_.series[s].name, seriesColor(chart_, s),
                           seriesClass("troka-chart-legend-swatch", s)});
      }
    }
    if (entries.empty()) return;

    constexpr double kGap = 14;
    // A swatch, a 4 px gap, then the estimated width of the name.
    const auto entryWidth = [](const Entry& e) {
      return kSwatch + 4 + estimateWidth(e.name, kTextSize);
    };
    std::vector<std::vector<const Entry*>> rows(1);
    double rowWidth = 0;
    // Greedy packing: an entry starts a new row when it, plus a gap, would overrun the box. A row
    // is never left empty, so an entry wider than the box gets a row of its own and overflows it.
    for (const Entry& e : entries) {
      const double width = entryWidth(e);
      if (!rows.back().empty() && rowWidth + kGap + width > box.width) {
        rows.emplace_back();
        rowWidth = 0;
      }
      rowWidth += (rows.back().empty() ? 0 : kGap) + width;
      rows.back().push_back(&e);
    }

    // The rows stack upwards from the bottom of the box, one 18 px row each.
    const double height = static_cast<double>(rows.size()) * kLegendRow;
    double top = box.bottom() - height;
    for (const auto& row : rows) {
      // Starting at -kGap counts n entries with n - 1 gaps: entries 50 and 60 wide give -14 + 64 +
      // 74 = 124 = 50 + 14 + 60.
      double width = -kGap;
      for (const Entry* e : row) width += kGap + entryWidth(*e);
      double x = box.x + (box.width - width) / 2;
      for (const Entry* e : row) {
        add(RectShape{{x, top + (kLegendRow - kSwatch) / 2, kSwatch, kSwatch},
                      Paint::filled(e->color),
                      2},
            e->cssClass);
        text({x + kSwatch + 4, top + kLegendRow / 2 + kTextSize * 0.35}, e->name,
             textStyle(kTextSize, kText), "troka-chart-legend-label");
        x += entryWidth(*e) + kGap;
      }
      top += kLegendRow;
    }
    // Takes the legend's height plus a 4 px gap off the box, leaving the rest for the plot.
    box.height -= height + 4;
  }

  // ---- Line, bar and scatter charts ----

  // The plot area and the scales that place values in it.
  struct Frame {
    // The plot rectangle, inside the margins left for tick labels and axis titles.
    Rect plot;
    Scale x;  // numeric x axes only
    Scale y;
    bool numeric = false;   // x is a value axis rather than categories
    bool bars = false;      // categories are bands rather than points
    size_t categories = 0;  // category charts only

    // yAt inverts because scene y grows downwards: the scale's low end sits on the plot's bottom
    // edge.
    double xAt(double v) const { return plot.x + x.fraction(v) * plot.width; }
    double yAt(double v) const { return plot.bottom() - y.fraction(v) * plot.height; }
    double band() const {
      return categories > 0 ? plot.width / static_cast<double>(categories) : plot.width;
    }
    // The distance between neighbouring categories.
    double spacing() const {
      // Line points run from edge to edge, so n categories give n - 1 intervals. On a 300 px plot
      // with 4 categories, line points fall 100 px apart, while bars get 75 px bands centred at
      // 37.5, 112.5 and so on.
      return bars || categories <= 1 ? band() : plot.width / static_cast<double>(categories - 1);
    }
    // Bars sit in the middle of equal bands; line points spread from edge to edge.
    double categoryX(size_t i) const {
      if (bars) return plot.x + (static_cast<double>(i) + 0.5) * band();
      // A single category on a line chart sits in the middle of the plot rather than on its left
      // edge.
      if (categories <= 1) return plot.center().x;
      return plot.x + static_cast<double>(i) * spacing();
    }
  };

  // Series are drawn in order, so a later series paints over an earlier one.
  void cartesian(const Rect& box) {
    const Frame frame = cartesianFrame(box);
    axes(frame, box);
    for (size_t s = 0; s < chart_.series.size(); ++s) {
      if (frame.bars) {
        barSeries(frame, s);
      } else {
        pointSeries(frame, s);
      }
    }
  }

  Frame cartesianFrame(const Rect& box) {
    Frame frame;
    frame.bars = chart_.type == ChartType::kBar;
    frame.numeric = numericX();
    std::vector<double> xs;
    std::vector<double> ys;
    // A category chart counts the labels or the longest series' values, whichever is more, so
    // extra values still get a band.
    frame.categories = chart_.labels.size();
    for (const Series& s : chart_.series) {
      if (frame.numeric) {
        for (const DataPoint& p : s.points) {
          if (!isValue(p.x) || !isValue(p.y)) continue;
          xs.push_back(p.x);
          ys.push_back(p.y);
        }
      } else {
        frame.categories = std::max(frame.categories, s.values.size());
        std::copy_if(s.values.begin(), s.values.end(), std::back_inserter(ys), isValue);
      }
    }
    // Only bars force zero into the value range; lines and scatters fit their data.
    frame.y = makeScale(ys, chart_.y, /*includeZero=*/frame.bars);
    if (frame.numeric) frame.x = makeScale(xs, chart_.x, /*includeZero=*/false);
    scene_.yTicks = frame.y.ticks;
    // For category charts frame.x keeps its default, tickless scale, so xTicks stays empty and
    // axes() draws no numeric x labels.
    scene_.xTicks = frame.x.ticks;

    // Room on the left for the widest tick label and the axis title, below for one line of
    // labels and the axis title, above for half a tick label.
    double labelWidth = 0;
    for (double t : frame.y.ticks) {
      labelWidth = std::max(labelWidth, estimateWidth(frame.y.format(t), kTextSize));
    }
    // With y ticks 0 to 25 the widest label is two characters, about 2 × 11 × 0.58 ≈ 12.8 px, so
    // the left margin is about 20.8 px without a y title. The right margin is a fixed 12 px.
    const double left = labelWidth + 8 + (chart_.y.title.empty() ? 0 : kTextSize + 6);
    const double bottom = kTextSize + 10 + (chart_.x.title.empty() ? 0 : kTextSize + 8);
    // Each size is raised to at least 1 px so the scales never map onto an empty plot.
    frame.plot = {box.x + left, box.y + kTextSize / 2, std::max(1.0, box.width - left - 12),
                  std::max(1.0, box.height - bottom - kTextSize / 2)};
    scene_.plot = frame.plot;
    return frame;
  }

  void axes(const Frame& frame, const Rect& box) {
    const Rect& plot = frame.plot;
    for (double t : frame.y.ticks) {
      const double at = frame.yAt(t);
      line({plot.x, at}, {plot.right(), at}, kGrid, 1, "troka-chart-grid");
      text({plot.x - 6, at + kTextSize * 0.35}, frame.y.format(t),
           textStyle(kTextSize, kMuted, Align::kRight), "troka-chart-tick");
    }
    // The x tick labels and category labels share one baseline, 4 px plus one text size below the
    // plot.
    const double labelLine = plot.bottom() + kTextSize + 4;
    for (double t : frame.x.ticks) {
      const double at = frame.xAt(t);
      // Only scatter charts get vertical grid lines; a line over numeric x shows tick labels
      // alone.
      if (chart_.type == ChartType::kScatter) {
        line({at, plot.y}, {at, plot.bottom()}, kGrid, 1, "troka-chart-grid");
      }
      text({at, labelLine}, frame.x.format(t), textStyle(kTextSize, kMuted, Align::kCenter),
           "troka-chart-tick");
    }
    if (!frame.numeric && frame.categories > 0) {
      // Labels that would overlap are thinned to every k-th.
      double widest = 0;
      for (const std::string& label : chart_.labels) {
        widest = std::max(widest, estimateWidth(label, kTextSize));
      }
      // With labels 40 px wide and categories 20 px apart, every = ceil(46 / 20) = 3, so labels 0,
      // 3, 6… are written.
      const size_t every =
          std::max<size_t>(1, static_cast<size_t>(std::ceil((widest + 6) / frame.spacing())));
      for (size_t i = 0; i < chart_.labels.size() && i < frame.categories; i += every) {
        text({frame.categoryX(i), labelLine}, chart_.labels[i],
             textStyle(kTextSize, kMuted, Align::kCenter), "troka-chart-tick");
      }
    }

    line({plot.x, plot.y}, {plot.x, plot.bottom()}, kRule, 1, "troka-chart-axis");
    line({plot.x, plot.bottom()}, {plot.right(), plot.bottom()}, kRule, 1, "troka-chart-axis");
    // A darker zero line appears only when the value range crosses zero; otherwise zero is on, or
    // clamped to, an edge.
    if (frame.y.low < 0 && frame.y.high > 0) {
      line({plot.x, frame.yAt(0)}, {plot.right(), frame.yAt(0)}, kInk, 1,
           "troka-chart-axis troka-chart-zero");
    }
    if (!chart_.x.title.empty()) {
      text({plot.center().x, box.bottom() - 2}, chart_.x.title,
           textStyle(kTextSize, kText, Align::kCenter), "troka-chart-axis-title");
    }
    if (!chart_.y.title.empty()) {
      TextStyle style = textStyle(kTextSize, kText, Align::kCenter);
      style.angle = -90;
      // The rotated y title is centred on the plot's middle, one text size in from the box's left
      // edge.
      text({box.x + kTextSize, plot.center().y}, chart_.y.title, style, "troka-chart-axis-title");
    }
  }

  // One bar per value in its slot of the category's band, standing on zero (hanging below it
  // for a negative value).
  void barSeries(const Frame& frame, size_t s) {
    const Series& series = chart_.series[s];
    const double band = frame.band();
    // With a 100 px band and 2 series, each slot is 40 px; series 1's bar in category i starts at
    // i × 100 + 10 + 40, inside the band's middle 80 %.
    const double slot = band * 0.8 / static_cast<double>(chart_.series.size());
    // Slots wider than 6 px lose 1 px on each side, so neighbouring series' bars do not touch.
    const double inset = slot > 6 ? 1 : 0;
    // yAt clamps 0 into the scale, so when a forced minimum lies above zero, bars stand on the
    // plot's bottom edge.
    const double base = frame.yAt(0);
    for (size_t i = 0; i < series.values.size(); ++i) {
      const double v = series.values[i];
      if (!isValue(v)) continue;
      const double left =
          frame.plot.x + static_cast<double>(i) * band + band * 0.1 + static_cast<double>(s) * slot;
      // A negative value's bar starts at the baseline and hangs down; a positive one starts at the
      // value.
      const double top = std::min(base, frame.yAt(v));
      add(RectShape{{left + inset, top, slot - 2 * inset, std::abs(frame.yAt(v) - base)},
                    Paint::filled(valueColor(chart_, s, i))},
          seriesClass("troka-chart-bar", s),
          tooltipText(series.name, labelAt(chart_, i), frame.y.valueText(v)));
    }
  }

  // A line series (broken where values are missing) with a dot per value, or a scatter's dots
  // with their labels.
  void pointSeries(const Frame& frame, size_t s) {
    const Series& series = chart_.series[s];
    struct Dot {
      std::optional<Point> at;  // none for a missing value
      std::string tooltip;
      Color color;
      std::string label;
    };
    std::vector<Dot> dots;
    // Points always take the series' colour; per-value colours apply only to category values.
    if (frame.numeric) {
      for (const DataPoint& p : series.points) {
        const bool present = isValue(p.x) && isValue(p.y);
        // A missing point still adds a dot with no position, so the line breaks there.
        dots.push_back(
            {present ? std::optional<Point>({frame.xAt(p.x), frame.yAt(p.y)}) : std::nullopt,
             tooltipText(series.name, p.label,
                         frame.x.valueText(p.x) + " ; " + frame.y.valueText(p.y)),
             seriesColor(chart_, s), p.label});
      }
    } else {
      for (size_t i = 0; i < series.values.size(); ++i) {
        const double v = series.values[i];
        dots.push_back(
            {isValue(v) ? std::optional<Point>({frame.categoryX(i), frame.yAt(v)}) : std::nullopt,
             tooltipText(series.name, labelAt(chart_, i), frame.y.valueText(v)),
             valueColor(chart_, s, i), ""});
      }
    }

    if (chart_.type == ChartType::kLine) {
      Path path;
      bool joined = false;
      // joined records whether the previous dot existed. A present dot after a gap starts a new
      // subpath with moveTo, so a lone value between gaps draws no line, only its dot.
      for (const Dot& dot : dots) {
        if (dot.at && joined) {
          path.lineTo(*dot.at);
        } else if (dot.at) {
          path.moveTo(*dot.at);
        }
        joined = dot.at.has_value();
      }
      if (!path.empty()) {
        add(PathShape{std::move(path), Paint::stroked(seriesColor(chart_, s), kLineWidth)},
            seriesClass("troka-chart-line", s));
      }
    }
    // Scatter dots are 1 px larger than line dots.
    const double radius = chart_.type == ChartType::kScatter ? kPointRadius + 1 : kPointRadius;
    for (const Dot& dot : dots) {
      if (!dot.at) continue;
      add(CircleShape{*dot.at, radius, Paint::filled(dot.color)},
          seriesClass("troka-chart-point", s), dot.tooltip);
      if (dot.label.empty() || chart_.type != ChartType::kScatter) continue;
      // Above the dot, or below it when that would leave the plot.
      const double above = dot.at->y - radius - 4;
      // The label goes above the dot unless its top, one small text size over the baseline, would
      // rise past the plot's top edge; then it goes below.
      const double baseline =
          above - kSmallSize < frame.plot.y ? dot.at->y + radius + 4 + kSmallSize : above;
      text({dot.at->x, baseline}, dot.label, textStyle(kSmallSize, kText, Align::kCenter),
           "troka-chart-point-label");
    }
  }

  // ---- Radar: one spoke per label, rings at the ticks ----

  void radar(const Rect& box) {
    // hasData has already required at least three labels, so n ≥ 3.
    const size_t n = chart_.labels.size();
    std::vector<double> values;
    for (const Series& s : chart_.series) {
      std::copy_if(s.values.begin(), s.values.end(), std::back_inserter(values), isValue);
    }
    // Including zero puts the centre at zero unless a value is negative or the axis forces another
    // minimum; the centre always stands for scale.low.
    const Scale scale = makeScale(values, chart_.y, /*includeZero=*/true);
    scene_.yTicks = scale.ticks;

    double labelWidth = 0;
    for (const std::string& label : chart_.labels) {
      labelWidth = std::max(labelWidth, estimateWidth(label, kTextSize));
    }
    const Point center = box.center();
    // The radius leaves room for the widest label beside the left and right spokes and one text
    // line above and below.
    const double radius =
        std::max(1.0, std::min(box.width / 2 - labelWidth - 10, box.height / 2 - kTextSize - 8));
    scene_.plot = {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
    const auto angle = [&](size_t k) {
      // Spoke 0 points up (-π/2), and later spokes turn clockwise because y grows downwards: with
      // four labels they point up, right, down and left.
      return -std::numbers::pi / 2 + kTurn * static_cast<double>(k) / static_cast<double>(n);
    };
    const auto vertex = [&](size_t k, double r) {
      return Point{center.x + r * std::cos(angle(k)), center.y + r * std::sin(angle(k))};
    };
    const auto polygon = [&](auto radiusOf) {
      Path path;
      for (size_t k = 0; k < n; ++k) {
        if (k == 0) {
          path.moveTo(vertex(k, radiusOf(k)));
        } else {
          path.lineTo(vertex(k, radiusOf(k)));
        }
      }
      return path.close();
    };

    for (double t : scale.ticks) {
      // The tick at the scale's low end would be a ring of zero radius at the centre.
      if (t <= scale.low) continue;
      const double r = scale.fraction(t) * radius;
      add(PathShape{polygon([r](size_t) { return r; }), Paint::stroked(kGrid, 1)},
          "troka-chart-grid");
      text({center.x + 4, center.y - r + kSmallSize * 0.35 + 6}, scale.format(t),
           textStyle(kSmallSize, kMuted), "troka-chart-tick");
    }
    for (size_t k = 0; k < n; ++k) {
      line(center, vertex(k, radius), kRule, 1, "troka-chart-axis");
      const Point at = vertex(k, radius + 8);
      const double c = std::cos(angle(k));
      const double s = std::sin(angle(k));
      // Labels to the right of the centre start at the point, those to the left end at it, and
      // those near the vertical axis are centred; 0.2 sets how near counts.
      const Align align = c > 0.2 ? Align::kLeft : c < -0.2 ? Align::kRight : Align::kCenter;
      // Labels above the centre sit on the point, those below hang one line under it, and side
      // labels are centred on it.
      const double baseline = s < -0.2  ? at.y
                              : s > 0.2 ? at.y + kTextSize * 0.8
                                        : at.y + kTextSize * 0.35;
      text({at.x, baseline}, chart_.labels[k], textStyle(kTextSize, kText, align),
           "troka-chart-label");
    }

    for (size_t s = 0; s < chart_.series.size(); ++s) {
      const Series& series = chart_.series[s];
      const auto valueAt = [&](size_t k) {
        // A missing value, or one past the series' end, becomes NaN. The area then pulls that
        // vertex to the centre, while no dot is drawn for it.
        return k < series.values.size() && isValue(series.values[k]) ? series.values[k] : kNoValue;
      };
      // A series with no finite value draws neither area nor dots.
      if (std::none_of(series.values.begin(), series.values.end(), isValue)) continue;
      const Color color = seriesColor(chart_, s);
      Paint paint = Paint::stroked(color, kLineWidth);
      paint.fill = color.withAlpha(0.2);
      add(PathShape{polygon([&](size_t k) {
                      const double v = valueAt(k);
                      return isValue(v) ? scale.fraction(v) * radius : 0.0;
                    }),
                    paint},
          seriesClass("troka-chart-area", s));
      for (size_t k = 0; k < n; ++k) {
        const double v = valueAt(k);
        if (!isValue(v)) continue;
        add(CircleShape{vertex(k, scale.fraction(v) * radius), kPointRadius, Paint::filled(color)},
            seriesClass("troka-chart-point", s),
            tooltipText(series.name, chart_.labels[k], scale.valueText(v)));
      }
    }
  }

  // ---- Doughnut: the first series' positive values as slices, clockwise from the top ----

  void doughnut(const Rect& box) {
    // hasData guarantees a first series with a positive finite value, so total is above zero.
    const Series& series = chart_.series[0];
    double total = 0;
    for (double v : series.values) total += isValue(v) && v > 0 ? v : 0;
    const Point c = box.center();
    const double outer = std::max(1.0, std::min(box.width, box.height) / 2 - 2);
    // The cutout is kept between 0 and 0.95 of the outer radius; 0 draws a pie, whose slices close
    // through the centre.
    const double inner = outer * std::clamp(chart_.cutout, 0.0, 0.95);
    scene_.plot = {c.x - outer, c.y - outer, 2 * outer, 2 * outer};

    double start = -std::numbers::pi / 2;
    for (size_t i = 0; i < series.values.size(); ++i) {
      const double v = series.values[i];
      if (!isValue(v) || v <= 0) continue;
      // Values 1 and 3 sweep π/2 and 3π/2, starting at the top and going clockwise.
      const double sweep = v / total * kTurn;
      Path path;
      // A slice holding the whole total draws as complete circles, since a single arc from start
      // to start + 2π would not show as a ring.
      if (sweep >= kTurn - 1e-9) {
        // The whole ring: two circles, so no seam is drawn between them.
        path.moveTo({c.x + outer, c.y}).arc(c, outer, 0, kTurn).close();
        if (inner > 0) path.moveTo({c.x + inner, c.y}).arc(c, inner, 0, -kTurn, true).close();
      } else {
        // A slice runs clockwise along the outer arc, returns along the inner arc the other way,
        // then closes.
        path.arc(c, outer, start, start + sweep);
        if (inner > 0) {
          path.arc(c, inner, start + sweep, start, /*counterclockwise=*/true);
        } else {
          path.lineTo(c);
        }
        path.close();
      }
      Paint paint = Paint::filled(valueColor(chart_, 0, i));
      // A 1.5 px white edge separates neighbouring slices.
      paint.stroke = Stroke{kWhite, 1.5, {}};
      // Percentages are rounded to whole numbers, so the slices' percentages need not add up to
      // 100: 1, 1 and 1 all show 33 %.
      const std::string percent = formatNumber(std::round(v / total * 100), 0) + " %";
      add(PathShape{std::move(path), paint}, "troka-chart-slice troka-slice-" + std::to_string(i),
          tooltipText("", labelAt(chart_, i), formatValue(v) + " (" + percent + ")"));
      start += sweep;
    }
  }

  const Chart& chart_;
  ChartScene scene_;
};

}  // namespace

// Picks an interval of 1, 2, 5 or 10 times a power of ten at least as large as (b - a) / n, then
// covers [a, b] with its multiples. For 0 to 22 with n = 5: raw 4.4 gives step 5 and ticks 0, 5, …
// 25. An n below 2 counts as 2.
std::vector<double> niceTicks(double a, double b, int n) {
  if (!std::isfinite(a) || !std::isfinite(b)) return {};
  if (b <= a) b = a + 1;
  const double raw = (b - a) / std::max(2, n);
  if (!(raw > 0) || !std::isfinite(raw)) return {};  // a + 1 == a for huge a
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double ratio = raw / magnitude;
  const double step = magnitude * (ratio >= 5 ? 10 : ratio >= 2 ? 5 : ratio >= 1 ? 2 : 1);
  const double first = std::floor(a / step);
  const double last = std::ceil(b / step);
  std::vector<double> ticks;
  for (double k = first; k <= last; ++k) {
    // Rounding to six decimals removes floating drift, so 3 × 0.1 becomes 0.3 and not
    // 0.30000000000000004.
    ticks.push_back(std::round(k * step * 1e6) / 1e6 + 0.0);  // + 0.0 turns -0 into 0
  }
  return ticks;
}

// Sizes below 1 and non-finite sizes become 1, so the builder always works on a positive area.
ChartScene layoutChart(const Chart& chart, double width, double height) {
  return SceneBuilder(chart, std::isfinite(width) ? std::max(width, 1.0) : 1.0,
                      std::isfinite(height) ? std::max(height, 1.0) : 1.0)
      .build();
}

}  // namespace troka::display
