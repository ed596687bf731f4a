/*
 * Registers detectFace, which checks the caller and the picture in a set order before running the
 * face detector. The caller must be signed in. The base64 text is then bounded by length, decoded,
 * and its pixel size is read from the image header, all before any pixel is decoded. The
 * detector's two-level optional reply becomes an error, an empty object, or a box in fractions.
 */
#include "cloud/face_functions.h"

#include "base/base64.h"

namespace troka::cloud {
namespace {

// The cropper sends at most 640 pixels on the longer side; this leaves room and no more.
constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;

}  // namespace

// The detector is moved in and then copied into the lambda, so the registry owns its own copy for
// as long as the function stays registered.
void registerFaceFunctions(FunctionRegistry& registry, FaceDetector detector) {
  registry.registerFunction(
      "detectFace", [detector](const Caller& caller, const Json& body) -> Result<Json> {
        // Signing in is checked before the body is read, so an anonymous caller gets
        // UNAUTHENTICATED even when the body is malformed.
        if (!caller.signedIn()) {
          return makeError(ErrorCode::kUnauthenticated, "Connectez-vous pour détecter un visage.");
        }
        // A body that is not an object, or that lacks "imageBase64", becomes null and fails the
        // string check that follows.
        const Json encoded = body.is_object() ? body.value("imageBase64", Json()) : Json();
        // Base64 turns every 3 bytes into 4 characters. 8 MiB (8,388,608 bytes) gives 11,184,810
        // plus 4, which is 11,184,814, just above the 11,184,812 characters that a full 8 MiB
        // encodes to.
        if (!encoded.is_string() ||
            encoded.get_ref<const std::string&>().size() > kMaxPictureBytes * 4 / 3 + 4)
          return makeError(ErrorCode::kInvalidArgument, "Image illisible.");
        // Both text that fails to decode and text that decodes to no bytes are refused with the
        // same message.
        const std::optional<std::string> bytes = base64Decode(encoded.get<std::string>());
        if (!bytes || bytes->empty())
          return makeError(ErrorCode::kInvalidArgument, "Image illisible.");
        // The size is read from the header alone, so a small file that announces a huge picture is
        // refused before the detector decodes it.
        const auto size = announcedPictureSize(*bytes);
        if (!size) return makeError(ErrorCode::kInvalidArgument, "Image illisible.");
        if (size->width * size->height > FaceDetector::kMaxPixels) {
          return makeError(ErrorCode::kInvalidArgument,
                           "Image trop grande : " + std::to_string(FaceDetector::kMaxPixels) +
                               " pixels au plus.");
        }
        // The outer optional is empty when the bytes cannot be decoded as a picture. The inner one
        // is empty when the picture holds no face.
        auto face = detector.detect(*bytes);
        if (!face) return makeError(ErrorCode::kInvalidArgument, "Image illisible.");
        if (!*face) return Json::object();
        const FaceBox& box = **face;
        // The box fields are passed through as the detector gives them; the test reads them as
        // fractions of the picture.
        return Json{{"box", {{"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}}}};
      });
}

}  // namespace troka::cloud
