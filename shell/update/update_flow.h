#pragma once
// The update check run once per start, in the background: offer a newer release, then download
// and install it under a full-window overlay, then restart. A failed check or "nothing newer" ends
// silently; a failed download or install removes the overlay and explains in a dialog, and the
// program goes on with its current version.

#include <string>

#include "base/result.h"
#include "shell/update/self_updater.h"

namespace troka::shell {

// What the update task shows. Dialog calls block the task until the user answers; overlay calls
// are dispatched to the window and return at once (nothing happens when the window is gone).
class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  // A two-button dialog titled "TROKA"; true for `accept`.
  virtual bool confirm(const std::string& text, const std::string& accept,
                       const std::string& decline) = 0;
  // A one-button dialog titled "TROKA".
  virtual void alert(const std::string& text) = 0;
  virtual void showOverlay(const std::string& displayVersion) = 0;
  virtual void overlayProgress(int percent) = 0;
  // Bar at 100 %, sub-line "Redémarrage…".
  virtual void overlayFinal() = 0;
  virtual void removeOverlay() = 0;
  // Starts the installed program in place of this one; returns only on failure.
  virtual Status restart() = 0;
};

enum class UpdateOutcome { kNothing, kDeclined, kFailed, kRestarted };

// Runs the whole flow. `webAddress` ends the failure dialog's text.
UpdateOutcome runUpdateCheck(const SelfUpdater& updater, UpdateUi& ui,
                             const std::string& webAddress);

}  // namespace troka::shell
