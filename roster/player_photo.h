#pragma once
// The photo of the player being edited: picking a picture (it goes through the cropper), cropping
// the current one again, removing it, and the upload when the dialog is saved. A replaced stored
// file is deleted only after the roster no longer points at it, so a failed upload or save never
// leaves a player with a deleted photo.
// Not thread-safe: one per core.

#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "roster/photo_cropper.h"

namespace troka {

class Core;
class Roster;
class Html;
struct PageFile;

class PlayerPhoto {
 public:
  PlayerPhoto(Core& core, Roster& roster);

  // Forgets the dialog's photo changes (a dialog opened, cancelled or saved).
  void reset();
  bool uploading() const { return uploading_; }
  bool removed() const { return removed_; }

  // Uploads the new picture, if the dialog has one, for the player numbered `number`: `done` gets
  // its download address, nullopt when there is nothing to upload, or the upload's error (after
  // showing "Erreur lors de l'envoi de l'image sur le Cloud.").
  void uploadNew(int number, std::function<void(Result<std::optional<std::string>>)> done);
  // Deletes a stored file the roster stopped using; failures are only logged.
  void deleteReplaced(const std::string& address);

  // The photo block of the edit dialog for the record `player`.
  void renderField(Html& h, const Json& player) const;
  const PhotoCropper& cropper() const { return cropper_; }

 private:
  void onFilePicked(const PageFile& file);
  void recrop(int number);
  void cropped(std::optional<std::string> jpeg);

  Core& core_;
  Roster& roster_;
  PhotoCropper cropper_;
  std::optional<std::string> newJpeg_;
  bool removed_ = false;
  bool uploading_ = false;
  int session_ = 0;  // uploads of an earlier dialog are ignored
};

}  // namespace troka
