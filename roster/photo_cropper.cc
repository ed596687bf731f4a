/*
 * Drives one photo cropper session. It decodes the picture and sends it to the page's cropper
 * hooks. Each gesture the page reports becomes a new placement through the cropper geometry
 * helpers, and on validation the crop is exported as JPEG to the caller's Done callback. Opening
 * from an address first asks the page to fetch the file, then reopens on its bytes. Each opening
 * and each finish bumps session_, so a face detection answer belonging to an earlier opening is
 * dropped. finish clears the state and calls Done at most once, with the JPEG or with nothing.
 */
#include "roster/photo_cropper.h"

#include <cmath>

#include "base/base64.h"
#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "roster/photo_rules.h"

namespace troka {
namespace {

// The exported portrait: twice the widest frame, on the application's night blue.
constexpr cropper::Size kOutput{600, 800};
constexpr unsigned kBackground = 0x0b1220;
constexpr int kOutputQuality = 90;
// What face detection receives.
constexpr int kDetectionSide = 640;
constexpr int kDetectionQuality = 85;

// Accepts a JSON number or a numeric string, and gives 0 for a missing name or a non-object
// argument. A string is parsed from its start, so "12.5px" gives 12.5 and "abc" gives 0.
double numberArg(const Json& args, const char* name) {
  auto it = args.is_object() ? args.find(name) : args.end();
  if (it == args.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    char* end = nullptr;
    const std::string text = it->get<std::string>();
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : 0;
  }
  return 0;
}

// The reply is used only when box has numeric x, y, w and h, with w and h in (0, 1], the fractions
// detection answers in. x and y are not range-checked here.
std::optional<cropper::FaceBox> faceBoxOf(const Json& reply) {
  const Json box = reply.is_object() ? reply.value("box", Json()) : Json();
  if (!box.is_object()) return std::nullopt;
  cropper::FaceBox face;
  for (auto [name, field] :
       {std::pair{"x", &face.x}, {"y", &face.y}, {"w", &face.w}, {"h", &face.h}}) {
    if (!box.contains(name) || !box[name].is_number()) return std::nullopt;
    *field = box[name].get<double>();
  }
  if (face.w <= 0 || face.h <= 0 || face.w > 1 || face.h > 1) return std::nullopt;
  return face;
}

}  // namespace

PhotoCropper::PhotoCropper(Core& core) : core_(core) {
  core_.onAction("roster-cropper-gesture", [this](const PageEvent& e) { onGesture(e); });
  core_.onAction("roster-cropper-zoom", [this](const PageEvent& e) {
    if (!open_ || !picture_) return;
    // The slider counts as a user move, so a later face detection answer no longer re-places the
    // picture.
    touched_ = true;
    place(cropper::zoomTo(placement_, numberArg(e.args, "value"), picture_->size(), frame_));
  });
  core_.onAction("roster-cropper-fetched", [this](const PageEvent& e) { onFetched(e); });
  core_.onAction("roster-cropper-ok", [this](const PageEvent&) {
    // Export waits for shown_, since until the page reports ready, frame_ is still the default
    // frameFor(380) and not the stage's real size.
    if (!open_ || !picture_ || !shown_) return;
    auto jpeg = picture_->renderCrop(placement_, frame_, kOutput, kBackground, kOutputQuality);
    if (!jpeg) {
      log::warn("roster", "recadrage : " + jpeg.error().message);
      core_.showToast(core_._tkT("x.47482c8a",
                                 "Recadrage impossible sur cette photo (cache image). Réessaie en "
                                 "ré-important le fichier."),
                      "error", 5000);
      // A failed export closes the cropper with nothing, as a cancel does.
      return finish(std::nullopt);
    }
    finish(std::move(*jpeg));
  });
  core_.onAction("roster-cropper-cancel", [this](const PageEvent&) {
    if (open_) finish(std::nullopt);
  });
}

void PhotoCropper::openPhotoCropper(std::string_view bytes, Options options, Done done) {
  // Opening over an open cropper first ends the previous session with nothing, so its Done is
  // answered before the new one is kept.
  if (open_) finish(std::nullopt);
  auto picture = roster::PhotoPicture::decode(bytes);
  if (!picture) {
    log::info("roster", "photo illisible : " + picture.error().message);
    core_.showToast(core_._tkT("x.88845dfa", "Image illisible."), "error");
    // Done is called directly here because no state was changed, so finish has nothing to clear.
    if (done) done(std::nullopt);
    return;
  }
  // The session changes before the picture goes to the page, so any detection still pending for
  // the last opening is ignored.
  ++session_;
  open_ = true;
  fetching_ = false;
  shown_ = false;
  touched_ = false;
  hint_ = Hint::kGestures;
  options_ = std::move(options);
  done_ = std::move(done);
  picture_ = std::move(*picture);
  source_ = "data:" + roster::sniffPictureType(bytes) + ";base64," + base64Encode(bytes);
  // This first placement uses the current frame. It is computed again when the page reports its
  // real window width.
  placement_ = cropper::initialPlacement(picture_->size(), frame_, options_.faceBox);
  // The page loads the picture into the stage, then reports its window's width ("ready").
  core_.command("hook", {{"name", "cropperOpen"},
                         {"selector", "#cropper-stage"},
                         {"src", source_},
                         {"report", "roster-cropper-gesture"}});
}

void PhotoCropper::openPhotoCropperAt(const std::string& address, Options options, Done done) {
  if (open_) finish(std::nullopt);
  ++session_;
  open_ = true;
  // fetching_ lets onFetched accept the page's answer, and makes render show "…" as the hint until
  // the bytes arrive.
  fetching_ = true;
  shown_ = false;
  // With no picture, gestures, zoom and OK are ignored until the cropper reopens on the fetched
  // bytes.
  picture_.reset();
  options_ = std::move(options);
  done_ = std::move(done);
  core_.command("hook", {{"name", "cropperFetch"},
                         {"url", roster::withCacheBreaker(address, core_.scheduler().now())},
                         {"report", "roster-cropper-fetched"}});
}

void PhotoCropper::onFetched(const PageEvent& e) {
  if (!open_ || !fetching_) return;
  const std::optional<PageFile> file = e.file();
  if (!file || file->tooLarge || file->bytes.empty()) {
    // The page could not read the stored picture (network, or an address it may not fetch).
    core_.showToast(core_._tkT("x.47482c8a",
                               "Recadrage impossible sur cette photo (cache image). Réessaie en "
                               "ré-important le fichier."),
                    "error", 5000);
    return finish(std::nullopt);
  }
  // Options and Done are taken out and open_ is cleared first, so openPhotoCropper does not call
  // finish and answer the caller with nothing.
  Options options = options_;
  Done done = std::move(done_);
  open_ = false;
  openPhotoCropper(file->bytes, std::move(options), std::move(done));
}

void PhotoCropper::onGesture(const PageEvent& e) {
  if (!open_ || !picture_) return;
  const std::string op = e.arg("op");
  const cropper::Size size = picture_->size();
  const cropper::Point at{numberArg(e.args, "x"), numberArg(e.args, "y")};
  // The page has sized the stage. The frame follows the window width it reports, and the placement
  // restarts from that frame.
  if (op == "ready") {
    frame_ = cropper::frameFor(numberArg(e.args, "window"));
    placement_ = cropper::initialPlacement(size, frame_, options_.faceBox);
    shown_ = true;
    place(placement_);
    // Detection runs only when asked for and when no face box came with the options.
    if (options_.autoDetect && !options_.faceBox) detectFace();
    return;
  }
  if (op == "error") {
    core_.showToast(core_._tkT("x.88845dfa", "Image illisible."), "error");
    return finish(std::nullopt);
  }
  // Gestures that arrive before ready are ignored, since they would be computed against the
  // default frame.
  if (!shown_) return;
  touched_ = true;
  if (op == "drag") {
    place(
        cropper::drag(placement_, numberArg(e.args, "dx"), numberArg(e.args, "dy"), size, frame_));
  } else if (op == "wheel") {
    place(cropper::wheel(placement_, numberArg(e.args, "delta"), at, size, frame_));
  } else if (op == "pinch") {
    place(cropper::pinch(placement_, numberArg(e.args, "ratio"), at, numberArg(e.args, "dx"),
                         numberArg(e.args, "dy"), size, frame_));
  }
}

// Every placement change passes through here, so the page and the slider stay in step. The zoom
// sent is the slider value rounded to two decimals: 1.2345 becomes 1.23.
void PhotoCropper::place(cropper::Placement placement) {
  placement_ = placement;
  const double zoom = cropper::sliderValue(placement_, picture_->size(), frame_);
  core_.command("hook", {{"name", "cropperPlace"},
                         {"selector", "#cropper-stage"},
                         {"scale", placement_.scale},
                         {"x", placement_.x},
                         {"y", placement_.y},
                         {"zoom", std::round(zoom * 100) / 100}});
}

// The picture goes to the server small (its longer side at most 640 pixels); the box comes back
// as fractions of it, which hold for the full picture too. Failures leave the cropper as it is.
void PhotoCropper::detectFace() {
  Cloud* cloud = core_.cloud();
  if (!cloud || !picture_) return;
  // When shrinking fails, detection is skipped without a message.
  auto small = picture_->shrunk(kDetectionSide, kDetectionQuality);
  if (!small) return;
  hint_ = Hint::kDetecting;
  // Captured so that an answer arriving after a cancel or a reopen is dropped.
  const int session = session_;
  cloud->callCallable(
      "detectFace",
      {{"imageBase64", base64Encode(small->jpeg)}, {"w", small->width}, {"h", small->height}},
      [this, session](Result<Json> reply) {
        if (!open_ || session != session_) return;
        // The hint goes back to the gestures text on failure too, so "Détection du visage…" never
        // stays on screen.
        hint_ = Hint::kGestures;
        if (!reply) {
          log::info("roster", "détection du visage : " + reply.error().message);
          return;
        }
        const std::optional<cropper::FaceBox> face = faceBoxOf(*reply);
        // A user move made during detection takes precedence, and the found face is then not used.
        if (!face || touched_) return;
        hint_ = Hint::kFaceFound;
        place(cropper::initialPlacement(picture_->size(), frame_, face));
      });
}

// Done is moved out and done_ nulled before the call, so a callback that opens a new cropper keeps
// its new Done.
void PhotoCropper::finish(std::optional<std::string> jpeg) {
  open_ = false;
  fetching_ = false;
  shown_ = false;
  // Bumping the session here makes any detection answer still in flight for this opening be
  // ignored.
  ++session_;
  picture_.reset();
  source_.clear();
  Done done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(jpeg));
}

std::string PhotoCropper::hintText() const {
  switch (hint_) {
    case Hint::kDetecting:
      return core_._tkT("x.d26d9036", "Détection du visage…");
    case Hint::kFaceFound:
      return core_._tkT("x.0fe24cb4", "Visage détecté. Ajuste si besoin, puis valide.");
    case Hint::kGestures:
      break;
  }
  return core_._tkT("x.f8574021",
                    "Glisse pour déplacer, pince ou molette pour zoomer. Place le visage dans "
                    "l'ovale.");
}

}  // namespace troka
