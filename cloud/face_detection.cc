#include "cloud/face_detection.h"

#include <algorithm>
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

Result<std::optional<FaceBox>> FaceDetector::detect(std::string_view bytes) const {
  try {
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
    return std::optional<FaceBox>(FaceBox{largest.x / width, largest.y / height,
                                          largest.width / width, largest.height / height});
  } catch (const cv::Exception& e) {
    return makeError(ErrorCode::kInvalidArgument, std::string("picture unreadable: ") + e.what());
  }
}

}  // namespace troka::cloud
