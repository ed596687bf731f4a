/*
 * Checks the chart layout only through its outputs. Tables of niceTicks and formatNumber cases
 * compare exact vectors and strings. Each layoutChart test builds a small Chart, lays it out in a
 * fixed frame and inspects the resulting scene. Marks are found by their exact cssClass string
 * through countClass, or by their exact tooltip text through findTooltip, so changing either text
 * in the layout breaks these tests. barChart supplies a shared three-label, two-series bar chart
 * that several tests alter before laying it out.
 */
#include "core/display/chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace troka::display {
namespace {

// Each expected vector follows from the rule in the header. For example, 0.001..0.0042 with n = 3
// gives a raw step of 0.0032 / 3 ≈ 0.00107, a power of ten of 0.001 and a ratio of about 1.07.
// That picks 2, so the step is 0.002 and the ticks run from floor(0.5) = 0 to ceil(2.1) = 3 steps,
// ending at 0.006.
TEST(NiceTicksTest, RoundStepsCoverTheRange) {
  const struct {
    double a, b;
    int n;
    std::vector<double> expected;
  } kCases[] = {
      {0, 37, 4, {0, 10, 20, 30, 40}},  // raw step 9.25: ratio ≥ 5 → 10
      {5, 5, 5, {5, 5.5, 6}},           // b ≤ a: covers a to a + 1, step 0.5
      {10, 0, 5, {10, 10.5, 11}},
      {0, 100, 5, {0, 50, 100}},              // raw step 20: ratio 2 → 5 × 10
      {0, 4, 4, {0, 2, 4}},                   // raw step 1: ratio 1 → 2
      {-3, 7, 5, {-5, 0, 5, 10}},             // floor(−3 / 5) = −1
      {0, 1, 4, {0, 0.5, 1}},                 // raw step 0.25: ratio 2.5 → 5 × 0.1
      {12, 87, 4, {0, 20, 40, 60, 80, 100}},  // raw step 18.75: ratio 1.875 → 2 × 10
      {0.001, 0.0042, 3, {0, 0.002, 0.004, 0.006}},
      {40, 60, 1, {40, 60}},  // n below 2 counts as 2: raw step 10 → 20
  };
  // The trace names the range and n of the failing row, since all rows share one assertion.
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.a << ".." << c.b << " n=" << c.n);
    // Exact == on doubles relies on the 6-decimal rounding of each tick, because a product such as
    // 3 × 0.002 need not equal the literal 0.006 in binary floating point.
    EXPECT_EQ(niceTicks(c.a, c.b, c.n), c.expected);
  }
}

// These calls use the default n = 5; either end being infinite or NaN is enough to get no ticks.
TEST(NiceTicksTest, NonFiniteEndsGiveNoTicks) {
  EXPECT_TRUE(niceTicks(0, INFINITY).empty());
  EXPECT_TRUE(niceTicks(NAN, 3).empty());
  EXPECT_TRUE(niceTicks(-INFINITY, 0).empty());
}

// A tiny negative value prints as 0 with no minus sign. With trim set, trailing zeros and the
// point go (40 → "40"); without it they stay (3 → "3.00").
TEST(FormatNumberTest, WritesFixedDecimals) {
  const struct {
    double value;
    int decimals;
    bool trim;
    const char* expected;
  } kCases[] = {
      {3, 2, false, "3.00"},     {2.5, 2, true, "2.5"},  {40, 2, true, "40"},
      {100, 0, true, "100"},     {-0.001, 2, true, "0"}, {-0.001, 1, false, "0.0"},
      {-1.25, 1, false, "-1.2"},  // a tie goes to the even digit, as printf does
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatNumber(c.value, c.decimals, c.trim), c.expected);
  }
}

// Matches the whole class string exactly, so a mark that carries one more class is not counted.
size_t countClass(const ChartScene& scene, std::string_view cssClass) {
  return static_cast<size_t>(std::count_if(scene.marks.begin(), scene.marks.end(),
                                           [&](const Mark& m) { return m.cssClass == cssClass; }));
}

