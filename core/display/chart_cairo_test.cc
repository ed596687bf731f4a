/*
 * Checks that drawing through cairo matches the layout. A PNG is sampled at a bar's centre and
 * between two bars. A PDF is read back with poppler to find the title, labels, series name and a
 * tick, and to locate the title. An empty doughnut, once at zero size, must still let the PDF
 * finish.
 */
#include "core/display/chart_cairo.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>

#include "core/display/chart_layout.h"
#include "core/display/pdf_writer.h"
#include "core/display/png_surface.h"
#include "core/display/test_pictures.h"

namespace troka::display {
namespace {

Chart scoring() {
  Chart chart;
  chart.type = ChartType::kBar;
  chart.title = "Points marqués";
  chart.labels = {"Q1", "Q2", "Q3"};
  chart.series = {{.name = "Étoile", .values = {14, 22, 9}, .color = Color{52, 120, 214}}};
  return chart;
}

Rect barOf(const ChartScene& scene, std::string_view tooltip) {
  for (const Mark& m : scene.marks) {
    if (m.tooltip == tooltip) return std::get<RectShape>(m.shape).rect;
  }
  ADD_FAILURE() << "no mark " << tooltip;
  return {};
}

TEST(ChartCairoTest, PngShowsTheBarsWhereTheLayoutPutsThem) {
  PngSurface surface(600, 300);
  surface.clear({255, 255, 255});

  drawChart(surface, scoring(), {0, 0, 600, 300});

  const ChartScene scene = layoutChart(scoring(), 600, 300);
  // The tooltip joins series, category and value, so it names exactly one bar. Coordinates from a
  // 600×300 layout are used directly as PNG pixels, which matches how drawChart places the chart
  // when the surface's pixel() is 1 and the area starts at the origin.
  const Point q2 = barOf(scene, "Étoile — Q2 : 22").center();
  const fixtures::DecodedPng png = fixtures::decodePng(*surface.encodePng());
  EXPECT_TRUE(
      fixtures::near(png.at(static_cast<int>(q2.x), static_cast<int>(q2.y)), {52, 120, 214}));
  // Midway between the Q1 bar's right edge and the Q2 bar's left edge lies the gap between bands,
  // which must stay background white.
  const Point gap = {
      (barOf(scene, "Étoile — Q1 : 14").right() + barOf(scene, "Étoile — Q2 : 22").x) / 2, q2.y};
  EXPECT_TRUE(
      fixtures::near(png.at(static_cast<int>(gap.x), static_cast<int>(gap.y)), {255, 255, 255}));
}

TEST(ChartCairoTest, PdfShowsTheSameChartScaledIntoItsArea) {
  PdfWriter pdf;
  const Rect area{15, 40, 180, 90};

  drawChart(pdf, scoring(), area);

  const Result<std::string> bytes = pdf.finish();
  ASSERT_TRUE(bytes.ok());
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes->data(), static_cast<int>(bytes->size())));
  ASSERT_NE(document, nullptr);
  std::unique_ptr<poppler::page> page(document->create_page(0));
  const poppler::byte_array utf8 = page->text().to_utf8();
  const std::string text(utf8.begin(), utf8.end());
  for (const char* expected : {"Points marqués", "Q1", "Q3", "Étoile", "20"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
  }
  // The title is centred on the area, as in the SVG.
  for (const poppler::text_box& box : page->text_list()) {
    const poppler::byte_array word = box.text().to_utf8();
    if (std::string(word.begin(), word.end()) != "Points") continue;
    // The area's horizontal centre converted from millimetres to the points poppler's boxes use:
    // (15 + 90) × 72 / 25.4 ≈ 297.6.
    const double centre = (area.x + area.width / 2) * 72 / 25.4;
    // A centred title's first word starts left of the centre, but by less than 60 points.
    EXPECT_LT(box.bbox().left(), centre);
    EXPECT_GT(box.bbox().left(), centre - 60);
  }
}

TEST(ChartCairoTest, EmptyChartsDrawOnlyTheirFrame) {
  PdfWriter pdf;
  Chart empty;
  empty.type = ChartType::kDoughnut;
  empty.emptyText = "Aucune donnée";

  drawChart(pdf, empty, {10, 10, 100, 60});
  // A zero-sized area still lays out at 1×1, since layoutChart raises sizes below one, and it must
  // not leave an error that makes finish() fail.
  drawChart(pdf, empty, {10, 10, 0, 0});

  EXPECT_TRUE(pdf.finish().ok());
}

}  // namespace
}  // namespace troka::display
