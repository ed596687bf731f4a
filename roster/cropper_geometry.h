#pragma once
// Where a player's photo sits in the cropper's 3:4 frame, and how the gestures move it. The frame
// shows the picture at `scale` frame pixels per picture pixel, its top-left corner at (x, y) in
// frame pixels. Every placement these functions answer keeps the picture covering the whole frame
// at a scale between the cover scale and six times it: this is the only place that rule lives.
// Pure: sizes and gestures in, placements out.

#include <optional>

namespace troka::cropper {

struct Size {
  double width = 0;
  double height = 0;
};

struct Point {
  double x = 0;
  double y = 0;
};

struct Placement {
  double scale = 1;
  double x = 0;
  double y = 0;
};

// A face found in the picture, as fractions of its width and height.
struct FaceBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// The frame for a window `windowWidth` pixels wide: min(300, width − 80) wide (never under one
// pixel), four thirds of that high.
Size frameFor(double windowWidth);

// The smallest scale at which the picture fills the frame, and the largest allowed (6 times it).
double coverScale(Size picture, Size frame);
double maxScale(Size picture, Size frame);

// `placement` with its scale brought between cover and maximum and its edges pulled back so the
// picture covers the frame.
Placement clamp(Placement placement, Size picture, Size frame);

// Centred at cover scale without a face; with one, the face centred across, its centre at 42% of
// the frame's height, scaled so the face is half the frame high (never below cover).
Placement initialPlacement(Size picture, Size frame, std::optional<FaceBox> face);

// Moves the picture by (dx, dy) frame pixels.
Placement drag(Placement placement, double dx, double dy, Size picture, Size frame);
// Multiplies the scale by `factor`, keeping the picture point under `at` where it is.
Placement zoomAround(Placement placement, double factor, Point at, Size picture, Size frame);
// A wheel turn of `delta` (the browser's deltaY) around the pointer: factor e^(−0.0015 × delta).
Placement wheel(Placement placement, double delta, Point at, Size picture, Size frame);
// A two-finger pinch: the ratio of the fingers' distances around their midpoint, then the
// midpoint's move (dx, dy).
Placement pinch(Placement placement, double ratio, Point midpoint, double dx, double dy,
                Size picture, Size frame);
// The zoom slider (1 to 4 times the cover scale) around the frame's centre.
Placement zoomTo(Placement placement, double sliderValue, Size picture, Size frame);
// The slider position for a placement: its scale over the cover scale, within 1 to 4.
double sliderValue(Placement placement, Size picture, Size frame);

// The same placement on a frame `factor` times larger (the exported picture).
Placement scaled(Placement placement, double factor);

}  // namespace troka::cropper
