#pragma once
// Finds the main face in a picture for the roster's photo cropper, with OpenCV's frontal-face
// Haar cascade (from the opencv-data package). OpenCV stays inside face_detection.cc.
// Thread-safe.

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

class FaceDetector {
 public:
  // Loads the cascade at `cascadeFile`; kUnavailable when it cannot be read.
  static Result<FaceDetector> load(const std::string& cascadeFile);
  // The cascade where Debian's opencv-data puts it.
  static std::string defaultCascadeFile();

  // The largest face in the JPEG or PNG `bytes`, or nullopt when there is none.
  // kInvalidArgument when the bytes are not a picture OpenCV can read.
  Result<std::optional<FaceBox>> detect(std::string_view bytes) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace troka::cloud
