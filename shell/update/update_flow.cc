/*
 * Runs one update round: check, ask, show the overlay, download and install with progress, then
 * restart. A failed check or nothing newer returns kNothing without touching the interface. A
 * failure while downloading, installing or restarting removes the overlay before the alert.
 */
#include "shell/update/update_flow.h"

#include "base/log.h"
#include "shell/update/release.h"

namespace troka::shell {

UpdateOutcome runUpdateCheck(const SelfUpdater& updater, UpdateUi& ui,
                             const std::string& webAddress) {
  auto checked = updater.check();
  if (!checked.ok()) {
    log::info("update", "vérification impossible : " + checked.error().message);
    return UpdateOutcome::kNothing;
  }
  if (!checked->has_value()) return UpdateOutcome::kNothing;
  const Release& release = **checked;
  log::info("update", "version " + release.version + " disponible");

  if (!ui.confirm(offerText(release.version, release.notes), "Installer et redémarrer",
                  "Plus tard")) {
    return UpdateOutcome::kDeclined;
  }
  ui.showOverlay(displayVersion(release.version));

  UpdateProgress progress;
  Status installed = updater.downloadAndInstall(
      release, [&](std::uint64_t length, std::optional<std::uint64_t> total) {
        // onChunk yields a percent only on some chunks; the overlay is updated only then.
        if (auto percent = progress.onChunk(length, total)) ui.overlayProgress(*percent);
      });
  if (installed.ok()) {
    ui.overlayFinal();
    // A failed restart falls through to the same failure path as a failed install.
    installed = ui.restart();
    if (installed.ok()) return UpdateOutcome::kRestarted;  // only a stand-in restart returns
  }
  log::warn("update", "échec de la mise à jour : " + installed.error().message);
  ui.removeOverlay();
  ui.alert(updateFailureText(installed.error().message, webAddress));
  return UpdateOutcome::kFailed;
}

}  // namespace troka::shell
