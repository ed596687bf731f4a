/*
 * Tests PdfWriter by finishing documents and reading them back with poppler: page count and
 * media-box sizes, extracted text and title, word boxes, rendered colours and the raw file bytes.
 * ReadBack wraps the loaded poppler document, and sized() builds text styles. Each test draws
 * through the canvas calls, calls finish() or save(), then checks what a reader of the PDF sees.
 */
#include "core/display/pdf_writer.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "core/display/test_pictures.h"

namespace troka::display {
namespace {

// Same conversion as the writer: 100 mm is about 283.5 points.
constexpr double kPointsPerMm = 72 / 25.4;

// A finished PDF opened by poppler, the reader the tests trust.
class ReadBack {
 public:
  // bytes_ is declared before document_, so it is initialised first, and poppler is given the
  // member's own buffer, which lives as long as the document.
  explicit ReadBack(const std::string& bytes)
      : bytes_(bytes),
        document_(poppler::document::load_from_raw_data(bytes_.data(),
                                                        static_cast<int>(bytes_.size()))) {}

  // load_from_raw_data gives null for bytes that are not a PDF; the other accessors assume ok() is
  // true.
  bool ok() const { return document_ != nullptr && !document_->is_locked(); }
  int pages() const { return document_->pages(); }
  std::unique_ptr<poppler::page> page(int index) const {
    // create_page hands back a page the caller must delete, so each call wraps it and frees it
    // when the pointer goes out of scope.
    return std::unique_ptr<poppler::page>(document_->create_page(index));
  }
  std::string text(int index) const {
    const poppler::byte_array utf8 = page(index)->text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
  }
  std::string title() const {
    const poppler::byte_array utf8 = document_->get_title().to_utf8();
    return std::string(utf8.begin(), utf8.end());
  }
  // The box of the first word equal to `word` on page `index`, in points from the top-left.
  std::optional<poppler::rectf> wordBox(int index, const std::string& word) const {
    // text_list() yields one box per word, in reading order, so a repeated word returns its first
    // occurrence.
    for (const poppler::text_box& box : page(index)->text_list()) {
      const poppler::byte_array utf8 = box.text().to_utf8();
      if (std::string(utf8.begin(), utf8.end()) == word) return box.bbox();
    }
    return std::nullopt;
  }
  // The colour at (x, y) millimetres of page `index`, rendered at 72 dpi.
  Color colorAt(int index, double xMm, double yMm) const {
    poppler::page_renderer renderer;
    // Rendering at 72 dpi makes one pixel one point, so 50 mm becomes pixel 141 (50 × 2.835 =
    // 141.7, truncated).
    const poppler::image image = renderer.render_page(page(index).get(), 72, 72);
    const int x = static_cast<int>(xMm * kPointsPerMm);
    const int y = static_cast<int>(yMm * kPointsPerMm);
    uint32_t pixel;
    // Reads the pixel as a native 32-bit ARGB word: red in bits 16–23, green in 8–15, blue in 0–7.
    std::memcpy(&pixel, image.const_data() + y * image.bytes_per_row() + 4 * x, 4);
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
            static_cast<uint8_t>(pixel)};
  }

 private:
  std::string bytes_;
  std::unique_ptr<poppler::document> document_;
};

TextStyle sized(double points, Align align = Align::kLeft, bool bold = false) {
  TextStyle style;
  style.size = points;
  style.align = align;
  style.bold = bold;
  return style;
}

TEST(PdfWriterTest, WritesTwoA4PagesWithFrenchTextAndTitle) {
  PdfWriter pdf;
  PdfMetadata metadata;
  metadata.title = "Saison 2024-2025 — Récapitulatif";
  pdf.setMetadata(metadata);
  pdf.text({20, 30}, "Équipe première : réussite à 45 % — décisions arbitrales", sized(12));
  pdf.addPage(Orientation::kLandscape);
  pdf.text({20, 30}, "Deuxième page, en paysage", sized(12, Align::kLeft, /*bold=*/true));

  const Result<std::string> bytes = pdf.finish();

  ASSERT_TRUE(bytes.ok()) << bytes.error().message;
  const ReadBack read(*bytes);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.pages(), 2);
  const poppler::rectf portrait = read.page(0)->page_rect(poppler::media_box);
  // 210 mm × 72 / 25.4 = 595.3 points and 297 mm gives 841.9, hence the 0.5-point tolerance.
  EXPECT_NEAR(portrait.width(), 595, 0.5);
  EXPECT_NEAR(portrait.height(), 842, 0.5);
  const poppler::rectf landscape = read.page(1)->page_rect(poppler::media_box);
  EXPECT_NEAR(landscape.width(), 842, 0.5);
  EXPECT_NEAR(landscape.height(), 595, 0.5);
  // Accented letters, the em dash and the percent sign must all come back as the same UTF-8, which
  // shows the text is stored as real text.
  EXPECT_NE(read.text(0).find("Équipe première : réussite à 45 % — décisions arbitrales"),
            std::string::npos)
      << read.text(0);
  EXPECT_NE(read.text(1).find("Deuxième page, en paysage"), std::string::npos) << read.text(1);
  EXPECT_EQ(read.title(), "Saison 2024-2025 — Récapitulatif");
}

