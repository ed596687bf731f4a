#pragma once
// Finds the main face in a picture for the roster's photo cropper, with OpenCV's frontal-face
// Haar cascade (from the opencv-data package). OpenCV stays inside face_detection.cc.
// Thread-safe.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace troka::cloud {

// A face as fractions of the picture's width and height.
struct FaceBox {
  double x = 0, y = 0, w = 0, h = 0;
};

// Width and height as a PNG's or a JPEG's header announces them, without decoding; nullopt for
// anything else.
struct PictureSize {
  std::int64_t width = 0, height = 0;
};
std::optional<PictureSize> announcedPictureSize(std::string_view bytes);

class FaceDetector {
 public:
  // Loads the cascade at `cascadeFile`; kUnavailable when it cannot be read.
  static Result<FaceDetector> load(const std::string& cascadeFile);
  // The cascade where Debian's opencv-data puts it.
  static std::string defaultCascadeFile();

  // Pictures larger than this are refused before they are decoded: a few kilobytes of PNG or
  // JPEG can announce gigapixels.
  static constexpr std::int64_t kMaxPixels = 4096LL * 4096;

  // The largest face in the JPEG or PNG `bytes`, or nullopt when there is none.
  // kInvalidArgument when the bytes are not a JPEG or PNG OpenCV can read, or announce more
  // than kMaxPixels.
  Result<std::optional<FaceBox>> detect(std::string_view bytes) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace troka::cloud
