/*
 * Tests PhotoPicture against real encoded pictures. It checks that JPEG, PNG and WebP decode with
 * the right sizes and that other bytes are refused. It checks the 600 × 800 export of a 300 × 400
 * frame with its background, and the size of the detection copy. Each exported JPEG is decoded
 * again and sampled at chosen pixels, which are compared with fixtures::near rather than with
 * equality, since JPEG is lossy.
 */
#include "roster/photo_image.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <webp/encode.h>

#include <cstring>

#include "core/display/test_pictures.h"

namespace troka::roster {
namespace {

namespace fixtures = display::fixtures;
constexpr display::Color kGreen{40, 180, 90};
// The export background 0x0b1220 used in the renderCrop calls, split into its three bytes.
constexpr display::Color kNight{0x0b, 0x12, 0x20};

struct Shown {
  int width = 0;
  int height = 0;
  display::ImageSurface surface;
  // Reads one pixel as a native 32-bit word whose bits 16–23, 8–15 and 0–7 are taken as red, green
  // and blue.
  display::Color at(int x, int y) const {
    uint32_t pixel = 0;
    std::memcpy(&pixel,
                cairo_image_surface_get_data(surface.get()) +
                    y * cairo_image_surface_get_stride(surface.get()) + 4 * x,
                4);
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
            static_cast<uint8_t>(pixel)};
  }
};

// Reads an exported JPEG back (through the decoder the display components share).
Shown show(const std::string& jpeg) {
  Shown shown;
  auto surface = display::decodeImage(jpeg);
  EXPECT_TRUE(surface.ok());
  // On failure the returned Shown keeps width and height 0, so the size checks that follow fail as
  // well.
  if (!surface.ok()) return shown;
  shown.width = cairo_image_surface_get_width(surface->get());
  shown.height = cairo_image_surface_get_height(surface->get());
  shown.surface = std::move(*surface);
  return shown;
}

std::string solidWebp(int width, int height) {
  // Every byte is 200, a uniform grey. Lossless encoding keeps the exact size.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 200);
  uint8_t* out = nullptr;
  const size_t size = WebPEncodeLosslessRGB(rgb.data(), width, height, width * 3, &out);
  std::string bytes(reinterpret_cast<char*>(out), size);
  WebPFree(out);
  return bytes;
}

TEST(PhotoImageTest, ReadsJpegPngAndWebpAndRefusesTheRest) {
  const struct {
    const char* name;
    std::string bytes;
    double width, height;
  } kCases[] = {
      {"jpeg", fixtures::solidJpeg(40, 30, kGreen), 40, 30},
      {"png", fixtures::solidPng(25, 50, kGreen), 25, 50},
      {"webp", solidWebp(30, 20), 30, 20},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto picture = PhotoPicture::decode(c.bytes);
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    EXPECT_DOUBLE_EQ(picture->size().width, c.width);
    EXPECT_DOUBLE_EQ(picture->size().height, c.height);
  }
  for (const std::string& bad :
       {std::string("GIF89a"), std::string("\xff\xd8\xff truncated"), std::string()}) {
    EXPECT_FALSE(PhotoPicture::decode(bad).ok());
  }
}

TEST(PhotoImageTest, ExportsTheFrameAt600By800OnNightBlue) {
  auto picture = PhotoPicture::decode(fixtures::solidPng(120, 90, kGreen));
  ASSERT_TRUE(picture.ok());
  const cropper::Size frame{300, 400};
  // Covering: every exported pixel is the picture.
  const cropper::Placement cover = cropper::initialPlacement(picture->size(), frame, std::nullopt);
  auto covered = picture->renderCrop(cover, frame, {600, 800}, 0x0b1220, 90);
  ASSERT_TRUE(covered.ok());
  const Shown full = show(*covered);
  EXPECT_EQ(full.width, 600);
  EXPECT_EQ(full.height, 800);
  // Both corners and the centre of the export.
  for (auto [x, y] : {std::pair{0, 0}, {599, 799}, {300, 400}})
    EXPECT_TRUE(fixtures::near(full.at(x, y), kGreen)) << x << "," << y;

  // Placed by hand to leave the frame's top half empty: the background shows there, doubled to
  // the export's size (frame y 200 → export y 400).
  auto half = picture->renderCrop({cover.scale, cover.x, 200}, frame, {600, 800}, 0x0b1220, 90);
  ASSERT_TRUE(half.ok());
  const Shown shown = show(*half);
  // Rows 380 and 420 sit 20 pixels either side of the seam at y 400, away from JPEG blur at the
  // edge.
  EXPECT_TRUE(fixtures::near(shown.at(300, 380), kNight));
  EXPECT_TRUE(fixtures::near(shown.at(300, 420), kGreen));
}

TEST(PhotoImageTest, DetectionCopyHasItsLongerSideAtMost640) {
  const struct {
    int width, height, shrunkWidth, shrunkHeight;
  } kCases[] = {{1280, 960, 640, 480}, {900, 1800, 320, 640}, {300, 200, 300, 200}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.width);
    auto picture = PhotoPicture::decode(fixtures::solidJpeg(c.width, c.height, kGreen));
    ASSERT_TRUE(picture.ok());
    auto small = picture->shrunk(640, 85);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(small->width, c.shrunkWidth);
    EXPECT_EQ(small->height, c.shrunkHeight);
    const Shown shown = show(small->jpeg);
    EXPECT_EQ(shown.width, c.shrunkWidth);
    EXPECT_EQ(shown.height, c.shrunkHeight);
    EXPECT_TRUE(fixtures::near(shown.at(c.shrunkWidth / 2, c.shrunkHeight / 2), kGreen));
  }
}

}  // namespace
}  // namespace troka::roster