TEST(PdfWriterTest, PageSizeFollowsTheOrientationOfTheCurrentPage) {
  PdfWriter pdf(Orientation::kLandscape);
  // The sizes follow the current page, not the document's orientation, as the next addPage() calls
  // show.
  EXPECT_EQ(pdf.pageWidth(), 297);
  EXPECT_EQ(pdf.pageHeight(), 210);

  pdf.addPage(Orientation::kPortrait);
  EXPECT_EQ(pdf.pageWidth(), 210);
  pdf.addPage();  // the document's own orientation
  EXPECT_EQ(pdf.pageWidth(), 297);
  EXPECT_EQ(pdf.pageCount(), 3);
  EXPECT_EQ(pdf.currentPage(), 3);
}

TEST(PdfWriterTest, AnchorsTextByItsAlignment) {
  PdfWriter pdf;
  pdf.text({100, 30}, "Gauche", sized(14, Align::kLeft));
  pdf.text({100, 50}, "Centre", sized(14, Align::kCenter));
  pdf.text({100, 70}, "Droite", sized(14, Align::kRight));

  const ReadBack read(*pdf.finish());

  // All three words share x = 100 mm (283.5 points); each alignment is checked at its own edge or
  // centre within 1.5 points.
  const double anchor = 100 * kPointsPerMm;
  const auto left = read.wordBox(0, "Gauche");
  const auto centre = read.wordBox(0, "Centre");
  const auto right = read.wordBox(0, "Droite");
  ASSERT_TRUE(left && centre && right);
  EXPECT_NEAR(left->left(), anchor, 1.5);
  EXPECT_NEAR((centre->left() + centre->right()) / 2, anchor, 1.5);
  EXPECT_NEAR(right->right(), anchor, 1.5);
  // The alphabetic baseline sits at y: the box reaches a little below it and well above.
  EXPECT_LT(left->top(), 30 * kPointsPerMm);
  EXPECT_NEAR(left->bottom(), 30 * kPointsPerMm, 5);
}

TEST(PdfWriterTest, MeasuresTextAsItIsDrawn) {
  PdfWriter pdf;
  const double width = pdf.textWidth("Largeur", sized(10));
  pdf.text({20, 20}, "Largeur", sized(10));

  const ReadBack read(*pdf.finish());

  const auto box = read.wordBox(0, "Largeur");
  ASSERT_TRUE(box);
  // textWidth() is in millimetres while poppler measures points, so the box width is divided by
  // 2.835 before comparing.
  EXPECT_NEAR(width, box->width() / kPointsPerMm, 0.3);
  // Width scales linearly with size, bold type is wider, and an empty string measures zero.
  EXPECT_NEAR(pdf.textWidth("Largeur", sized(20)), 2 * width, 0.01);
  EXPECT_GT(pdf.textWidth("Largeur", sized(10, Align::kLeft, /*bold=*/true)), width);
  EXPECT_EQ(pdf.textWidth("", sized(10)), 0);
}

TEST(PdfWriterTest, EmbedsJpegAsItIsAndPngLosslessly) {
  const std::string jpeg = fixtures::solidJpeg(40, 20, {20, 60, 200});
  const std::string png = fixtures::solidPng(10, 10, {220, 30, 30});
  PdfWriter pdf;
  ASSERT_TRUE(pdf.image(jpeg, {20, 20, 60, 30}).ok());
  ASSERT_TRUE(pdf.image(png, {100, 20, 30, 30}).ok());

  const Result<std::string> bytes = pdf.finish();

  ASSERT_TRUE(bytes.ok());
  // The JPEG is kept as DCT data, and its bytes appear unchanged in the file, because the decoder
  // attached them as mime data.
  EXPECT_NE(bytes->find("/DCTDecode"), std::string::npos);
  EXPECT_NE(bytes->find(jpeg), std::string::npos) << "the JPEG file is not embedded unchanged";
  const ReadBack read(*bytes);
  // Samples the JPEG box (x 20–80, y 20–50), the PNG box (x 100–130) and the white gap at 90 mm
  // between them.
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 50, 35), {20, 60, 200}));
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 115, 35), {220, 30, 30}));
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 90, 35), {255, 255, 255}));
}

