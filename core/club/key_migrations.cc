#include "core/club/key_migrations.h"

#include <exception>
#include <optional>
#include <string>

#include "base/log.h"

namespace troka {
namespace {

// Copies `from` to `to` when `to` is absent; removes `from` afterwards when `removeOld`, unless
// the copy was refused (a full store must not lose the only copy). False when refused.
bool moveKey(LocalStore& store, const std::string& from, const std::string& to, bool removeOld) {
  const std::optional<std::string> old = store.get(from);
  if (!old) return true;
  if (!store.get(to) && !store.set(to, *old)) {
    log::warn("store", "migration of " + from + " refused: store full");
    return false;
  }
  if (removeOld) store.remove(from);
  return true;
}

void renameSnakeCaseTeamKeys(LocalStore& store, const ClubConfig& config) {
  moveKey(store, trokaTeamKey(config, "current_season"), trokaTeamKey(config, "currentSeason"),
          true);
  moveKey(store, trokaTeamKey(config, "standings_cache"), trokaTeamKey(config, "standingsCache"),
          true);
}

}  // namespace

void runKeyMigrations(LocalStore& store, const ClubConfig& config) {
  if (config.clubId.empty()) return;
  try {
    if (config.clubId == "zolt") {
      for (const char* name : {"history", "roster", "current_season"}) {
        moveKey(store, std::string("zolt_") + name, trokaTeamKey(config, name), true);
      }
    }
    // The copy from the club keys runs before the renaming so that a season it brings under the
    // old name reaches "currentSeason" in this same start, not the next one.
    const std::string guard = config.clubId + "_ls_migrated_v1";
    if (store.get(guard) != "1") {
      bool copied = true;
      for (const char* name :
           {"history", "roster", "calendar", "trainings", "playbook", "current_season"}) {
        copied =
            moveKey(store, config.clubId + "_" + name, trokaTeamKey(config, name), false) && copied;
      }
      // A refused copy is tried again at the next start.
      if (copied) store.set(guard, "1");
    }
    renameSnakeCaseTeamKeys(store, config);
  } catch (const std::exception& e) {
    log::error("store", std::string("key migration stopped: ") + e.what());
  }
}

}  // namespace troka
