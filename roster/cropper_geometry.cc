/*
 * Places a photo in the cropper frame and moves it under drag, wheel, pinch and slider gestures,
 * each returning a new Placement. Every gesture path ends in clamp, which brings the scale between
 * cover and six times cover and then limits the offsets so the frame stays covered. zoomAround
 * holds the zoom math that wheel, pinch and zoomTo share, and the slider position is the scale
 * divided by the cover scale.
 */
#include "roster/cropper_geometry.h"

#include <algorithm>
#include <cmath>

namespace troka::cropper {
namespace {

constexpr double kMaxCoverMultiple = 6;
constexpr double kSliderMin = 1;
constexpr double kSliderMax = 4;
constexpr double kWheelRate = 0.0015;
constexpr double kFaceCentreHeight = 0.42;
constexpr double kFaceShareOfFrame = 0.5;

bool usable(Size s) { return s.width > 0 && s.height > 0; }

}  // namespace

Size frameFor(double windowWidth) {
  // A 300 pixel window gives a 220 × 293.33 frame, since 80 pixels are left as margin.
  const double width = std::max(1.0, std::min(300.0, windowWidth - 80));
  return {width, width * 4 / 3};
}

double coverScale(Size picture, Size frame) {
  if (!usable(picture) || !usable(frame)) return 1;
  // The larger ratio fills both axes: a 1200 × 900 picture in a 300 × 400 frame needs max(0.25,
  // 0.444) = 0.444.
  return std::max(frame.width / picture.width, frame.height / picture.height);
}

double maxScale(Size picture, Size frame) { return coverScale(picture, frame) * kMaxCoverMultiple; }

Placement clamp(Placement p, Size picture, Size frame) {
  if (!usable(picture) || !usable(frame)) return p;
  const double cover = coverScale(picture, frame);
  // A non-finite scale resets to cover and a non-finite offset re-centres; minX and minY are the
  // most negative offsets that still reach the far edge of the frame.
  p.scale = std::isfinite(p.scale) ? std::clamp(p.scale, cover, cover * kMaxCoverMultiple) : cover;
  const double minX = frame.width - picture.width * p.scale;
  const double minY = frame.height - picture.height * p.scale;
  p.x = std::isfinite(p.x) ? std::clamp(p.x, std::min(minX, 0.0), 0.0) : minX / 2;
  p.y = std::isfinite(p.y) ? std::clamp(p.y, std::min(minY, 0.0), 0.0) : minY / 2;
  return p;
}

Placement initialPlacement(Size picture, Size frame, std::optional<FaceBox> face) {
  const double cover = coverScale(picture, frame);
  if (!face || face->w <= 0 || face->h <= 0) {
    return clamp({cover, (frame.width - picture.width * cover) / 2,
                  (frame.height - picture.height * cover) / 2},
                 picture, frame);
  }
  const double faceHeight = face->h * picture.height;
  // A 1000 × 1000 picture with a face 0.2 high has 200 face pixels, so the scale is 400 × 0.5 /
  // 200 = 1 and the face centre (500, 300) lands at (150, 168).
  const double scale = std::max(cover, frame.height * kFaceShareOfFrame / faceHeight);
  const double centreX = (face->x + face->w / 2) * picture.width;
  const double centreY = (face->y + face->h / 2) * picture.height;
  return clamp({scale, frame.width / 2 - centreX * scale,
                frame.height * kFaceCentreHeight - centreY * scale},
               picture, frame);
}

Placement drag(Placement p, double dx, double dy, Size picture, Size frame) {
  return clamp({p.scale, p.x + dx, p.y + dy}, picture, frame);
}

Placement zoomAround(Placement p, double factor, Point at, Size picture, Size frame) {
  if (!std::isfinite(factor) || factor <= 0) return clamp(p, picture, frame);
  const double scale =
      std::clamp(p.scale * factor, coverScale(picture, frame), maxScale(picture, frame));
  // The picture point under `at` before the zoom stays under it after.
  const double pictureX = (at.x - p.x) / p.scale;
  const double pictureY = (at.y - p.y) / p.scale;
  return clamp({scale, at.x - pictureX * scale, at.y - pictureY * scale}, picture, frame);
}

Placement wheel(Placement p, double delta, Point at, Size picture, Size frame) {
  // A deltaY of 100 gives e^(−0.15) ≈ 0.861, zooming out; negative deltas zoom in.
  return zoomAround(p, std::exp(-kWheelRate * delta), at, picture, frame);
}

Placement pinch(Placement p, double ratio, Point midpoint, double dx, double dy, Size picture,
                Size frame) {
  return drag(zoomAround(p, ratio, midpoint, picture, frame), dx, dy, picture, frame);
}

Placement zoomTo(Placement p, double value, Size picture, Size frame) {
  const double target = coverScale(picture, frame) * std::clamp(value, kSliderMin, kSliderMax);
  return zoomAround(p, target / p.scale, {frame.width / 2, frame.height / 2}, picture, frame);
}

double sliderValue(Placement p, Size picture, Size frame) {
  return std::clamp(p.scale / coverScale(picture, frame), kSliderMin, kSliderMax);
}

Placement scaled(Placement p, double factor) {
  // Not clamped: it rescales an already valid placement for a larger frame.
  return {p.scale * factor, p.x * factor, p.y * factor};
}

}  // namespace troka::cropper
