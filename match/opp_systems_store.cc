/*
 * Reads and writes each opponent's list of system names in this device's team store. The key is
 * built from the team key and oppSystemsSlug, so opponents whose names normalise alike share one
 * list.
 */
#include "match/opp_systems_store.h"

#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "match/opp_names.h"
#include "match/systems.h"

namespace troka {

std::string OppSystemsStore::key(std::string_view opponentName) const {
  return trokaTeamKey(core_.CLUB_CONFIG,
                      match::kOppSystemsKeyPrefix + match::oppSystemsSlug(opponentName));
}

std::vector<std::string> OppSystemsStore::load(std::string_view opponentName) const {
  return match::oppSystemsFromJson(lsGetJson(core_.store(), key(opponentName)));
}

void OppSystemsStore::save(std::string_view opponentName, const std::vector<std::string>& names) const {
  // The list is stored as a JSON array. A failed write is only logged, and the caller is not told.
  if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId, key(opponentName), Json(names).dump()))
    log::warn("match", "systèmes adverses non enregistrés sur cet appareil");
}

}  // namespace troka
