#pragma once
// A picture drawn with the canvas's calls and saved as PNG: story cards, court drawings, shot
// charts. Coordinates and text sizes are in pixels from the top-left corner. The picture starts
// transparent; clear() gives it a background.
// Not thread-safe: a surface belongs to one thread.

#include <string>

#include "base/result.h"
#include "core/display/canvas.h"

typedef struct _cairo_surface cairo_surface_t;

namespace troka::display {

class PngSurface : public Canvas {
 public:
  // A transparent picture of `width` × `height` pixels. A size cairo cannot hold (negative, or
  // over 32767) gives a surface whose drawing calls do nothing and whose encodePng() fails.
  PngSurface(int width, int height);
  ~PngSurface() override;

  int width() const { return width_; }
  int height() const { return height_; }

  // Paints every pixel with `color`, replacing what was there (transparency included).
  void clear(Color color);

  // The picture as a PNG file (8-bit RGBA). kInternal when cairo failed to draw or encode.
  Result<std::string> encodePng() const;
  // encodePng() into the file at `path`, replacing it. kUnavailable when it cannot be written.
  Status save(const std::string& path) const;

 private:
  cairo_surface_t* surface_;  // owned
  int width_;
  int height_;
};

}  // namespace troka::display
