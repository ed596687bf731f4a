/*
 * Tests PngSurface by encoding each surface, decoding the PNG with fixtures::decodePng and
 * sampling pixels. The checks cover size and initial transparency, shapes, stretched PNG and JPEG
 * pictures, gray and CMYK JPEGs, clipping, text, saving to a file, and sizes cairo rejects.
 */
#include "core/display/png_surface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>

#include "core/display/test_pictures.h"

namespace troka::display {
namespace {

using fixtures::decodePng;
using fixtures::near;

constexpr Color kWhite{255, 255, 255};
constexpr Color kAccent{0, 158, 126};
constexpr Color kOpponent{216, 110, 32};

TEST(PngSurfaceTest, EncodesAPngOfItsSize) {
  PngSurface surface(320, 180);

  const Result<std::string> png = surface.encodePng();

  ASSERT_TRUE(png.ok());
  const fixtures::DecodedPng decoded = decodePng(*png);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 320);
  EXPECT_EQ(decoded.height, 180);
  // Nothing has been painted yet, so the pixel's alpha is zero.
  EXPECT_EQ(decoded.at(10, 10).alpha, 0);  // transparent until painted
}

TEST(PngSurfaceTest, PaintsShapesWhereTheyAreAsked) {
  PngSurface surface(200, 100);
  surface.clear(kWhite);
  surface.rect({10, 10, 30, 20}, Paint::filled(kAccent));
  surface.circle({100, 50}, 20, Paint::filled(kOpponent));
  surface.path(Path().moveTo({150, 10}).lineTo({190, 10}).lineTo({170, 40}).close(),
               Paint::filled({52, 120, 214}));
  surface.line({10, 80}, {190, 80}, Stroke{{0, 0, 0}, 4, {}});
  // Angles 0 to π run clockwise when y grows downward, so the arc is the lower half of the circle
  // and its lowest point is (40, 70).
  surface.path(Path().arc({40, 60}, 10, 0, std::numbers::pi), Paint::stroked({200, 55, 55}, 3));

  const fixtures::DecodedPng decoded = decodePng(*surface.encodePng());

  EXPECT_TRUE(near(decoded.at(25, 20), kAccent));
  EXPECT_TRUE(near(decoded.at(100, 50), kOpponent));
  EXPECT_TRUE(near(decoded.at(85, 35), kWhite));  // outside the circle, inside its box
  EXPECT_TRUE(near(decoded.at(170, 20), {52, 120, 214}));
  EXPECT_TRUE(near(decoded.at(100, 80), {0, 0, 0}));
  EXPECT_TRUE(near(decoded.at(40, 70), {200, 55, 55}));  // the arc's lowest point
  EXPECT_TRUE(near(decoded.at(40, 50), kWhite));         // its upper half is not drawn
  EXPECT_EQ(decoded.at(5, 5).alpha, 1);
}

TEST(PngSurfaceTest, DrawsPngAndJpegPicturesStretchedOverTheirBox) {
  PngSurface surface(100, 50);
  surface.clear(kWhite);

  // A 2 × 2 PNG stretched over x 0–40; the 16 × 8 JPEG stretched over x 60–100 and y 10–40, so
  // (80, 45) lies below it.
  ASSERT_TRUE(surface.image(fixtures::solidPng(2, 2, kAccent), {0, 0, 40, 50}).ok());
  ASSERT_TRUE(surface.image(fixtures::solidJpeg(16, 8, kOpponent), {60, 10, 40, 30}).ok());
  // These bytes match no PNG, JPEG or WebP signature.
  const Status refused = surface.image("GIF89a", {0, 0, 10, 10});

  const fixtures::DecodedPng decoded = decodePng(*surface.encodePng());
  EXPECT_TRUE(near(decoded.at(20, 25), kAccent));
  EXPECT_TRUE(near(decoded.at(80, 25), kOpponent));
  EXPECT_TRUE(near(decoded.at(50, 25), kWhite));
  EXPECT_TRUE(near(decoded.at(80, 45), kWhite));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::kInvalidArgument);
}

