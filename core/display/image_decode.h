#pragma once
// Turns PNG, JPEG or WebP bytes into a cairo image surface for the canvas. A decoded JPEG keeps its
// original bytes attached as JPEG mime data, so a PDF embeds the file as it is (DCT, the quality
// the photographer chose) while a PNG surface paints its pixels.

#include <memory>
#include <string_view>

#include "base/result.h"

typedef struct _cairo_surface cairo_surface_t;

namespace troka::display {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const;
};
using ImageSurface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// Decodes `bytes`, recognising the format from its signature. kInvalidArgument when the bytes are
// neither PNG, JPEG nor WebP, are damaged, or describe a picture over 50 megapixels.
Result<ImageSurface> decodeImage(std::string_view bytes);

}  // namespace troka::display