// Returns the first mark with exactly this tooltip, or nullptr when no mark has it.
const Mark* findTooltip(const ChartScene& scene, std::string_view tooltip) {
  for (const Mark& m : scene.marks) {
    if (m.tooltip == tooltip) return &m;
  }
  return nullptr;
}

// The second series is missing its Q2 value, so it draws one bar fewer than the first.
Chart barChart() {
  Chart chart;
  chart.type = ChartType::kBar;
  chart.labels = {"Q1", "Q2", "Q3"};
  chart.series = {{.name = "Nous", .values = {12, 18, 7}},
                  {.name = "Eux", .values = {10, kNoValue, 15}}};
  return chart;
}

// The data reaches 18 and the axis includes zero. niceTicks(0, 18) gives a raw step of 3.6, which
// rounds up to 5, so the top tick is ceil(3.6) × 5 = 20. Q2 is the middle of three equal bands, so
// its bar lies inside the middle third of the plot.
TEST(ChartLayoutTest, BarsStandOnZeroInEqualBands) {
  const ChartScene scene = layoutChart(barChart(), 600, 300);

  EXPECT_FALSE(scene.empty);
  EXPECT_EQ(scene.yTicks, (std::vector<double>{0, 5, 10, 15, 20}));
  EXPECT_EQ(countClass(scene, "troka-chart-bar troka-series-0"), 3u);
  EXPECT_EQ(countClass(scene, "troka-chart-bar troka-series-1"), 2u);  // the missing value
  const Mark* q2 = findTooltip(scene, "Nous — Q2 : 18");
  ASSERT_NE(q2, nullptr);
  const Rect bar = std::get<RectShape>(q2->shape).rect;
  // The lowest tick is 0 here, so bars stand on the plot's bottom edge.
  EXPECT_NEAR(bar.bottom(), scene.plot.bottom(), 1e-9);
  EXPECT_NEAR(bar.height, scene.plot.height * 18 / 20, 1e-9);
  EXPECT_GT(bar.x, scene.plot.x + scene.plot.width / 3);
  EXPECT_LT(bar.right(), scene.plot.x + scene.plot.width * 2 / 3);
}

// Values −6..9 give a raw step of 3, rounded to 5, and ticks from floor(−1.2) = −2 to ceil(1.8) =
// 2 steps. That makes the axis symmetric, so zero sits at the plot's vertical middle and a
// negative bar starts at that line.
TEST(ChartLayoutTest, NegativeValuesHangFromAZeroLine) {
  Chart chart = barChart();
  chart.series = {{.name = "Nous", .values = {-6, 4, 9}}};

  const ChartScene scene = layoutChart(chart, 600, 300);

  EXPECT_EQ(scene.yTicks, (std::vector<double>{-10, -5, 0, 5, 10}));
  EXPECT_EQ(countClass(scene, "troka-chart-axis troka-chart-zero"), 1u);
  const Rect below = std::get<RectShape>(findTooltip(scene, "Nous — Q1 : -6")->shape).rect;
  EXPECT_NEAR(below.y, scene.plot.center().y, 1e-9);
}

// With no type set, the chart is laid out as a line. The missing J2 value drops its point and
// starts a new subpath at J3.
TEST(ChartLayoutTest, ALineBreaksAtMissingValues) {
  Chart chart;
  chart.labels = {"J1", "J2", "J3", "J4"};
  chart.series = {{.name = "Points", .values = {60, kNoValue, 72, 81}}};

  const ChartScene scene = layoutChart(chart, 400, 200);

  EXPECT_EQ(countClass(scene, "troka-chart-point troka-series-0"), 3u);
  ASSERT_EQ(countClass(scene, "troka-chart-line troka-series-0"), 1u);
  const auto line = std::find_if(scene.marks.begin(), scene.marks.end(), [](const Mark& m) {
    return m.cssClass == "troka-chart-line troka-series-0";
  });
  // There is one segment per drawn value: a moveTo for each start and a lineTo for each
  // continuation.
  const auto& segments = std::get<PathShape>(line->shape).path.segments();
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].verb, Path::Verb::kMoveTo);  // J1 alone
  EXPECT_EQ(segments[1].verb, Path::Verb::kMoveTo);  // J3 starts again
  EXPECT_EQ(segments[2].verb, Path::Verb::kLineTo);
  EXPECT_NEAR(segments[0].to.x, scene.plot.x, 1e-9);        // first label at the left edge
  EXPECT_NEAR(segments[2].to.x, scene.plot.right(), 1e-9);  // last at the right edge
}

