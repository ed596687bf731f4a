// The match trombinoscope as an A4 PDF, read back through poppler: pages, photos and names.
#include "roster/trombino_pdf.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <memory>

#include "core/display/test_pictures.h"

namespace troka::roster {
namespace {

using display::Color;

// At 72 dpi one rendered pixel is one PDF point, so a position in millimetres maps to pixels
// through points per millimetre alone.
constexpr double kDpi = 72;
constexpr double kPointsPerMm = 72 / 25.4;

class Rendered {
 public:
  // bytes_ is declared before document_, so it is filled first and its buffer holds the raw data
  // the document was loaded from for the document's whole life.
  explicit Rendered(const std::string& pdf)
      : bytes_(pdf),
        document_(poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size()))) {}
  // A load that failed leaves document_ null, which reads as zero pages.
  int pages() const { return document_ ? document_->pages() : 0; }
  std::string text(int index) const {
    std::unique_ptr<poppler::page> page(document_->create_page(index));
    const poppler::byte_array utf8 = page->text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
  }
  poppler::image image(int index) const {
    std::unique_ptr<poppler::page> page(document_->create_page(index));
    poppler::page_renderer renderer;
    return renderer.render_page(page.get(), kDpi, kDpi);
  }
  // Converts millimetres to a pixel and truncates; for example 20 mm × 72 / 25.4 ≈ 56.7 gives
  // pixel 56. The 32-bit pixel's red, green and blue come from bits 16, 8 and 0.
  static Color at(const poppler::image& image, double xMm, double yMm) {
    std::uint32_t pixel;
    const int x = static_cast<int>(xMm * kPointsPerMm), y = static_cast<int>(yMm * kPointsPerMm);
    std::memcpy(&pixel, image.const_data() + y * image.bytes_per_row() + 4 * x, 4);
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
  }

 private:
  std::string bytes_;
  std::unique_ptr<poppler::document> document_;
};

TEST(TrombinoPdfTest, A4PagesWithPhotosAndNames) {
  std::vector<SheetRow> rows;
  SheetRow leo;
  leo.name = "Léo";
  leo.lastName = "MARTIN";
  leo.number = "4";
  leo.licence = "VT123";
  leo.licenceDate = "15/09/2025";
  leo.category = "Senior";
  leo.birthdate = "01/02/2000";
  rows.push_back(leo);
  // Seventeen more rows, with only a name and a number, bring the total to 18, which is two more
  // than fit on the first page.
  for (int i = 0; i < 17; ++i) {
    SheetRow other;
    other.name = "Joueur" + std::to_string(i);
    other.number = std::to_string(10 + i);
    rows.push_back(other);
  }
  // Row 0 gets a JPEG and row 17, the last, gets a PNG on the second page. Row 2 gets bytes that
  // do not decode, to test the empty-frame fallback.
  const std::map<std::size_t, std::string> photos = {
      {0, display::fixtures::solidJpeg(300, 400, {200, 30, 30})},
      {17, display::fixtures::solidPng(300, 400, {30, 60, 200})},
      {2, "not a picture"}};
  TrombinoPdfTexts texts{"Trombinoscope", "BC Test · 2025-2026", "Licence : ",
                         "Catégorie : {cat}     Né(e) : {birth}", "-"};

  const auto pdf = trombinoscopePdf(rows, photos, texts);

  ASSERT_TRUE(pdf.ok()) << pdf.error().message;
  const Rendered doc(*pdf);
  // First-page bands start at 32 + 15k; k = 15 starts at 257 and ends at 272, but k = 16 would end
  // at 287 > 275, so rows 16 and 17 go to page two.
  ASSERT_EQ(doc.pages(), 2);  // 16 bands fit above 275 mm, two go to the next page
  const poppler::image first = doc.image(0);
  // An A4 page of 210 × 297 mm is about 595 × 842 points, and so the same number of pixels at 72
  // dpi.
  EXPECT_NEAR(first.width(), 595, 1);  // 210 × 297 mm
  EXPECT_NEAR(first.height(), 842, 1);

  // The first player's photo fills its frame; a row whose bytes do not decode gets the empty frame.
  EXPECT_TRUE(display::fixtures::near(Rendered::at(first, 15 + 5, 32 + 7), {200, 30, 30}, 20));
  // Row 2's frame starts at 32 + 2 × 15 = 62 mm and is sampled 7 mm lower, inside the frame.
  EXPECT_TRUE(display::fixtures::near(Rendered::at(first, 15 + 5, 32 + 2 * 15 + 7), {241, 245, 249}, 6));
  const poppler::image second = doc.image(1);
  // Row 17 is the second band on page two, starting at 15 + 15 = 30 mm.
  EXPECT_TRUE(display::fixtures::near(Rendered::at(second, 15 + 5, 15 + 15 + 7), {30, 60, 200}, 20));

  const std::string page1 = doc.text(0);
  EXPECT_NE(page1.find("Trombinoscope"), std::string::npos);
  EXPECT_NE(page1.find("Léo - MARTIN - #4"), std::string::npos);
  EXPECT_NE(page1.find("Licence : VT123 · 15/09/2025"), std::string::npos);
  EXPECT_NE(page1.find("Catégorie : Senior"), std::string::npos);
  // Joueur0 has no last name, so "-" sits between the separators.
  EXPECT_NE(page1.find("Joueur0 - - - #10"), std::string::npos);  // missing values as "-"
  EXPECT_NE(doc.text(1).find("Joueur16"), std::string::npos);
}

}  // namespace
}  // namespace troka::roster
