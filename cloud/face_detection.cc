/*
 * Finds the largest face in a PNG or JPEG picture. detect first reads the size the header
 * announces, through announcedPictureSize, and refuses oversized pictures before any decoding. It
 * then decodes to grayscale, equalizes the histogram and runs the cascade while holding the shared
 * mutex. Copies of a FaceDetector share one State, so they share one cascade and one lock. A
 * detector gets its State only from load.
 */
#include "cloud/face_detection.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <vector>

namespace troka::cloud {

struct FaceDetector::State {
  std::mutex mutex;  // a cascade is not safe to run from two threads at once
  cv::CascadeClassifier cascade;
};

std::string FaceDetector::defaultCascadeFile() {
  return "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
}

Result<FaceDetector> FaceDetector::load(const std::string& cascadeFile) {
  FaceDetector detector;
  detector.state_ = std::make_shared<State>();
  try {
    if (!detector.state_->cascade.load(cascadeFile))
      return makeError(ErrorCode::kUnavailable, "face cascade unreadable: " + cascadeFile);
  } catch (const cv::Exception& e) {
    return makeError(ErrorCode::kUnavailable, std::string("face cascade unreadable: ") + e.what());
  }
  return detector;
}

std::optional<PictureSize> announcedPictureSize(std::string_view bytes) {
  auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  auto big16 = [&](std::size_t i) { return std::int64_t{byteAt(i)} << 8 | byteAt(i + 1); };
  // Both helpers widen to int64 before shifting, so four bytes 00 00 01 00 give 256 without sign
  // trouble.
  auto big32 = [&](std::size_t i) { return big16(i) << 16 | big16(i + 2); };
  // PNG: the signature, then the IHDR chunk, whose data starts with width and height.
  if (bytes.size() >= 24 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n" &&
      bytes.substr(12, 4) == "IHDR") {
    // After the 8-byte signature come the chunk's 4-byte length and its 4-byte type, so width sits
    // at offset 16 and height at 20.
    return PictureSize{big32(16), big32(20)};
  }
  // JPEG: segments after the start marker until a start-of-frame (SOF0…SOF15 but DHT, JPG and
  // DAC), whose data holds precision, height and width.
  if (bytes.size() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8) return std::nullopt;
  std::size_t at = 2;
  // Four bytes are needed to read the marker pair and the 16-bit length.
  while (at + 4 <= bytes.size()) {
    if (byteAt(at) != 0xFF) return std::nullopt;
    const std::uint8_t marker = byteAt(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The length counts its own two bytes but not the marker. With at=2 and length 16, the next
    // marker is at 20.
    const std::int64_t length = big16(at + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      // Frame data is precision at at+4, height at at+5 and width at at+7, so nine bytes must be
      // present.
      if (at + 9 > bytes.size()) return std::nullopt;
      return PictureSize{big16(at + 7), big16(at + 5)};
    }
    // A length under 2 would not move past the length field itself.
    if (length < 2) return std::nullopt;
    at += 2 + static_cast<std::size_t>(length);
  }
  return std::nullopt;
}

Result<std::optional<FaceBox>> FaceDetector::detect(std::string_view bytes) const {
  const auto size = announcedPictureSize(bytes);
  if (!size) return makeError(ErrorCode::kInvalidArgument, "picture unreadable");
  // For example, 100000×100000 is 1e10, well above 16,777,216.
  if (size->width * size->height > kMaxPixels)
    return makeError(ErrorCode::kInvalidArgument, "picture too large");
  try {
    // The Mat wraps the caller's bytes without copying, and imdecode only reads them.
    const cv::Mat encoded(1, static_cast<int>(bytes.size()), CV_8UC1,
                          const_cast<char*>(bytes.data()));
    const cv::Mat picture = cv::imdecode(encoded, cv::IMREAD_GRAYSCALE);
    if (picture.empty()) return makeError(ErrorCode::kInvalidArgument, "picture unreadable");
    cv::Mat gray;
    cv::equalizeHist(picture, gray);
    std::vector<cv::Rect> faces;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      // Faces under 1/20 of the shorter side are noise at the sizes the cropper sends.
      const int smallest = std::max(24, std::min(gray.cols, gray.rows) / 20);
      state_->cascade.detectMultiScale(gray, faces, 1.1, 5, 0, cv::Size(smallest, smallest));
    }
    if (faces.empty()) return std::optional<FaceBox>();
    const cv::Rect& largest =
        *std::max_element(faces.begin(), faces.end(),
                          [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
    const double width = gray.cols;
    const double height = gray.rows;
    // A face at x=100 in a 400-wide picture gives x=0.25.
    return std::optional<FaceBox>(FaceBox{largest.x / width, largest.y / height,
                                          largest.width / width, largest.height / height});
  } catch (const cv::Exception& e) {
    return makeError(ErrorCode::kInvalidArgument, std::string("picture unreadable: ") + e.what());
  }
}

}  // namespace troka::cloud