// The forced ends replace the data range: niceTicks(0, 30) gives a raw step of 6, rounded to 10,
// so the ticks are 0..30.
TEST(ChartLayoutTest, ForcedEndsKeepOnlyTheTicksBetweenThem) {
  Chart chart = barChart();
  chart.y.min = 0;
  chart.y.max = 30;

  const ChartScene scene = layoutChart(chart, 600, 300);

  EXPECT_EQ(scene.yTicks, (std::vector<double>{0, 10, 20, 30}));
}

// The NaN x point is skipped, leaving two points and two labels. The axes do not include zero: x
// 2..8 steps by 2 and y 10..35 steps by 10.
TEST(ChartLayoutTest, ScatterPointsUseBothNumericAxes) {
  Chart chart;
  chart.type = ChartType::kScatter;
  chart.series = {{.name = "Joueurs", .points = {{2, 10, "Tom"}, {8, 35, "Sami"}, {NAN, 3, "?"}}}};

  const ChartScene scene = layoutChart(chart, 500, 300);

  EXPECT_EQ(scene.xTicks, (std::vector<double>{2, 4, 6, 8}));
  EXPECT_EQ(scene.yTicks, (std::vector<double>{10, 20, 30, 40}));
  EXPECT_EQ(countClass(scene, "troka-chart-point troka-series-0"), 2u);
  EXPECT_EQ(countClass(scene, "troka-chart-point-label"), 2u);
  EXPECT_NE(findTooltip(scene, "Joueurs — Sami : 8 ; 35"), nullptr);
}

// The values total 40, so 30 takes 75 % of the turn, drawn by the first segment of its path. The
// zero value gets no slice but still gets one of the three legend labels.
TEST(ChartLayoutTest, DoughnutSlicesShareTheTurn) {
  Chart chart;
  chart.type = ChartType::kDoughnut;
  chart.labels = {"2 pts", "3 pts", "LF"};
  chart.series = {{.values = {30, 10, 0}}};

  const ChartScene scene = layoutChart(chart, 300, 300);

  EXPECT_EQ(countClass(scene, "troka-chart-slice troka-slice-0"), 1u);
  EXPECT_EQ(countClass(scene, "troka-chart-slice troka-slice-2"), 0u);  // zero: no slice
  const Mark* twos = findTooltip(scene, "2 pts : 30 (75 %)");
  ASSERT_NE(twos, nullptr);
  const Path::Segment& outer = std::get<PathShape>(twos->shape).path.segments()[0];
  EXPECT_NEAR(outer.endAngle - outer.startAngle, 0.75 * 2 * M_PI, 1e-9);
  EXPECT_NEAR(outer.startAngle, -M_PI / 2, 1e-9);  // from the top
  EXPECT_NE(findTooltip(scene, "3 pts : 10 (25 %)"), nullptr);
  EXPECT_EQ(countClass(scene, "troka-chart-legend-label"), 3u);
}

