#pragma once
// Draw calls on a cairo-backed page: the one implementation of shapes, text and pictures behind the
// PDF writer and the PNG surface, so a chart or a court looks the same in a document and a picture.
//
// Coordinates are in the surface's user unit from its top-left corner, y downwards: millimetres on
// a PDF page, pixels on a PNG. Text sizes are in its font unit: points on a PDF page, pixels on a
// PNG. Text is set by pango in DejaVu Sans with unhinted metrics, so a width measured here is the
// width drawn on either surface. Drawing calls do not report cairo failures one by one: the surface
// keeps the first error and its owner returns it when the document or picture is produced.
// Not thread-safe: a canvas belongs to one thread.

#include <string_view>

#include "base/result.h"
#include "core/display/drawing.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace troka::display {

class Canvas {
 public:
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  virtual ~Canvas();

  // User units per font-size unit (25.4 / 72 on a PDF page: points to millimetres).
  double fontUnit() const { return fontUnit_; }
  // User units per CSS pixel (25.4 / 96 on a PDF page), the size a chart laid out in pixels takes.
  double pixel() const { return pixel_; }

  void line(Point from, Point to, const Stroke& stroke);
  void rect(const Rect& rect, const Paint& paint, double cornerRadius = 0);
  void circle(Point center, double radius, const Paint& paint);
  void path(const Path& path, const Paint& paint);

  // Writes one run of UTF-8 text anchored at `at` as the style's alignment and baseline say.
  // Invalid UTF-8 sequences are shown as replacement characters.
  void text(Point at, std::string_view utf8, const TextStyle& style);
  // The advance width of `utf8` in user units; the style's alignment and angle play no part.
  double textWidth(std::string_view utf8, const TextStyle& style);

  // Draws PNG or JPEG bytes stretched over `box`. kInvalidArgument, drawing nothing, when the bytes
  // are neither format, do not decode, or describe a picture over 50 megapixels.
  Status image(std::string_view bytes, const Rect& box);

  // Limits drawing to the inside of `clip` (intersected with any clip already pushed) until the
  // matching popClip(). Pushes and pops must pair up within one page.
  void pushClip(const Path& clip);
  void popClip();

 protected:
  Canvas(double fontUnit, double pixel);
  // Sends drawing to `cr` from now on. The canvas takes over the caller's reference and releases
  // the context it held before.
  void attach(cairo_t* cr);
  cairo_t* context() const { return cr_; }
  // The first error cairo met on any context this canvas drew with; kInternal.
  Status drawingStatus() const;

 private:
  // Prepares layout_ for `utf8` in `style`'s font.
  void setUpLayout(std::string_view utf8, const TextStyle& style);

  cairo_t* cr_ = nullptr;
  PangoLayout* layout_ = nullptr;  // reused by every text call; created on first use
  int clipDepth_ = 0;              // pushClip() calls not yet popped on the current context
  int firstError_ = 0;             // a cairo_status_t kept from a context already released
  double fontUnit_;
  double pixel_;
};

}  // namespace troka::display
