/*
 * Decodes a picked picture into a cairo surface and draws it again into new opaque surfaces, which
 * libjpeg encodes as JPEG. Two outputs are made: the cropped portrait at a placement, or a
 * downscaled copy. canvas makes the target, and paint fills it with the background and draws the
 * source moved and scaled. encodeJpeg then hands the surface's rows to compressRows. Failures come
 * back as a Result error or as false, not as exceptions.
 */
#include "roster/photo_image.h"

#include <cairo.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace troka::roster {
namespace {

// libjpeg's error manager followed by a jump target. onJpegError casts the err pointer back to
// this struct, which works because base is its first member.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back into
// compressRows.
[[noreturn]] void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg reports errors by longjmp: nothing here has a destructor between setjmp and the end.
// Answers false on failure; `out` and `outSize` are libjpeg's buffer either way (to free).
bool compressRows(const unsigned char* pixels, int stride, int width, int height, int quality,
                  unsigned char** out, unsigned long* outSize) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = onJpegError;
  // setjmp returns nonzero when libjpeg fails. The compressor is then destroyed and false is
  // returned.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // Four bytes per pixel, one of them unused, as in cairo's RGB24 format.
  info.input_components = 4;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  info.in_color_space = JCS_EXT_BGRX;  // cairo's RGB24 in memory order
#else
  info.in_color_space = JCS_EXT_XRGB;
#endif
  jpeg_set_defaults(&info);
  // Out-of-range qualities are clamped: 0 becomes 1 and 120 becomes 100.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are stride bytes apart, and cairo may pad a row beyond 4 × width.
    auto* row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(info.next_scanline) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

Result<std::string> encodeJpeg(cairo_surface_t* surface, int quality) {
  // Pending cairo drawing must reach the pixel memory before libjpeg reads it directly.
  cairo_surface_flush(surface);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool ok =
      compressRows(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                   cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
                   quality, &out, &size);
  // The encoded bytes are copied out, and libjpeg's buffer is freed on success and failure alike.
  std::string bytes = ok && out ? std::string(reinterpret_cast<char*>(out), size) : std::string();
  std::free(out);
  if (!ok) return makeError(ErrorCode::kInternal, "JPEG encoding failed");
  return bytes;
}

// An opaque picture of the given size, or an error when cairo cannot make it.
Result<display::ImageSurface> canvas(int width, int height) {
  // RGB24 has no alpha, so the output is opaque.
  display::ImageSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return makeError(ErrorCode::kInternal, "picture too large to draw");
  return surface;
}

// Paints `source` at `placement` onto `target`, over `background`; false when cairo failed.
bool paint(cairo_surface_t* target, cairo_surface_t* source, cropper::Placement placement,
           unsigned background) {
  cairo_t* cr = cairo_create(target);
  // Splits 0xRRGGBB into three channels between 0 and 1, so 0xffffff gives white.
  cairo_set_source_rgb(cr, ((background >> 16) & 0xff) / 255.0, ((background >> 8) & 0xff) / 255.0,
                       (background & 0xff) / 255.0);
  cairo_paint(cr);
  // Translate, then scale: a source pixel (px, py) lands at (x + scale·px, y + scale·py).
  cairo_translate(cr, placement.x, placement.y);
  cairo_scale(cr, placement.scale, placement.scale);
  cairo_set_source_surface(cr, source, 0, 0);
  // Scaling down by more than half: a box filter over the source, not every other pixel. Padded
  // and filled over the picture's own rectangle, so its edges do not fade into the background.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(source),
                  cairo_image_surface_get_height(source));
  cairo_fill(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  return ok;
}

}  // namespace

Result<PhotoPicture> PhotoPicture::decode(std::string_view bytes) {
  auto surface = display::decodeImage(bytes);
  if (!surface) return surface.error();
  PhotoPicture picture;
  picture.width_ = cairo_image_surface_get_width(surface->get());
  picture.height_ = cairo_image_surface_get_height(surface->get());
  // A zero-sized result is refused even when the decoder reported success.
  if (picture.width_ <= 0 || picture.height_ <= 0)
    return makeError(ErrorCode::kInvalidArgument, "empty picture");
  picture.surface_ = std::move(*surface);
  return picture;
}

Result<std::string> PhotoPicture::renderCrop(cropper::Placement placement, cropper::Size frame,
                                             cropper::Size output, unsigned background,
                                             int quality) const {
  const int width = static_cast<int>(std::lround(output.width));
  const int height = static_cast<int>(std::lround(output.height));
  // A zero frame width would divide by zero in the ratio below.
  if (frame.width <= 0 || width <= 0 || height <= 0)
    return makeError(ErrorCode::kInternal, "empty frame");
  auto target = canvas(width, height);
  if (!target) return target.error();
  // The placement is in frame units and is passed through cropper::scaled with output over frame
  // width: 600 / 300 = 2 for a 300-wide frame.
  if (!paint(target->get(), surface_.get(), cropper::scaled(placement, output.width / frame.width),
             background)) {
    return makeError(ErrorCode::kInternal, "picture could not be drawn");
  }
  return encodeJpeg(target->get(), quality);
}

Result<PhotoPicture::Shrunk> PhotoPicture::shrunk(int longestSide, int quality) const {
  // The factor never exceeds 1. 1280 × 960 at 640 gives 0.5, hence 640 × 480, while 300 × 200
  // keeps a factor of 1.
  const double factor = std::min(1.0, static_cast<double>(longestSide) / std::max(width_, height_));
  Shrunk out;
  // At least one pixel per side, so a very thin picture still gives a canvas cairo can make.
  out.width = std::max(1, static_cast<int>(std::lround(width_ * factor)));
  out.height = std::max(1, static_cast<int>(std::lround(height_ * factor)));
  auto target = canvas(out.width, out.height);
  if (!target) return target.error();
  // The picture is drawn at the origin, scaled by factor, over white.
  if (!paint(target->get(), surface_.get(), {factor, 0, 0}, 0xffffff))
    return makeError(ErrorCode::kInternal, "picture could not be drawn");
  auto jpeg = encodeJpeg(target->get(), quality);
  if (!jpeg) return jpeg.error();
  out.jpeg = std::move(*jpeg);
  return out;
}

}  // namespace troka::roster
