#pragma once
// Small pictures made and read back by the display tests, through libraries independent of the
// code under test where it matters (libjpeg encodes, libpng through cairo decodes).

#include <cstdint>
#include <string>

#include "core/display/drawing.h"

namespace troka::display::fixtures {

enum class JpegColors { kRgb, kGray, kCmyk };
// A width × height JPEG file filled with `color` (its red channel as the level of a gray file;
// a CMYK file is written the way Adobe's software writes it, inks inverted).
std::string solidJpeg(int width, int height, Color color, JpegColors colors = JpegColors::kRgb);
// A width × height PNG file filled with `color`.
std::string solidPng(int width, int height, Color color);

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  // The colour at (x, y), alpha included, un-premultiplied.
  Color at(int x, int y) const;
  std::string pixels;  // cairo ARGB32, premultiplied
  int stride = 0;
};
DecodedPng decodePng(const std::string& bytes);

// Whether each channel of `actual` is within `tolerance` of `expected` (alpha ignored).
bool near(Color actual, Color expected, int tolerance = 12);

}  // namespace troka::display::fixtures
