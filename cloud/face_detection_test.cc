/*
 * Tests the detectFace server function end to end with a real cascade loaded from the default
 * file. SetUp loads the detector and registers it into a fresh registry, and each test then calls
 * the handler directly, with no HTTP in between. The tests cover three cases: a photograph where
 * the returned box must sit near a known face, a blank picture that must give an empty object, and
 * a table of bad callers and bad pictures that must each fail with a set error code and, for some,
 * a set message.
 */
#include "cloud/face_detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/base64.h"
#include "cloud/face_functions.h"
#include "core/display/test_pictures.h"

namespace troka::cloud {
namespace {

// A real photograph with one face, from Debian's opencv-doc examples (a footballer striking the
// ball, his head near (0.49, 0.30) of the picture).
constexpr char kFacePhoto[] = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";

// Reads the whole file as raw bytes. A missing file gives an empty string, so the caller checks
// that the file exists first.
std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class FaceDetectionTest : public testing::Test {
 protected:
  // ASSERT_TRUE inside SetUp ends the test before its body runs, so no test runs without a
  // registered detectFace.
  void SetUp() override {
    auto detector = FaceDetector::load(FaceDetector::defaultCascadeFile());
    ASSERT_TRUE(detector.ok()) << detector.error().message;
    registerFaceFunctions(registry_, std::move(*detector));
  }

  // Dereferences the found handler without a check; SetUp having registered detectFace is what
  // makes this hold.
  Result<Json> call(const Caller& caller, const Json& body) {
    return (*registry_.find("detectFace"))(caller, body);
  }

  FunctionRegistry registry_;
  Caller coach_{"uid-coach", "coach@club.fr", false};
};

TEST_F(FaceDetectionTest, FindsTheFaceInAPhotograph) {
  // The photograph comes from a system documentation package, so the test is skipped rather than
  // failed on machines without it.
  if (!std::filesystem::exists(kFacePhoto)) GTEST_SKIP() << kFacePhoto << " missing (opencv-doc)";
  auto reply =
      call(coach_, {{"imageBase64", base64Encode(readFile(kFacePhoto))}, {"w", 548}, {"h", 342}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  ASSERT_TRUE(reply->contains("box")) << reply->dump();
  const Json& box = (*reply)["box"];
  // The box is in fractions of the picture, so the face's centre is its corner plus half its size:
  // x 0.45 and w 0.08 give 0.49.
  const double centreX = box["x"].get<double>() + box["w"].get<double>() / 2;
  const double centreY = box["y"].get<double>() + box["h"].get<double>() / 2;
  EXPECT_NEAR(centreX, 0.49, 0.06);
  EXPECT_NEAR(centreY, 0.30, 0.10);
  // The width must be between 3% and 30% of the picture, which rules out both a speck and a box
  // covering most of the image.
  EXPECT_GT(box["w"].get<double>(), 0.03);
  EXPECT_LT(box["w"].get<double>(), 0.3);
}

TEST_F(FaceDetectionTest, NoFaceGivesNoBox) {
  // A uniform grey picture has no edges for the cascade to find, so a successful reply with no
  // "box" is expected.
  const std::string blank = display::fixtures::solidJpeg(640, 480, {128, 128, 128});
  auto reply = call(coach_, {{"imageBase64", base64Encode(blank)}, {"w", 640}, {"h", 480}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, Json::object());
}

// A PNG that stops after its header, announcing `width` × `height`.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  // The fixed 16-byte prefix is followed by width and height, each written as four bytes with the
  // most significant first: 100000 (0x000186A0) becomes 00 01 86 A0.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
  }
  return png + std::string("\x08\x00\x00\x00\x00", 5);
}

TEST_F(FaceDetectionTest, RefusesStrangersAndWhatIsNotAPicture) {
  const std::string blank = display::fixtures::solidJpeg(64, 48, {128, 128, 128});
  // Wide and one pixel high: past the pixel bound at little cost to encode.
  const std::string wide = display::fixtures::solidJpeg(60000, 300, {128, 128, 128});
  // Each case names who calls and with what body, plus the expected code and an optional piece of
  // the message; the empty default matches any message, so such cases check only the code.
  const struct {
    const char* name;
    Caller caller;
    Json body;
    ErrorCode code;
    const char* message = "";
  } kCases[] = {
      {"not signed in",
       Caller{},
       {{"imageBase64", base64Encode(blank)}},
       ErrorCode::kUnauthenticated},
      {"no picture", coach_, Json::object(), ErrorCode::kInvalidArgument},
      {"not base64", coach_, {{"imageBase64", "%%%"}}, ErrorCode::kInvalidArgument},
      {"not a picture",
       coach_,
       {{"imageBase64", base64Encode("hello")}},
       ErrorCode::kInvalidArgument},
      {"PNG announcing 100,000 × 100,000 pixels",
       coach_,
       {{"imageBase64", base64Encode(pngHeader(100000, 100000))}},
       ErrorCode::kInvalidArgument, "Image trop grande"},
      {"JPEG past the pixel bound",
       coach_,
       {{"imageBase64", base64Encode(wide)}},
       ErrorCode::kInvalidArgument, "Image trop grande"},
  };
  for (const auto& c : kCases) {
    // SCOPED_TRACE adds the case name to any failure reported inside the loop.
    SCOPED_TRACE(c.name);
    auto reply = call(c.caller, c.body);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().code, c.code);
    // The message check is a substring search, so "Image trop grande" matches the full text that
    // also names the pixel bound.
    EXPECT_NE(reply.error().message.find(c.message), std::string::npos) << reply.error().message;
  }
}

}  // namespace
}  // namespace troka::cloud
