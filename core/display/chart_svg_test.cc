/*
 * Checks the SVG text chartSvg writes by searching it for substrings: one shared four-quarter,
 * two-series chart is drawn both as bars and as a line, and separate cases cover doughnut slices
 * and an empty chart. Counts of class-tagged opening tags stand for counts of marks.
 * expectBalanced runs after each case to catch unclosed elements and non-finite numbers.
 */
#include "core/display/chart_svg.h"

#include <gtest/gtest.h>

namespace troka::display {
namespace {

// Counts overlapping occurrences, since the next search starts one character after the previous
// hit rather than after the whole needle; "aaa" holds "aa" twice.
size_t count(const std::string& text, std::string_view needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Every element the writer uses is opened and closed explicitly, as XML and HTML both accept.
void expectBalanced(const std::string& svg) {
  // Only opening tags followed by a space or '>' are counted, so a self-closing "<rect … />" would
  // leave the counts unequal and fail.
  for (const char* tag : {"svg", "rect", "circle", "path", "text", "title"}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(count(svg, std::string("<") + tag + " ") + count(svg, std::string("<") + tag + ">"),
              count(svg, std::string("</") + tag + ">"));
  }
  // Catches a non-finite coordinate printed into the markup; any chart text used in these tests
  // must therefore avoid these letter sequences too.
  EXPECT_EQ(count(svg, "nan"), 0u);
  EXPECT_EQ(count(svg, "inf"), 0u);
}

Chart pointsChart(ChartType type) {
  Chart chart;
  chart.type = type;
  chart.title = "Points par quart-temps";
  chart.labels = {"Q1", "Q2", "Q3", "Q4"};
  // The second series has no value for Q3 and a name made of markup characters, so it draws one
  // mark fewer than the first and exercises escaping.
  chart.series = {{.name = "Dupont", .values = {12, 18, 7, 11}},
                  {.name = "<b>&", .values = {10, 9, kNoValue, 15}}};
  chart.y.title = "Points";
  return chart;
}

TEST(ChartSvgTest, BarChartHasItsBarsAxesLegendAndTooltips) {
  const std::string svg = chartSvg(pointsChart(ChartType::kBar), 600, 300);

  // rfind from position 0 only looks at the very start, so this checks that the output begins with
  // the namespaced svg element.
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("viewBox=\"0 0 600 300\""), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>");
  // Seven bars in all: four for the first series and three for the second, whose missing Q3 value
  // draws nothing.
  EXPECT_EQ(count(svg, "<rect class=\"troka-chart-bar troka-series-0\""), 4u);
  EXPECT_EQ(count(svg, "<rect class=\"troka-chart-bar troka-series-1\""), 3u);
  // The expected tick labels are 0 and 20, the latter above the largest value, 18.
  for (const char* label : {">Q1</text>", ">Q4</text>", ">0</text>", ">20</text>", ">Points</text>",
                            ">Points par quart-temps</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_NE(svg.find("<text class=\"troka-chart-legend-label\""), std::string::npos);
  EXPECT_NE(svg.find(">Dupont</text>"), std::string::npos);
  // The tooltip joins series name, category label and value.
  EXPECT_NE(svg.find("<title>Dupont — Q2 : 18</title>"), std::string::npos);
  EXPECT_NE(svg.find("transform=\"rotate(-90"), std::string::npos);  // the y title
  expectBalanced(svg);
}

TEST(ChartSvgTest, EscapesEveryText) {
  Chart chart = pointsChart(ChartType::kLine);
  chart.title = "Tom & \"Jerry\" <script>";

  const std::string svg = chartSvg(chart);

  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  EXPECT_EQ(svg.find("<script>"), std::string::npos);
  EXPECT_NE(svg.find(">&lt;b&gt;&amp;</text>"), std::string::npos);  // legend
  EXPECT_NE(svg.find("<title>&lt;b&gt;&amp; — Q1 : 10</title>"), std::string::npos);
  // Here the title's double quotes must also become &quot;, because the title lands inside an
  // attribute value.
  EXPECT_NE(svg.find("aria-label=\"Tom &amp; &quot;Jerry&quot; &lt;script&gt;\""),
            std::string::npos);
  expectBalanced(svg);
}

TEST(ChartSvgTest, LineChartHasOnePointPerValue) {
  const std::string svg = chartSvg(pointsChart(ChartType::kLine));

  EXPECT_EQ(count(svg, "<circle class=\"troka-chart-point troka-series-0\""), 4u);
  EXPECT_EQ(count(svg, "<circle class=\"troka-chart-point troka-series-1\""), 3u);
  EXPECT_EQ(count(svg, "<path class=\"troka-chart-line"), 2u);
  EXPECT_NE(svg.find("fill=\"none\" stroke=\"#009e7e\""), std::string::npos);  // accent line
  expectBalanced(svg);
}

TEST(ChartSvgTest, DoughnutSlicesAreArcs) {
  Chart chart;
  chart.type = ChartType::kDoughnut;
  chart.labels = {"Victoires", "Défaites"};
  chart.series = {{.values = {7, 3}}};
  Chart whole = chart;
  whole.series[0].values = {5, 0};

  const std::string svg = chartSvg(chart, 300, 300);
  const std::string ring = chartSvg(whole, 300, 300);

  EXPECT_EQ(count(svg, "<path class=\"troka-chart-slice"), 2u);
  EXPECT_NE(svg.find("<title>Victoires : 7 (70 %)</title>"), std::string::npos);
  // In an SVG arc command these are the rotation, large-arc and sweep flags; the test only needs
  // one arc drawn with large-arc 0 and sweep 1.
  EXPECT_NE(svg.find(" 0 0 1 "), std::string::npos);  // clockwise arc flags
  // With values {5, 0} the zero slice draws nothing, and the remaining slice takes the whole ring
  // at 100 %.
  EXPECT_EQ(count(ring, "<path class=\"troka-chart-slice"), 1u);
  EXPECT_NE(ring.find("<title>Victoires : 5 (100 %)</title>"), std::string::npos);
  expectBalanced(svg);
  expectBalanced(ring);
}

TEST(ChartSvgTest, AnEmptyChartIsAValidFrame) {
  Chart chart;
  chart.type = ChartType::kDoughnut;
  chart.series = {{.values = {0, 0}}};
  chart.emptyText = "Aucune donnée";

  // A zero width and a negative height are expected to give a 1 × 1 viewBox, and an all-zero
  // doughnut the frame and the empty text instead of slices.
  const std::string svg = chartSvg(chart, 0, -5);

  EXPECT_NE(svg.find("class=\"troka-chart-frame\""), std::string::npos);
  EXPECT_NE(svg.find(">Aucune donnée</text>"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 1 1\""), std::string::npos);
  expectBalanced(svg);
}

}  // namespace
}  // namespace troka::display