TEST(PdfWriterTest, RefusesBytesThatAreNoPicture) {
  PdfWriter pdf;
  const std::string png = fixtures::solidPng(4, 4, {0, 0, 0});
  const std::string jpeg = fixtures::solidJpeg(4, 4, {0, 0, 0});

  const Status text = pdf.image("not a picture", {10, 10, 10, 10});
  // 40 bytes pass the PNG signature check, which needs 24, but reading stops short; 20 bytes pass
  // the three-byte JPEG check but libjpeg cannot finish the header.
  const Status cutPng = pdf.image(png.substr(0, 40), {10, 10, 10, 10});
  const Status cutJpeg = pdf.image(jpeg.substr(0, 20), {10, 10, 10, 10});

  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().code, ErrorCode::kInvalidArgument);
  ASSERT_FALSE(cutPng.ok());
  EXPECT_EQ(cutPng.error().code, ErrorCode::kInvalidArgument);
  ASSERT_FALSE(cutJpeg.ok());
  EXPECT_EQ(cutJpeg.error().code, ErrorCode::kInvalidArgument);
  // Refused pictures leave the document able to finish.
  EXPECT_TRUE(pdf.finish().ok());
}

TEST(PdfWriterTest, NumbersEveryPageOnceTheCountIsKnown) {
  PdfWriter pdf;
  pdf.addPage();
  pdf.addPage(Orientation::kLandscape);

  for (int number = 1; number <= pdf.pageCount(); ++number) {
    ASSERT_TRUE(pdf.setPage(number).ok());
    // The footer is anchored 13 mm from the right edge and 7 mm above the bottom, right-aligned,
    // using the current page's own size.
    pdf.text({pdf.pageWidth() - 13, pdf.pageHeight() - 7},
             "Page " + std::to_string(number) + "/" + std::to_string(pdf.pageCount()),
             sized(7, Align::kRight));
  }

  // One past the three pages and zero are both out of range.
  EXPECT_EQ(pdf.setPage(4).error().code, ErrorCode::kInvalidArgument);
  EXPECT_EQ(pdf.setPage(0).error().code, ErrorCode::kInvalidArgument);
  const ReadBack read(*pdf.finish());
  ASSERT_EQ(read.pages(), 3);
  EXPECT_NE(read.text(0).find("Page 1/3"), std::string::npos);
  EXPECT_NE(read.text(2).find("Page 3/3"), std::string::npos);
  // The third page was added in landscape, so its width is 841.9 points.
  EXPECT_NEAR(read.page(2)->page_rect(poppler::media_box).width(), 842, 0.5);
}

TEST(PdfWriterTest, DrawsShapesInMillimetres) {
  PdfWriter pdf;
  pdf.rect({10, 10, 40, 20}, Paint::filled({0, 158, 126}));
  pdf.rect({60, 10, 40, 20}, Paint::stroked({0, 0, 0}, 0.5), /*cornerRadius=*/3);
  pdf.line({10, 50}, {100, 50}, Stroke{{200, 55, 55}, 2, {}});
  pdf.circle({150, 20}, 10, Paint::filled({52, 120, 214}));

  const ReadBack read(*pdf.finish());

  // The filled rectangle spans x 10–50 and y 10–30; the outlined one's centre (80, 20) stays
  // white; the 2 mm line covers y = 50.
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 30, 20), {0, 158, 126}));
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 80, 20), {255, 255, 255}));  // only outlined
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 55, 50), {200, 55, 55}));
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 150, 20), {52, 120, 214}));
  // (150, 35) is 15 mm below the centre of a 10 mm circle, so it falls outside it.
  EXPECT_TRUE(fixtures::near(read.colorAt(0, 150, 35), {255, 255, 255}));
}

TEST(PdfWriterTest, FinishingLeavesTheDocumentOpen) {
  PdfWriter pdf;
  // A first finish() must not consume the pages: the second one below still sees page 1 and the
  // page added afterwards.
  ASSERT_TRUE(pdf.finish().ok());

  pdf.addPage();
  pdf.text({20, 20}, "Ajout", sized(10));

  const ReadBack read(*pdf.finish());
  ASSERT_EQ(read.pages(), 2);
  EXPECT_NE(read.text(1).find("Ajout"), std::string::npos);
}

TEST(PdfWriterTest, SavesToAFile) {
  PdfWriter pdf;
  pdf.text({20, 20}, "Fichier", sized(10));
  const std::string path = ::testing::TempDir() + "/troka_display_test.pdf";

  ASSERT_TRUE(pdf.save(path).ok());
  // The folder does not exist, so writeFile fails and save() reports kUnavailable.
  const Status unwritable = pdf.save("/nonexistent-folder/x.pdf");

  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // rfind from position 0 only matches at the start, so this checks that the file begins with the
  // PDF header.
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_TRUE(ReadBack(bytes).ok());
  ASSERT_FALSE(unwritable.ok());
  EXPECT_EQ(unwritable.error().code, ErrorCode::kUnavailable);
}

}  // namespace
}  // namespace troka::display
