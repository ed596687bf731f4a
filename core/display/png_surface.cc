/*
 * A pixel canvas backed by a cairo ARGB32 image surface. The constructor creates the surface and
 * attaches a context to it, drawing goes through the canvas calls, and encodePng() flushes the
 * surface and streams its pixels out as PNG. The destructor detaches the context before destroying
 * the surface it draws on.
 */
#include "core/display/png_surface.h"

#include <cairo.h>

#include "core/display/cairo_output.h"

namespace troka::display {
PngSurface::PngSurface(int width, int height)
    : Canvas(/*fontUnit=*/1, /*pixel=*/1),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      width_(width),
      height_(height) {
  attach(cairo_create(surface_));
}

PngSurface::~PngSurface() {
  attach(nullptr);
  cairo_surface_destroy(surface_);
}

void PngSurface::clear(Color color) {
  cairo_t* cr = context();
  cairo_save(cr);
  // SOURCE replaces pixels instead of blending, so a translucent colour leaves translucent pixels;
  // save and restore keep the operator and source from reaching later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.alpha);
  cairo_paint(cr);
  cairo_restore(cr);
}

Result<std::string> PngSurface::encodePng() const {
  if (Status drawn = drawingStatus(); !drawn) return drawn.error();
  // Flushing makes any pending cairo drawing reach the pixels before they are encoded.
  cairo_surface_flush(surface_);
  std::string bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface_, appendToString, &bytes);
  if (status != CAIRO_STATUS_SUCCESS) {
    return makeError(ErrorCode::kInternal,
                     std::string("PNG not written: ") + cairo_status_to_string(status));
  }
  return bytes;
}

Status PngSurface::save(const std::string& path) const {
  Result<std::string> bytes = encodePng();
  if (!bytes) return bytes.error();
  return writeFile(path, *bytes);
}

}  // namespace troka::display
