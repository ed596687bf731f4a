#include "core/display/image_decode.h"

#include <cairo.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace troka::display {
namespace {

// Bigger pictures are refused rather than decoded: a 100-megapixel photo would need 400 MB.
constexpr uint64_t kMaxPixels = 50'000'000;

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(std::string_view bytes) {
  return bytes.size() >= 24 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

bool isJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff &&
         static_cast<unsigned char>(bytes[1]) == 0xd8 &&
         static_cast<unsigned char>(bytes[2]) == 0xff;
}

bool isWebp(std::string_view bytes) {
  return bytes.size() >= 16 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP";
}

uint32_t readBigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

Error invalid(std::string message) {
  return makeError(ErrorCode::kInvalidArgument, std::move(message));
}

// ---- PNG: cairo reads it through libpng ----

struct PngReader {
  std::string_view bytes;
  size_t offset = 0;
};

cairo_status_t readPngChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

Result<ImageSurface> decodePng(std::string_view bytes) {
  // The header's size is checked before libpng allocates the pixels.
  const uint64_t width = readBigEndian32(bytes, 16);
  const uint64_t height = readBigEndian32(bytes, 20);
  if (width * height > kMaxPixels) return invalid("PNG picture too large");
  PngReader reader{bytes};
  ImageSurface surface(cairo_image_surface_create_from_png_stream(readPngChunk, &reader));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return invalid(std::string("PNG picture unreadable: ") +
                   cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  return surface;
}

// ---- JPEG: libjpeg-turbo decodes straight into cairo's pixel layout ----

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

// Warnings about a damaged but still readable file are not worth a line on standard error.
void ignoreJpegMessage(j_common_ptr) {}

// Writes the pixel as cairo's RGB24 (native-endian 0xXXRRGGBB).
void putPixel(unsigned char* at, unsigned red, unsigned green, unsigned blue) {
  const uint32_t pixel = 0xff000000u | (red << 16) | (green << 8) | blue;
  std::memcpy(at, &pixel, 4);
}

// libjpeg reports errors by longjmp, so this function holds no object with a destructor: only C
// resources that the error branch releases itself. Returns null and fills `error` on failure.
cairo_surface_t* decodeJpegPixels(const unsigned char* data, unsigned long size, char* error,
                                  size_t errorSize) {
  jpeg_decompress_struct info;
  JpegErrorManager manager;
  cairo_surface_t* volatile surface = nullptr;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = onJpegError;
  manager.base.output_message = ignoreJpegMessage;
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface != nullptr) cairo_surface_destroy(surface);
    std::snprintf(error, errorSize, "JPEG picture unreadable: %s", manager.message);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  if (static_cast<uint64_t>(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    std::snprintf(error, errorSize, "JPEG picture too large");
    return nullptr;
  }
  // CMYK pictures are decoded as CMYK and converted below: libjpeg has no CMYK → RGB conversion.
  // Their 4 bytes per pixel fit a cairo row exactly, so the conversion happens in place.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    info.out_color_space = JCS_CMYK;
  } else {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.out_color_space = JCS_EXT_BGRX;
#else
    info.out_color_space = JCS_EXT_XRGB;
#endif
  }
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::snprintf(error, errorSize, "JPEG picture unusable: %s",
                  cairo_status_to_string(cairo_surface_status(surface)));
    cairo_surface_destroy(surface);
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Adobe's CMYK files store the inks inverted (0 = full ink); others store them as they are.
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    unsigned char* row = pixels + static_cast<size_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
    if (!cmyk) continue;
    for (unsigned x = 0; x < info.output_width; ++x) {
      unsigned char* at = row + 4 * x;
      unsigned ink[4];
      for (int i = 0; i < 4; ++i) ink[i] = inverted ? at[i] : 255u - at[i];
      putPixel(at, ink[0] * ink[3] / 255, ink[1] * ink[3] / 255, ink[2] * ink[3] / 255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

Result<ImageSurface> decodeJpeg(std::string_view bytes) {
  char error[JMSG_LENGTH_MAX + 64] = {};
  ImageSurface surface(decodeJpegPixels(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        bytes.size(), error, sizeof error));
  if (!surface) return invalid(error);
  // A copy of the file goes with the pixels; cairo frees it with the surface.
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (copy != nullptr) {
    std::memcpy(copy, bytes.data(), bytes.size());
    if (cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG, copy, bytes.size(),
                                    std::free, copy) != CAIRO_STATUS_SUCCESS) {
      std::free(copy);  // the pixels still draw; a PDF then stores them re-encoded
    }
  }
  return surface;
}

// ---- WebP: libwebp decodes into cairo's byte order, alpha premultiplied afterwards ----

Result<ImageSurface> decodeWebp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(data, bytes.size(), &width, &height)) return invalid("WebP picture unreadable");
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
    return invalid("WebP picture too large");
  ImageSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return invalid("WebP picture unusable");
  cairo_surface_flush(surface.get());
  unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const bool decoded = WebPDecodeBGRAInto(data, bytes.size(), pixels, size, stride) != nullptr;
#else
  const bool decoded = WebPDecodeARGBInto(data, bytes.size(), pixels, size, stride) != nullptr;
#endif
  if (!decoded) return invalid("WebP picture unreadable");
  // cairo keeps colours multiplied by their alpha; WebP gives them straight.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t alpha = p >> 24;
      if (alpha == 255) continue;
      const auto mul = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
      row[x] = (alpha << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) |
               mul(p & 0xff);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace

void SurfaceRelease::operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }

Result<ImageSurface> decodeImage(std::string_view bytes) {
  if (isPng(bytes)) return decodePng(bytes);
  if (isJpeg(bytes)) return decodeJpeg(bytes);
  if (isWebp(bytes)) return decodeWebp(bytes);
  return invalid("picture is neither PNG, JPEG nor WebP");
}

}  // namespace troka::display