// Forcing y.max to 100 gives ticks 0, 50 and 100, but only two grid marks and one spoke per label.
// Tir's value of 80 places it 0.8 of the radius straight above the center.
TEST(ChartLayoutTest, RadarHasARingPerTickAndOneAreaPerSeries) {
  Chart chart;
  chart.type = ChartType::kRadar;
  chart.labels = {"Tir", "Passe", "Rebond", "Défense", "Vitesse"};
  chart.series = {{.name = "Tom", .values = {80, 55, 40, 70, 90}}};
  chart.y.max = 100;

  const ChartScene scene = layoutChart(chart, 400, 400);

  EXPECT_EQ(scene.yTicks, (std::vector<double>{0, 50, 100}));
  EXPECT_EQ(countClass(scene, "troka-chart-grid"), 2u);
  EXPECT_EQ(countClass(scene, "troka-chart-axis"), 5u);
  EXPECT_EQ(countClass(scene, "troka-chart-area troka-series-0"), 1u);
  const Mark* shot = findTooltip(scene, "Tom — Tir : 80");
  ASSERT_NE(shot, nullptr);
  const CircleShape point = std::get<CircleShape>(shot->shape);
  EXPECT_NEAR(point.center.x, scene.plot.center().x, 1e-9);  // the first spoke points up
  EXPECT_NEAR(scene.plot.center().y - point.center.y, 0.8 * scene.plot.height / 2, 1e-9);
}

// Five kinds of input have nothing to draw, each laid out in a normal frame and a degenerate 0 ×
// NaN one. Every case must give exactly a frame mark and an empty-text mark, and a width of at
// least 1.
TEST(ChartLayoutTest, ChartsWithNothingToDrawKeepAnEmptyFrame) {
  Chart noSeries;
  Chart allMissing;
  allMissing.labels = {"A", "B"};
  allMissing.series = {{.name = "S", .values = {kNoValue, INFINITY}}};
  Chart zeroDoughnut;
  zeroDoughnut.type = ChartType::kDoughnut;
  zeroDoughnut.labels = {"A", "B"};
  zeroDoughnut.series = {{.values = {0, 0}}};
  Chart twoSpokes;
  twoSpokes.type = ChartType::kRadar;
  twoSpokes.labels = {"A", "B"};
  twoSpokes.series = {{.values = {1, 2}}};
  Chart noPoints;
  noPoints.type = ChartType::kScatter;
  noPoints.series = {{.name = "S"}};

  for (Chart* chart : {&noSeries, &allMissing, &zeroDoughnut, &twoSpokes, &noPoints}) {
    chart->emptyText = "Aucune donnée";
    for (const auto& [width, height] : {std::pair{600.0, 300.0}, {0.0, NAN}}) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(chart->type) << " " << width);
      const ChartScene scene = layoutChart(*chart, width, height);
      EXPECT_TRUE(scene.empty);
      EXPECT_GE(scene.width, 1);
      EXPECT_EQ(countClass(scene, "troka-chart-frame"), 1u);
      EXPECT_EQ(countClass(scene, "troka-chart-empty"), 1u);
      EXPECT_EQ(scene.marks.size(), 2u);
    }
  }
}

// The unnamed third series gets no legend label, and turning the legend off gives its space back
// to the plot.
TEST(ChartLayoutTest, LegendListsNamedSeriesOnly) {
  Chart chart = barChart();
  chart.series.push_back({.name = "", .values = {1, 2, 3}});

  const ChartScene withLegend = layoutChart(chart, 600, 300);
  chart.legend = false;
  const ChartScene without = layoutChart(chart, 600, 300);

  EXPECT_EQ(countClass(withLegend, "troka-chart-legend-label"), 2u);
  EXPECT_EQ(countClass(without, "troka-chart-legend-label"), 0u);
  EXPECT_GT(without.plot.height, withLegend.plot.height);
}

// y.format replaces the number text in both the value-axis tick labels and the tooltips.
TEST(ChartLayoutTest, CustomFormatWritesTicksAndTooltips) {
  Chart chart = barChart();
  chart.y.format = [](double v) { return std::to_string(static_cast<int>(v)) + " %"; };

  const ChartScene scene = layoutChart(chart, 600, 300);

  EXPECT_NE(findTooltip(scene, "Eux — Q3 : 15 %"), nullptr);
  const bool hasTick = std::any_of(scene.marks.begin(), scene.marks.end(), [](const Mark& m) {
    const auto* text = std::get_if<TextShape>(&m.shape);
    return text != nullptr && m.cssClass == "troka-chart-tick" && text->text == "20 %";
  });
  EXPECT_TRUE(hasTick);
}

}  // namespace
}  // namespace troka::display
