/*
 * Decides which club configuration a page starts with, from the host flags and the local store,
 * and keeps the remembered clubs and the per-club active team in that store. knownClubConfig is
 * the shared lookup. It tries built-in clubs first, then records saved by rememberActivatedClub,
 * rebuilt with their id and cloud keys. resolveClubConfig picks a configuration by the kind of
 * club id, then applies the stored active team. The switch functions only write the store and ask
 * for a reload, leaving the new choice to the next resolution.
 */
#include "core/club/club_resolution.h"

#include <algorithm>

#include "base/log.h"
#include "core/club/builtin_clubs.h"
#include "core/club/store_helpers.h"

namespace troka {
namespace {

std::optional<std::string> readKey(const LocalStore& store, const std::string& key) {
  // A read that throws is treated like a missing key.
  try {
    return store.get(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}


}  // namespace

bool isKnownClub(const LocalStore& store, const std::string& clubId) {
  return knownClubConfig(store, clubId).has_value();
}

std::optional<ClubConfig> knownClubConfig(const LocalStore& store, const std::string& clubId) {
  if (clubId.empty()) return std::nullopt;
  if (const ClubConfig* builtin = builtinClub(clubId)) return *builtin;
  const Json known = lsGetJson(store, kKnownClubsKey, Json::object());
  // A stored value that is not an object gives end(), so every lookup answers unknown.
  const auto it = known.is_object() ? known.find(clubId) : known.end();
  if (it == known.end() || !it->is_object()) return std::nullopt;
  ClubConfig config = clubConfigFromJson(*it);
  // The id the record was stored under replaces the record's own id, and the cloud keys are
  // derived from it.
  config.clubId = clubId;
  setCloudKeys(config);
  return config;
}

bool rememberActivatedClub(LocalStore& store, const ClubConfig& config) {
  // An empty id or a built-in club answers true without writing.
  if (config.clubId.empty() || builtinClub(config.clubId)) return true;
  Json known = lsGetJson(store, kKnownClubsKey, Json::object());
  // A value that is not an object is replaced, dropping whatever was stored there.
  if (!known.is_object()) known = Json::object();
  known[config.clubId] = clubConfigToJson(config);
  return trokaLsSet(store, config.clubId, kKnownClubsKey, known.dump());
}

ClubResolution resolveClubConfig(const HostFlags& flags, const LocalStore& store) {
  ClubResolution out;
  const std::string& id = flags.TROKA_CLUB_ID;
  if (id == kSelectClub) {
    const std::optional<std::string> stored = readKey(store, kActiveClubKey);
    // A stored id that is not known leads to neutral with selection needed.
    std::optional<ClubConfig> known = stored ? knownClubConfig(store, *stored) : std::nullopt;
    if (known) {
      out.config = std::move(*known);
    } else {
      out.config = neutralClubConfig();
      out.needsClubSelection = true;
    }
  } else if (id == kLanding && (flags.TROKA_IS_APEX_APP || flags.TROKA_NEEDS_CLUB_SELECTION)) {
    out.config = neutralClubConfig();
    out.needsClubSelection = true;
  } else if (id == kLanding) {
    // The demo club is used when known; otherwise the neutral configuration.
    out.config = knownClubConfig(store, "demo").value_or(neutralClubConfig());
  } else if (id.empty()) {
    out.config = neutralClubConfig();
    out.needsClubSelection = true;
  } else {
    // An unknown id gets a configuration named after it, and no selection is asked.
    out.config = knownClubConfig(store, id).value_or(fallbackClubConfig(id));
  }
  // Runs for every branch; the neutral configuration's empty clubId makes it do nothing.
  applyStoredActiveTeam(out.config, store);
  return out;
}

std::string activeTeamKey(const std::string& clubId) { return "troka_" + clubId + "_active_team"; }

bool applyStoredActiveTeam(ClubConfig& config, const LocalStore& store) {
  if (config.clubId.empty()) return false;
  const std::optional<std::string> stored = readKey(store, activeTeamKey(config.clubId));
  // An empty stored value, or one equal to the current team, changes nothing and leaves the keys
  // as they are.
  if (!stored || stored->empty() || *stored == config.teamId) return false;
  config.teamId = *stored;
  setCloudKeys(config);
  return true;
}

SwitchOutcome trokaSwitchTeam(LocalStore& store, const ClubConfig& config,
                              const std::string& teamId) {
  // Nothing is written and no reload is asked.
  if (config.clubId.empty() || teamId.empty()) return {};
  // A global key: it must never be evicted, so it goes straight to the store.
  if (!store.set(activeTeamKey(config.clubId), teamId)) {
    log::warn("club", "active team not stored: store full");
    return {};
  }
  return {.reload = true};
}

SwitchOutcome trokaDevSetClub(LocalStore& store, bool devHost, const std::string& clubId) {
  // Host and id are checked before any write, so a refusal leaves "troka_dev_club" unchanged.
  if (!devHost || !isClubId(clubId)) return {};
  if (!store.set(kDevClubKey, clubId)) {
    log::warn("club", "dev club not stored: store full");
    return {};
  }
  return {.reload = true};
}

}  // namespace troka
