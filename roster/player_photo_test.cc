// The photo of the edit dialog on a core without a cloud, where every upload fails: the cropper's
// round trip with the page, and what a failed upload, a cancelled crop and a refused file leave.
#include <gtest/gtest.h>

#include "base/base64.h"
#include "core/app_shell.h"
#include "core/core_test_support.h"
#include "app/subsystems.h"
#include "roster/roster.h"
#include "core/display/test_pictures.h"

namespace troka {
namespace {

using testing_support::TestCore;

constexpr char kStored[] =
    "http://127.0.0.1:9/v0/b/troka.appspot.com/o/"
    "roster_photos%2Fc1%2Fplayer_7_1.jpg?alt=media&token=t";
// The same address escaped as it appears in a rendered attribute, with "&" written as "&amp;".
constexpr char kStoredInHtml[] =
    "http://127.0.0.1:9/v0/b/troka.appspot.com/o/"
    "roster_photos%2Fc1%2Fplayer_7_1.jpg?alt=media&amp;token=t";

struct EditDialog {
  TestCore t{{}, installSubsystems};

  // Sets up a core in the coach role, under which the staff-only photo actions run in these tests.
  // It seeds one player numbered 7 with a stored photo, then opens his edit dialog from the
  // players view.
  EditDialog() {
    t.hello();
    t.core->shell().fmBoot();
    t.core->currentUserRole = "coach";
    t.core->find<Roster>()->baseRoster = {{{"id", 7},
                           {"name", "Léo Martin"},
                           {"firstName", "Léo"},
                           {"lastName", "Martin"},
                           {"uid", "p_leo"},
                           {"photo", kStored}}};
    t.click("nav-go", {{"target", "players-view"}});
    t.click("roster-edit", {{"id", "7"}});
  }

  // Sends a file-change event with the bytes in base64. The type is left empty, so only the
  // content decides whether the file is accepted.
  void pick(const std::string& name, const std::string& bytes) {
    t.send({{"t", "ev"},
            {"id", ++t.eventId},
            {"kind", "change"},
            {"action", "roster-photo-file"},
            {"args",
             {{"file",
               {{"name", name},
                {"type", ""},
                {"size", bytes.size()},
                {"data", base64Encode(bytes)}}}}}});
  }
  void gesture(Json args) {
    t.send({{"t", "ev"},
            {"id", ++t.eventId},
            {"kind", "hook"},
            {"action", "roster-cropper-gesture"},
            {"args", args}});
  }
  // Counts the commands sent to the page that are hooks with the given name.
  std::size_t hooks(const std::string& name) const {
    std::size_t n = 0;
    for (const Json& c : t.sent("cmd"))
      if (c["name"] == "hook" && c["args"]["name"] == name) ++n;
    return n;
  }
  bool toasted(const std::string& text) const {
    for (const Json& m : t.sent("toast"))
      if (m["text"] == text) return true;
    return false;
  }
  std::string page() {
    t.core->flush();
    return t.html("#troka-root");
  }
};

TEST(PlayerPhotoTest, CancelledCropKeepsThePhotoAndAFailedUploadSavesNothing) {
  EditDialog d;
  const std::string png = display::fixtures::solidPng(120, 90, {40, 180, 90});
  // The escaped stored address shows up in the page before any edit.
  ASSERT_NE(d.page().find(kStoredInHtml), std::string::npos);

  d.pick("leo.png", png);
  ASSERT_EQ(d.hooks("cropperOpen"), 1u);
  EXPECT_NE(d.page().find(R"(id="photo-cropper")"), std::string::npos);
  // Cancelling the crop closes the cropper and leaves the stored photo as the preview.
  d.t.click("roster-cropper-cancel");
  EXPECT_EQ(d.page().find(R"(id="photo-cropper")"), std::string::npos);
  EXPECT_NE(d.page().find(kStoredInHtml), std::string::npos);

  d.pick("leo.png", png);
  // A "ready" gesture places the picture once, and a wheel gesture places it again.
  d.gesture({{"op", "ready"}, {"window", 1000}});
  ASSERT_EQ(d.hooks("cropperPlace"), 1u);
  d.gesture({{"op", "wheel"}, {"delta", -200}, {"x", 150}, {"y", 200}});
  EXPECT_EQ(d.hooks("cropperPlace"), 2u);
  d.t.click("roster-cropper-ok");
  // After confirming, the preview becomes the cropped JPEG as a data URL.
  EXPECT_NE(d.page().find(R"(src="data:image/jpeg;base64,)"), std::string::npos);

  // The save also asks for number 8. Because the upload fails, neither the renumbering nor the
  // photo reaches the roster.
  d.t.send({{"t", "ev"},
            {"id", ++d.t.eventId},
            {"kind", "submit"},
            {"action", "roster-edit-save"},
            {"args", {{"number", "8"}, {"firstName", "Léo"}, {"lastName", "Martin"}}}});

  EXPECT_TRUE(d.toasted("Erreur lors de l'envoi de l'image sur le Cloud."));
  EXPECT_EQ(d.t.core->find<Roster>()->baseRoster[0]["id"], 7);
  EXPECT_EQ(d.t.core->find<Roster>()->baseRoster[0]["photo"], kStored);
  // The dialog stays open after the failure, so the user can retry.
  EXPECT_NE(d.page().find(R"(id="roster-edit-form")"), std::string::npos);  // still open
}

TEST(PlayerPhotoTest, RefusedFilesNeverOpenTheCropper) {
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } kCases[] = {
      {"a drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       "Format de photo non pris en charge : choisis une image JPEG, PNG ou WebP."},
      {"a damaged picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'x'),
       "Image illisible."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EditDialog d;
    d.pick("photo.png", c.bytes);
    EXPECT_TRUE(d.toasted(c.message));
    EXPECT_EQ(d.hooks("cropperOpen"), 0u);
    EXPECT_EQ(d.page().find(R"(id="photo-cropper")"), std::string::npos);
  }
}

TEST(PlayerPhotoTest, RemovingThePhotoDropsTheField) {
  EditDialog d;
  // Removing and then saving under the same number drops the photo field and closes the dialog.
  d.t.click("roster-photo-remove");
  EXPECT_EQ(d.page().find(R"(id="roster-edit-photo-preview")"), std::string::npos);

  d.t.send({{"t", "ev"},
            {"id", ++d.t.eventId},
            {"kind", "submit"},
            {"action", "roster-edit-save"},
            {"args", {{"number", "7"}, {"firstName", "Léo"}, {"lastName", "Martin"}}}});

  EXPECT_FALSE(d.t.core->find<Roster>()->baseRoster[0].contains("photo"));
  EXPECT_EQ(d.page().find(R"(id="roster-edit-form")"), std::string::npos);
}

}  // namespace
}  // namespace troka
