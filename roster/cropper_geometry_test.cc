#include "roster/cropper_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace troka::cropper {
namespace {

constexpr Size kFrame{300, 400};

// The picture covers the frame and the scale is within its bounds.
void expectCovers(Placement p, Size picture, Size frame = kFrame) {
  const double cover = coverScale(picture, frame);
  EXPECT_GE(p.scale, cover - 1e-9);
  EXPECT_LE(p.scale, 6 * cover + 1e-9);
  EXPECT_LE(p.x, 1e-9);
  EXPECT_LE(p.y, 1e-9);
  EXPECT_GE(p.x + picture.width * p.scale, frame.width - 1e-9);
  EXPECT_GE(p.y + picture.height * p.scale, frame.height - 1e-9);
}

TEST(CropperGeometryTest, FrameFollowsTheWindowUpTo300Wide) {
  const struct { double window, width; } kCases[] = {{1000, 300}, {380, 300}, {300, 220}, {20, 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.window);
    const Size frame = frameFor(c.window);
    EXPECT_DOUBLE_EQ(frame.width, c.width);
    EXPECT_DOUBLE_EQ(frame.height, c.width * 4 / 3);
  }
}

TEST(CropperGeometryTest, CoverAndMaximumScales) {
  EXPECT_NEAR(coverScale({1200, 900}, kFrame), 0.4444, 1e-4);
  EXPECT_NEAR(maxScale({1200, 900}, kFrame), 2.6667, 1e-4);
  EXPECT_NEAR(coverScale({600, 2000}, kFrame), 0.5, 1e-9);  // a tall picture fills the width
}

TEST(CropperGeometryTest, InitialPlacement) {
  // Without a face: cover scale, centred.
  const Placement centred = initialPlacement({1200, 900}, kFrame, std::nullopt);
  EXPECT_NEAR(centred.scale, 400.0 / 900, 1e-9);
  EXPECT_NEAR(centred.x, (300 - 1200 * centred.scale) / 2, 1e-9);
  EXPECT_NEAR(centred.y, 0, 1e-9);

  // A face a fifth of the picture high fills half the frame, its centre at (150, 168).
  const Placement face = initialPlacement({1000, 1000}, kFrame, FaceBox{.4, .2, .2, .2});
  EXPECT_NEAR(face.scale, 1.0, 1e-9);
  EXPECT_NEAR(face.x + 500 * face.scale, 150, 1e-9);
  EXPECT_NEAR(face.y + 300 * face.scale, 168, 1e-9);

  // A face filling the picture would need less than cover: cover it is, edges kept covered.
  const Placement big = initialPlacement({1000, 1000}, kFrame, FaceBox{0, 0, 1, 1});
  EXPECT_NEAR(big.scale, 0.4, 1e-9);
  expectCovers(big, {1000, 1000});

  // A face in the corner cannot be centred without uncovering the frame: the edges win.
  const Placement corner = initialPlacement({1000, 1000}, kFrame, FaceBox{0, 0, .1, .1});
  EXPECT_NEAR(corner.x, 0, 1e-9);
  EXPECT_NEAR(corner.y, 0, 1e-9);
}

TEST(CropperGeometryTest, WheelZoomsAroundThePointerAndStopsAtCover) {
  const Size picture{1200, 900};
  const double cover = coverScale(picture, kFrame);
  const Placement start =
      zoomTo(initialPlacement(picture, kFrame, std::nullopt), 2, picture, kFrame);
  ASSERT_NEAR(start.scale, 2 * cover, 1e-9);

  const Point pointer{100, 120};
  const Placement out = wheel(start, 100, pointer, picture, kFrame);
  EXPECT_NEAR(out.scale / start.scale, 0.8607, 1e-4);
  // The picture point under the pointer stays under it.
  EXPECT_NEAR((pointer.x - out.x) / out.scale, (pointer.x - start.x) / start.scale, 1e-9);
  EXPECT_NEAR((pointer.y - out.y) / out.scale, (pointer.y - start.y) / start.scale, 1e-9);

  // From cover, zooming out stays at cover; zooming in far stops at six times cover.
  EXPECT_NEAR(
      wheel(initialPlacement(picture, kFrame, std::nullopt), 100, pointer, picture, kFrame).scale,
      cover, 1e-9);
  EXPECT_NEAR(wheel(start, -5000, pointer, picture, kFrame).scale, 6 * cover, 1e-9);
}

TEST(CropperGeometryTest, DragAndPinchKeepThePictureOverTheFrame) {
  const Size picture{1200, 900};
  const Placement start = initialPlacement(picture, kFrame, std::nullopt);
  EXPECT_NEAR(drag(start, 10000, 0, picture, kFrame).x, 0, 1e-9);
  EXPECT_NEAR(drag(start, -10000, 0, picture, kFrame).x, 300 - 1200 * start.scale, 1e-9);
  EXPECT_NEAR(drag(start, 0, 50, picture, kFrame).y, 0, 1e-9);  // no room vertically at cover

  const Placement pinched = pinch(start, 2, {150, 200}, 5, -5, picture, kFrame);
  EXPECT_NEAR(pinched.scale, 2 * start.scale, 1e-9);
  EXPECT_NEAR(pinched.x, 150 - (150 - start.x) * 2 + 5, 1e-9);
  EXPECT_NEAR(pinched.y, 200 - (200 - start.y) * 2 - 5, 1e-9);
}

TEST(CropperGeometryTest, SliderRunsFromOneToFourTimesCover) {
  const Size picture{800, 800};
  const double cover = coverScale(picture, kFrame);
  const Placement start = initialPlacement(picture, kFrame, std::nullopt);
  EXPECT_NEAR(zoomTo(start, 4, picture, kFrame).scale, 4 * cover, 1e-9);
  EXPECT_NEAR(zoomTo(start, 9, picture, kFrame).scale, 4 * cover, 1e-9);
  EXPECT_NEAR(sliderValue({6 * cover, 0, 0}, picture, kFrame), 4, 1e-9);
  EXPECT_NEAR(sliderValue(zoomTo(start, 2.5, picture, kFrame), picture, kFrame), 2.5, 1e-9);
}

TEST(CropperGeometryTest, AnySequenceOfGesturesKeepsTheFrameCovered) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-600, 600);
  for (const Size picture : {Size{1200, 900}, Size{500, 2000}, Size{301, 401}}) {
    Placement p = initialPlacement(picture, kFrame, std::nullopt);
    for (int i = 0; i < 300; ++i) {
      switch (i % 4) {
        case 0:
          p = drag(p, any(random), any(random), picture, kFrame);
          break;
        case 1:
          p = wheel(p, any(random), {any(random), any(random)}, picture, kFrame);
          break;
        case 2:
          p = pinch(p, std::exp(any(random) / 300), {any(random), any(random)}, any(random),
                    any(random), picture, kFrame);
          break;
        case 3:
          p = zoomTo(p, 1 + std::abs(any(random)) / 200, picture, kFrame);
          break;
      }
      expectCovers(p, picture);
    }
  }
}

}  // namespace
}  // namespace troka::cropper
