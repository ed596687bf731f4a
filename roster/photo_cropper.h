#pragma once
// openPhotoCropper: the 3:4 portrait cropper of a player's photo. The picture is decoded and
// exported here; the page only shows it and reports the user's gestures (the "cropper" hooks of
// the page client), and every placement it shows comes from cropper_geometry. While the cropper
// is open, the face detection server function may re-place the picture once, unless the user
// already moved it.
// Not thread-safe: one cropper belongs to one core.

#include <functional>
#include <optional>
#include <string>

#include "roster/cropper_geometry.h"
#include "roster/photo_image.h"

namespace troka {

class Core;
class Html;
struct PageEvent;

class PhotoCropper {
 public:
  struct Options {
    std::optional<cropper::FaceBox> faceBox;  // a face already known: no detection
    bool autoDetect = true;
  };
  // The exported JPEG, or nothing when the user cancelled.
  using Done = std::function<void(std::optional<std::string> jpeg)>;

  explicit PhotoCropper(Core& core);

  // Opens on picture bytes. An unreadable picture shows "Image illisible." and ends with nothing.
  void openPhotoCropper(std::string_view bytes, Options options, Done done);
  // Opens on the picture at `address` (http or https), which the page fetches afresh with a
  // cache-breaking parameter.
  void openPhotoCropperAt(const std::string& address, Options options, Done done);

  bool isOpen() const { return open_; }
  void render(Html& h) const;

 private:
  void onFetched(const PageEvent& e);
  void onGesture(const PageEvent& e);
  void place(cropper::Placement placement);
  void detectFace();
  void finish(std::optional<std::string> jpeg);
  std::string hintText() const;

  Core& core_;
  bool open_ = false;
  bool fetching_ = false;
  bool shown_ = false;    // the page has the picture and its first placement
  bool touched_ = false;  // the user moved or zoomed it
  int session_ = 0;       // answers for an earlier opening are ignored
  enum class Hint { kGestures, kDetecting, kFaceFound } hint_ = Hint::kGestures;
  Options options_;
  Done done_;
  std::string source_;  // the picture as a data address for the page
  std::optional<roster::PhotoPicture> picture_;
  cropper::Size frame_ = cropper::frameFor(380);
  cropper::Placement placement_;
};

}  // namespace troka
