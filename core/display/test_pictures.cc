/*
 * Builds solid-colour JPEG and PNG pictures in memory and reads PNG bytes back into pixels so
 * tests can check colours. solidJpeg drives libjpeg's compressor into a heap buffer. solidPng
 * paints a cairo surface and streams it out as PNG. decodePng streams bytes into a cairo ARGB32
 * surface and copies its rows. DecodedPng::at un-premultiplies one pixel of those rows, and near
 * compares two colours. Each function releases its library objects before it returns, so callers
 * only handle strings.
 */
#include "core/display/test_pictures.h"

#include <cairo.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace troka::display::fixtures {

// jpeg_mem_dest lets libjpeg allocate and grow `buffer` itself; `buffer` and `size` are read only
// after jpeg_finish_compress.
std::string solidJpeg(int width, int height, Color color, JpegColors colors) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  std::vector<unsigned char> pixel;
  switch (colors) {
    case JpegColors::kRgb:
      info.in_color_space = JCS_RGB;
      pixel = {color.r, color.g, color.b};
      break;
    case JpegColors::kGray:
      info.in_color_space = JCS_GRAYSCALE;
      pixel = {color.r};
      break;
    case JpegColors::kCmyk:
      info.in_color_space = JCS_CMYK;
      pixel = {color.r, color.g, color.b, 255};  // inverted inks: no cyan is 255, no black 255
      break;
  }
  // The component count follows the pixel layout: 3 for RGB, 1 for gray, 4 for CMYK.
  // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
  // before it.
  info.input_components = static_cast<int>(pixel.size());
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row;
  // A single row holds `width` copies of the pixel, for example 12 bytes for a 4-pixel RGB row.
  // Because the picture is uniform, the same row is written for every scanline.
  for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer libjpeg allocated is copied into the string, then released with free.
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

std::string solidPng(int width, int height, Color color) {
  // cairo_set_source_rgb takes channels from 0 to 1 and paints opaque, so 128 becomes about 0.502
  // and alpha is full.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  // The write callback appends each chunk to `bytes` through the closure pointer and always
  // reports success.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

Color DecodedPng::at(int x, int y) const {
  uint32_t pixel;
  // The byte offset is y*stride + 4*x; for example x=2, y=1 and stride 40 give 48. ARGB32 stores
  // each pixel as a native-endian 32-bit word, so alpha is the top byte, red sits at shift 16,
  // green at 8 and blue at 0.
  std::memcpy(&pixel, pixels.data() + static_cast<size_t>(y) * stride + 4 * x, 4);
  const unsigned alpha = pixel >> 24;
  const auto channel = [&](int shift) {
    const unsigned value = (pixel >> shift) & 0xff;
    // Channels are stored premultiplied, so value*255/alpha undoes it: 64 at alpha 128 gives 127.
    // A fully transparent pixel returns 0 rather than dividing by zero.
    return static_cast<uint8_t>(alpha == 0 ? 0 : value * 255 / alpha);
  };
  return {channel(16), channel(8), channel(0), alpha / 255.0};
}

DecodedPng decodePng(const std::string& bytes) {
  struct Reader {
    const std::string* bytes;
    size_t offset;
  } reader{&bytes, 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        // When fewer than `length` bytes remain, the read fails, and cairo hands back a surface in
        // an error status.
        if (r->bytes->size() - r->offset < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->offset, length);
        r->offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  DecodedPng decoded;
  // The result is filled only on success. On a failed decode `ok` stays false, the sizes stay 0
  // and `pixels` stays empty. The flush runs before the data is read.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    decoded.ok = true;
    decoded.width = cairo_image_surface_get_width(surface);
    decoded.height = cairo_image_surface_get_height(surface);
    decoded.stride = cairo_image_surface_get_stride(surface);
    // All stride*height bytes are copied, row padding included, so at() can index with the same
    // stride.
    decoded.pixels.assign(reinterpret_cast<const char*>(cairo_image_surface_get_data(surface)),
                          static_cast<size_t>(decoded.stride) * decoded.height);
  }
  cairo_surface_destroy(surface);
  return decoded;
}

// Alpha is not compared. For example, red 200 against 190 differs by 10, which is within the
// default tolerance of 12.
bool near(Color actual, Color expected, int tolerance) {
  return std::abs(actual.r - expected.r) <= tolerance &&
         std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance;
}

}  // namespace troka::display::fixtures
