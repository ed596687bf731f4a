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

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class FaceDetectionTest : public testing::Test {
 protected:
  void SetUp() override {
    auto detector = FaceDetector::load(FaceDetector::defaultCascadeFile());
    ASSERT_TRUE(detector.ok()) << detector.error().message;
    registerFaceFunctions(registry_, std::move(*detector));
  }

  Result<Json> call(const Caller& caller, const Json& body) {
    return (*registry_.find("detectFace"))(caller, body);
  }

  FunctionRegistry registry_;
  Caller coach_{"uid-coach", "coach@club.fr", false};
};

TEST_F(FaceDetectionTest, FindsTheFaceInAPhotograph) {
  if (!std::filesystem::exists(kFacePhoto)) GTEST_SKIP() << kFacePhoto << " missing (opencv-doc)";
  auto reply =
      call(coach_, {{"imageBase64", base64Encode(readFile(kFacePhoto))}, {"w", 548}, {"h", 342}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  ASSERT_TRUE(reply->contains("box")) << reply->dump();
  const Json& box = (*reply)["box"];
  const double centreX = box["x"].get<double>() + box["w"].get<double>() / 2;
  const double centreY = box["y"].get<double>() + box["h"].get<double>() / 2;
  EXPECT_NEAR(centreX, 0.49, 0.06);
  EXPECT_NEAR(centreY, 0.30, 0.10);
  EXPECT_GT(box["w"].get<double>(), 0.03);
  EXPECT_LT(box["w"].get<double>(), 0.3);
}

TEST_F(FaceDetectionTest, NoFaceGivesNoBox) {
  const std::string blank = display::fixtures::solidJpeg(640, 480, {128, 128, 128});
  auto reply = call(coach_, {{"imageBase64", base64Encode(blank)}, {"w", 640}, {"h", 480}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, Json::object());
}

TEST_F(FaceDetectionTest, RefusesStrangersAndWhatIsNotAPicture) {
  const std::string blank = display::fixtures::solidJpeg(64, 48, {128, 128, 128});
  const struct {
    const char* name;
    Caller caller;
    Json body;
    ErrorCode code;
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
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto reply = call(c.caller, c.body);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().code, c.code);
  }
}

}  // namespace
}  // namespace troka::cloud
