#pragma once
// The pictures behind a player's photo: reading a picked file, the cropped portrait the cropper
// exports and the small copy sent to face detection. JPEG out; JPEG, PNG or WebP in.
// Not thread-safe: a picture belongs to one core.

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/display/image_decode.h"
#include "roster/cropper_geometry.h"

namespace troka::roster {

class PhotoPicture {
 public:
  // Decodes a picked file. kInvalidArgument when it is not a readable JPEG, PNG or WebP picture.
  static Result<PhotoPicture> decode(std::string_view bytes);

  cropper::Size size() const { return {static_cast<double>(width_), static_cast<double>(height_)}; }

  // What `frame` shows with the picture at `placement`, drawn into an `output` picture (the same
  // shape as the frame) on `background` (0xRRGGBB), as JPEG at `quality` (0..100).
  // kInternal when the picture cannot be drawn or encoded.
  Result<std::string> renderCrop(cropper::Placement placement, cropper::Size frame,
                                 cropper::Size output, unsigned background, int quality) const;

  struct Shrunk {
    std::string jpeg;
    int width = 0;
    int height = 0;
  };
  // The whole picture scaled down so its longer side is at most `longestSide` pixels (never
  // enlarged), as JPEG at `quality`.
  Result<Shrunk> shrunk(int longestSide, int quality) const;

 private:
  display::ImageSurface surface_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace troka::roster
