/*
 * Handles the photo in the player edit dialog. Page actions for picking a file, re-cropping and
 * removing feed a PhotoCropper, whose JPEG result waits in newJpeg_ until the dialog is saved. The
 * dialog state is newJpeg_, removed_ and uploading_. reset() clears all three and bumps session_
 * so that upload callbacks from an earlier dialog are dropped. On save, uploadNew() sends the
 * pending JPEG to cloud storage and hands back its address, and deleteReplaced() later removes the
 * file the roster no longer uses. renderField() draws the preview and buttons from the same state.
 */
#include "roster/player_photo.h"
#include "roster/roster.h"

#include "base/base64.h"
#include "base/html.h"
#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "roster/photo_rules.h"
#include "roster/roster_records.h"

namespace troka {
namespace {

// The cropper's output is JPEG. This one type sets both the stored file's extension and the
// content type of the upload.
constexpr char kCroppedType[] = "image/jpeg";

// A photo stored inline as "data:image/…;base64,…": its bytes.
std::optional<std::string> inlinePictureBytes(const std::string& photo) {
  // rfind at position 0 is a prefix test. Only base64 data URLs are decoded. For example,
  // "data:image/png;base64,AA" yields the decoded "AA", while a data URL without ";base64" before
  // the comma yields nullopt.
  if (photo.rfind("data:image/", 0) != 0) return std::nullopt;
  const std::size_t comma = photo.find(',');
  if (comma == std::string::npos || photo.substr(0, comma).find(";base64") == std::string::npos)
    return std::nullopt;
  return base64Decode(std::string_view(photo).substr(comma + 1));
}

}  // namespace

PlayerPhoto::PlayerPhoto(Core& core, Roster& roster)
    : core_(core), roster_(roster), cropper_(core) {
  core_.onAction("roster-photo-file", [this](const PageEvent& e) {
    if (const std::optional<PageFile> file = e.file()) onFilePicked(*file);
  });
  core_.onAction("roster-photo-recrop", [this](const PageEvent& e) {
    // The id comes from the button's data-args. An id that does not parse as a number is ignored.
    if (auto number = roster::parseNumber(e.arg("id"))) recrop(*number);
  });
  core_.onAction("roster-photo-remove", [this](const PageEvent&) {  // removePhoto()
    // The pending crop is dropped along with the photo, so a save after removal uploads nothing
    // and clears the field.
    if (!trokaIsStaff(core_)) return;
    newJpeg_.reset();
    removed_ = true;
  });
}

void PlayerPhoto::reset() {
  newJpeg_.reset();
  removed_ = false;
  uploading_ = false;
  // Bumping session_ makes any upload still in flight drop its result when it lands.
  ++session_;
}

void PlayerPhoto::onFilePicked(const PageFile& file) {
  // Picks are refused for non-staff users and while an upload is pending.
  if (!trokaIsStaff(core_) || uploading_) return;
  if (file.tooLarge) {
    core_.showToast(core_._tkT("x.72173f16", "Photo trop lourde (10 Mo au plus)."), "error");
    return;
  }
  // The stored type comes from the file's content, never from its name.
  if (!roster::photoExtension(roster::sniffPictureType(file.bytes))) {
    core_.showToast(core_._tkT("x.290f1220",
                               "Format de photo non pris en charge : choisis une image JPEG, PNG "
                               "ou WebP."),
                    "error", 5000);
    return;
  }
  // The cropper reports back through cropped(): a JPEG on confirm, nullopt on cancel.
  cropper_.openPhotoCropper(file.bytes, {},
                            [this](std::optional<std::string> jpeg) { cropped(std::move(jpeg)); });
}

// "Recadrer": the preview the dialog shows, which is the picture just cropped or the stored one.
void PlayerPhoto::recrop(int number) {
  if (!trokaIsStaff(core_) || uploading_) return;
  auto done = [this](std::optional<std::string> jpeg) { cropped(std::move(jpeg)); };
  // A crop that has not been saved yet takes precedence, so re-cropping starts from what the
  // preview shows.
  if (newJpeg_) return cropper_.openPhotoCropper(*newJpeg_, {}, done);
  const Json* player = roster::findPlayer(roster_.baseRoster, number);
  // The player is looked up in baseRoster by number. After a removal there is nothing left to
  // re-crop.
  const std::string stored = player && !removed_ ? roster::textOf(*player, "photo") : "";
  if (stored.empty()) return;
  // Inline photos are decoded and cropped from their bytes. Storage addresses and URLs that pass
  // isSafeUrl are opened by address. Any other value is ignored.
  if (auto bytes = inlinePictureBytes(stored)) return cropper_.openPhotoCropper(*bytes, {}, done);
  if (roster::isStorageAddress(stored) || isSafeUrl(stored))
    cropper_.openPhotoCropperAt(stored, {}, done);
}

void PlayerPhoto::cropped(std::optional<std::string> jpeg) {
  if (!jpeg) return;  // cancelled: the dialog keeps the photo it had
  newJpeg_ = std::move(*jpeg);
  // A fresh crop cancels an earlier removal.
  removed_ = false;
}

void PlayerPhoto::uploadNew(int number,
                            std::function<void(Result<std::optional<std::string>>)> done) {
  // With nothing pending, done receives an empty optional at once, before any cloud access.
  if (!newJpeg_) return done(std::optional<std::string>());
  const std::string failed =
      core_._tkT("x.c0d855ae", "Erreur lors de l'envoi de l'image sur le Cloud.");
  Cloud* cloud = core_.cloud();
  // A missing cloud or extension is reported exactly like a failed upload: the same toast, and an
  // error passed to done.
  const std::optional<std::string> extension = roster::photoExtension(kCroppedType);
  if (!cloud || !extension) {
    core_.showToast(failed, "error", 5000);
    return done(makeError(ErrorCode::kUnavailable, "no cloud"));
  }
  const std::string path = roster::photoStoragePath(core_.CLUB_CONFIG.clubId, number,
                                                    core_.scheduler().now(), *extension);
  uploading_ = true;
  const int session = session_;
  cloud->upload(path, *newJpeg_, kCroppedType, nullptr,
                [this, session, failed, path, done](Result<std::string> address) {
                  // A reset since the call means a new dialog owns the state. The result is then
                  // dropped without calling done or touching uploading_.
                  if (session != session_) return;
                  uploading_ = false;
                  if (!address) {
                    log::warn("roster", "envoi de " + path + " : " + address.error().message);
                    core_.showToast(failed, "error", 5000);
                    return done(address.error());
                  }
                  // On success the download address is wrapped as a present optional.
                  done(std::optional<std::string>(*address));
                });
}

void PlayerPhoto::deleteReplaced(const std::string& address) {
  Cloud* cloud = core_.cloud();
  // An empty address is applyPhotoChange's answer for "nothing replaced", so nothing is deleted.
  // Without a cloud the file is simply left in place.
  if (!cloud || address.empty()) return;
  cloud->deleteFile(address, [](Status s) {
    if (!s) log::warn("roster", "ancienne photo non supprimée : " + s.error().message);
  });
}

void PlayerPhoto::renderField(Html& h, const Json& player) const {
  std::string preview;
  if (newJpeg_) {
    // Preview order: the pending crop as a data URL first, then the record's photo unless it was
    // removed, otherwise the empty placeholder.
    preview = "data:image/jpeg;base64," + base64Encode(*newJpeg_);
  } else if (!removed_) {
    preview = roster::textOf(player, "photo");
  }
  // The record's id travels in data-args so the recrop action can parse the number back.
  const std::string args = Json({{"id", roster::textOf(player, "id")}}).dump();
  h.open("div", {{"id", "roster-edit-photo"}, {"class", "roster-photo-field"}});
  if (!preview.empty()) {
    h.empty("img", {{"id", "roster-edit-photo-preview"},
                    {"class", "roster-photo-preview"},
                    {"src", preview},
                    {"alt", ""}});
  } else {
    h.element("div", {{"class", "roster-photo-preview roster-photo-none"}}, "");
  }
  h.open("div", {{"class", "roster-photo-actions"}});
  h.open("label", {{"class", "btn btn-ghost roster-photo-pick"}})
      .text(core_._tkT("x.f4d1aced", "Choisir une photo"))
      .empty("input", {{"id", "roster-edit-photo-file"},
                       {"type", "file"},
                       {"accept", "image/jpeg,image/png,image/webp"},
                       {"data-action", "roster-photo-file"},
                       Attr::when("hidden", true)})
      .close("label");
  // Re-crop and remove are offered only while some photo is shown.
  if (!preview.empty()) {
    h.element("button",
              {{"id", "roster-edit-photo-recrop"},
               {"type", "button"},
               {"class", "btn btn-ghost"},
               {"data-action", "roster-photo-recrop"},
               {"data-args", args}},
              core_._tkT("x.d26a971b", "Recadrer"))
        .element("button",
                 {{"id", "roster-edit-photo-remove"},
                  {"type", "button"},
                  {"class", "btn btn-ghost"},
                  {"data-action", "roster-photo-remove"}},
                 core_._tkT("x.effa9e13", "Retirer la photo"));
  }
  h.close("div").close("div");
}

}  // namespace troka