TEST(PngSurfaceTest, DecodesGrayAndCmykJpegs) {
  PngSurface surface(20, 10);

  ASSERT_TRUE(
      surface
          .image(fixtures::solidJpeg(4, 4, {90, 0, 0}, fixtures::JpegColors::kGray), {0, 0, 10, 10})
          .ok());
  ASSERT_TRUE(
      surface
          .image(fixtures::solidJpeg(4, 4, kOpponent, fixtures::JpegColors::kCmyk), {10, 0, 10, 10})
          .ok());

  const fixtures::DecodedPng decoded = decodePng(*surface.encodePng());
  // A gray JPEG comes back with equal channels, and a CMYK JPEG is converted back to close to the
  // colour it was made from.
  EXPECT_TRUE(near(decoded.at(5, 5), {90, 90, 90}));
  EXPECT_TRUE(near(decoded.at(15, 5), kOpponent));
}

TEST(PngSurfaceTest, ClipsDrawingToThePushedPath) {
  PngSurface surface(100, 100);
  surface.clear(kWhite);

  surface.pushClip(Path::rectangle({0, 0, 50, 100}));
  surface.rect({0, 0, 100, 100}, Paint::filled(kAccent));
  surface.popClip();
  // The second pop has no matching push and must not fail.
  surface.popClip();  // unmatched: ignored
  // Drawn after the pop, this rectangle is unclipped and reaches x = 75.
  surface.rect({0, 90, 100, 10}, Paint::filled(kOpponent));

  const fixtures::DecodedPng decoded = decodePng(*surface.encodePng());
  EXPECT_TRUE(near(decoded.at(25, 50), kAccent));
  EXPECT_TRUE(near(decoded.at(75, 50), kWhite));
  EXPECT_TRUE(near(decoded.at(75, 95), kOpponent));
}

TEST(PngSurfaceTest, WritesTextInPixels) {
  PngSurface surface(200, 60);
  surface.clear(kWhite);
  TextStyle style;
  style.size = 40;
  style.bold = true;
  style.align = Align::kCenter;
  style.baseline = Baseline::kMiddle;

  // Centred on x = 100 with a middle baseline; the loop then counts near-black pixels and requires
  // none more than 2 px left of 100 − width / 2.
  surface.text({100, 30}, "ÉÉÉ", style);

  const double width = surface.textWidth("ÉÉÉ", style);
  EXPECT_GT(width, 60);
  EXPECT_LT(width, 120);
  const fixtures::DecodedPng decoded = decodePng(*surface.encodePng());
  int inked = 0;
  int leftOfText = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (near(decoded.at(x, y), {0, 0, 0}, 60)) {
        ++inked;
        if (x < 100 - width / 2 - 2) ++leftOfText;
      }
    }
  }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(leftOfText, 0);
}

TEST(PngSurfaceTest, SavesToAFile) {
  PngSurface surface(8, 8);
  const std::string path = ::testing::TempDir() + "/troka_display_test.png";

  ASSERT_TRUE(surface.save(path).ok());

  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(decodePng(bytes).ok);
}

TEST(PngSurfaceTest, ASizeCairoCannotHoldFailsWhenEncoding) {
  // −5 and 40000 are both outside cairo's image-size limits; the drawing calls must not fail
  // loudly, and encodePng() must report kInternal.
  for (const int width : {-5, 40000}) {
    SCOPED_TRACE(width);
    PngSurface surface(width, 10);
    surface.rect({0, 0, 5, 5}, Paint::filled(kAccent));
    surface.text({1, 1}, "rien", TextStyle{});

    const Result<std::string> png = surface.encodePng();

    ASSERT_FALSE(png.ok());
    EXPECT_EQ(png.error().code, ErrorCode::kInternal);
  }
}

}  // namespace
}  // namespace troka::display
