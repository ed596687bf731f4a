/*
 * A 2D drawing canvas over a cairo context, with text laid out by Pango. The caller attaches a
 * cairo_t, which the canvas then owns, and issues shape, text, image and clip calls; each shape
 * builds a fresh path, fills and/or strokes it, and clears it. Inputs that would put cairo into
 * its error state are skipped, and drawingStatus reports the first error of any context attached
 * so far.
 */
#include "core/display/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/display/image_decode.h"

namespace troka::display {
namespace {

constexpr char kFontFamily[] = "DejaVu Sans";

bool isFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Colour channels are 0–255 and divided into cairo's 0–1 range; alpha is clamped, e.g. 1.5 becomes
// 1.
void setSource(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0,
                        std::clamp(color.alpha, 0.0, 1.0));
}

// A segment with a non-finite coordinate is dropped on its own and the rest of the path still
// draws; after a dropped moveTo, the next lineTo continues from the previous current point, or
// starts a subpath if there is none.
void appendPath(cairo_t* cr, const Path& path) {
  for (const Path::Segment& s : path.segments()) {
    switch (s.verb) {
      case Path::Verb::kMoveTo:
        if (isFinite(s.to)) cairo_move_to(cr, s.to.x, s.to.y);
        break;
      case Path::Verb::kLineTo:
        if (isFinite(s.to)) cairo_line_to(cr, s.to.x, s.to.y);
        break;
      case Path::Verb::kCurveTo:
        if (isFinite(s.to) && isFinite(s.control1) && isFinite(s.control2)) {
          cairo_curve_to(cr, s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.to.x,
                         s.to.y);
        }
        break;
      case Path::Verb::kArc:
        // cairo turns a negative or non-finite radius into an error that ends all drawing.
        if (!(s.radius > 0) || !std::isfinite(s.radius) || !isFinite(s.center)) break;
        if (s.counterclockwise) {
          cairo_arc_negative(cr, s.center.x, s.center.y, s.radius, s.startAngle, s.endAngle);
        } else {
          cairo_arc(cr, s.center.x, s.center.y, s.radius, s.startAngle, s.endAngle);
        }
        break;
      case Path::Verb::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

void applyStroke(cairo_t* cr, const Stroke& stroke) {
  setSource(cr, stroke.color);
  cairo_set_line_width(cr, std::max(0.0, stroke.width));
  // cairo refuses a pattern with a negative length or no length at all, and then stops drawing.
  const bool validDash =
      !stroke.dash.empty() &&
      std::all_of(stroke.dash.begin(), stroke.dash.end(),
                  [](double d) { return std::isfinite(d) && d >= 0; }) &&
      std::any_of(stroke.dash.begin(), stroke.dash.end(), [](double d) { return d > 0; });
  // The dash setting persists on the context, so an invalid or empty list clears any dash left by
  // an earlier stroke; e.g. {4, -1} or {0, 0} draws solid.
  if (validDash) {
    cairo_set_dash(cr, stroke.dash.data(), static_cast<int>(stroke.dash.size()), 0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Fills then strokes the current path as `paint` says, and clears it.
void paintPath(cairo_t* cr, const Paint& paint) {
  // The _preserve calls keep the path, so a stroke can follow a fill of the same outline; new_path
  // then discards it. With neither fill nor stroke the path is only cleared.
  if (paint.fill) {
    setSource(cr, *paint.fill);
    cairo_fill_preserve(cr);
  }
  if (paint.stroke) {
    applyStroke(cr, *paint.stroke);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

// The fraction of the text's width to shift left: 0, 0.5 or 1; e.g. a 40-unit-wide centred string
// starts 20 units left of its anchor.
double alignFactor(Align align) {
  switch (align) {
    case Align::kLeft:
      return 0;
    case Align::kCenter:
      return 0.5;
    case Align::kRight:
      return 1;
  }
  return 0;
}

PangoAlignment pangoAlignment(Align align) {
  switch (align) {
    case Align::kLeft:
      return PANGO_ALIGN_LEFT;
    case Align::kCenter:
      return PANGO_ALIGN_CENTER;
    case Align::kRight:
      return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

Canvas::Canvas(double fontUnit, double pixel) : fontUnit_(fontUnit), pixel_(pixel) {}

Canvas::~Canvas() {
  if (layout_ != nullptr) g_object_unref(layout_);
  if (cr_ != nullptr) cairo_destroy(cr_);
}

// Before the old context is destroyed, its error is kept in firstError_ if none was recorded yet;
// the clip depth restarts because its saves belonged to the old context.
void Canvas::attach(cairo_t* cr) {
  if (cr_ != nullptr) {
    if (firstError_ == CAIRO_STATUS_SUCCESS) firstError_ = cairo_status(cr_);
    cairo_destroy(cr_);
  }
  cr_ = cr;
  clipDepth_ = 0;
}

Status Canvas::drawingStatus() const {
  auto status = static_cast<cairo_status_t>(firstError_);
  if (status == CAIRO_STATUS_SUCCESS && cr_ != nullptr) status = cairo_status(cr_);
  if (status == CAIRO_STATUS_SUCCESS) return Status::Ok();
  return makeError(ErrorCode::kInternal,
                   std::string("drawing failed: ") + cairo_status_to_string(status));
}

void Canvas::line(Point from, Point to, const Stroke& stroke) {
  path(Path().moveTo(from).lineTo(to), Paint{std::nullopt, stroke});
}

// Square corners use cairo's rectangle directly; rounded ones go through Path, so appendPath's
// finite checks apply only to them.
void Canvas::rect(const Rect& rect, const Paint& paint, double cornerRadius) {
  if (cornerRadius > 0) {
    path(Path::rectangle(rect, cornerRadius), paint);
    return;
  }
  cairo_rectangle(cr_, rect.x, rect.y, rect.width, rect.height);
  paintPath(cr_, paint);
}

void Canvas::circle(Point center, double radius, const Paint& paint) {
  if (!(radius > 0)) return;
  path(Path::circle(center, radius), paint);
}

void Canvas::path(const Path& path, const Paint& paint) {
  cairo_new_path(cr_);
  appendPath(cr_, path);
  paintPath(cr_, paint);
}

void Canvas::setUpLayout(std::string_view utf8, const TextStyle& style) {
  // The layout and its context are built once per canvas and reused; later calls only change font,
  // alignment and text.
  if (layout_ == nullptr) {
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted metrics make widths proportional to the size on every surface and at any scale,
    // so what textWidth() measures for a PDF is also what a PNG of the same page shows.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Pango rounds glyph positions to whole user units by default: whole millimetres on a page.
    pango_context_set_round_glyph_positions(context, FALSE);
    layout_ = pango_layout_new(context);
    g_object_unref(context);
  }

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family_static(font, kFontFamily);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // style.size is multiplied by fontUnit_ and converted to Pango units; e.g. size 10 with
  // fontUnit_ 0.35 gives an absolute size of 3.5 user units.
  pango_font_description_set_absolute_size(font, style.size * fontUnit_ * PANGO_SCALE);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);
  pango_layout_set_alignment(layout_, pangoAlignment(style.align));

  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
  } else {
    gchar* valid = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    pango_layout_set_text(layout_, valid, -1);
    g_free(valid);
  }
}

void Canvas::text(Point at, std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || !(style.size > 0) || !isFinite(at) || !std::isfinite(style.angle)) return;
  // Save and restore keep the translation and rotation local to this string; the angle is in
  // degrees, turning about the anchor point.
  cairo_save(cr_);
  cairo_translate(cr_, at.x, at.y);
  if (style.angle != 0) cairo_rotate(cr_, style.angle * std::numbers::pi / 180);
  setUpLayout(utf8, style);
  pango_cairo_update_layout(cr_, layout_);

  // Pango draws from the layout's top-left, so dx and dy shift that corner to put the anchor where
  // baseline and align ask; e.g. kTop with logical.y 0 gives dy 0, kMiddle with a height of 12
  // gives dy -6.
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  const double top = static_cast<double>(logical.y) / PANGO_SCALE;
  const double height = static_cast<double>(logical.height) / PANGO_SCALE;
  double dy = 0;
  switch (style.baseline) {
    case Baseline::kAlphabetic:
      dy = -static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE;
      break;
    case Baseline::kTop:
      dy = -top;
      break;
    case Baseline::kMiddle:
      dy = -(top + height / 2);
      break;
    case Baseline::kBottom:
      dy = -(top + height);
      break;
  }
  const double dx = -static_cast<double>(logical.x) / PANGO_SCALE -
                    alignFactor(style.align) * logical.width / PANGO_SCALE;
  cairo_move_to(cr_, dx, dy);
  setSource(cr_, style.color);
  pango_cairo_show_layout(cr_, layout_);
  cairo_restore(cr_);
}

// Measures with the same layout set-up as text() but never touches cr_, so it works before attach;
// the width ignores rotation.
double Canvas::textWidth(std::string_view utf8, const TextStyle& style) {
  if (utf8.empty() || !(style.size > 0)) return 0;
  setUpLayout(utf8, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

Status Canvas::image(std::string_view bytes, const Rect& box) {
  Result<ImageSurface> decoded = decodeImage(bytes);
  if (!decoded) return decoded.error();
  if (!(box.width > 0) || !(box.height > 0) || !isFinite({box.x, box.y}) ||
      !isFinite({box.width, box.height})) {
    return Status::Ok();  // nothing to cover; a zero scale would put cairo in an error state
  }
  cairo_surface_t* picture = decoded->get();
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  cairo_save(cr_);
  cairo_translate(cr_, box.x, box.y);
  // Stretches the picture's pixel size to the box, even when aspect ratios differ; e.g. a 200x100
  // image in a 50x50 box scales by 0.25 and 0.5.
  cairo_scale(cr_, box.width / width, box.height / height);
  cairo_set_source_surface(cr_, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr_, 0, 0, width, height);
  cairo_fill(cr_);
  cairo_restore(cr_);
  return Status::Ok();
}

void Canvas::pushClip(const Path& clip) {
  cairo_save(cr_);
  cairo_new_path(cr_);
  appendPath(cr_, clip);
  cairo_clip(cr_);
  ++clipDepth_;
}

void Canvas::popClip() {
  if (clipDepth_ == 0) return;  // an unmatched restore would stop all drawing on this page
  cairo_restore(cr_);
  --clipDepth_;
}

}  // namespace troka::display
