#pragma once
// Which club configuration a page starts with, and which of the club's teams is active.
// Pure apart from the LocalStore it is given: the caller (the core's boot) holds the result as
// CLUB_CONFIG.
//
// A club is "known" when it is built in (TROKA_CLUBS) or was activated on this device before:
// activation remembers the club's configuration under kKnownClubsKey so the next start can use
// it without the network.

#include <optional>
#include <string>

#include "core/club_config.h"
#include "core/host_mode.h"
#include "core/local_store.h"

namespace troka {

// Global key: JSON object club id → club record (clubConfigToJson) of the clubs activated here.
inline constexpr const char* kKnownClubsKey = "troka_known_clubs";
inline constexpr const char* kActiveClubKey = "troka_active_clubId";
inline constexpr const char* kDevClubKey = "troka_dev_club";

struct ClubResolution {
  ClubConfig config;
  bool needsClubSelection = false;
};

// Whether `clubId` is built in or remembered on this device.
bool isKnownClub(const LocalStore& store, const std::string& clubId);
// The configuration of a known club (built-in first); nullopt for an unknown one.
std::optional<ClubConfig> knownClubConfig(const LocalStore& store, const std::string& clubId);
// Remembers an activated club's configuration so later starts know it. False when the store
// refused the write. Built-in clubs need no remembering and answer true.
bool rememberActivatedClub(LocalStore& store, const ClubConfig& config);

// The configuration for this start:
//   "__select_club__": the stored active club when known, else neutral and selection needed;
//   "__landing__" on the apex application path (no club chosen there): neutral, selection needed;
//   "__landing__" elsewhere: the "demo" club;
//   a known club id: its configuration; any other id: fallbackClubConfig(id).
// The stored active team of the club is then applied (applyStoredActiveTeam).
ClubResolution resolveClubConfig(const HostFlags& flags, const LocalStore& store);

// "troka_<clubId>_active_team".
std::string activeTeamKey(const std::string& clubId);
// Makes the team stored under activeTeamKey the configuration's team (rebuilding its cloud keys)
// when it differs. Answers whether the team changed. Also run when a club is activated later
// ("troka-club-activated").
bool applyStoredActiveTeam(ClubConfig& config, const LocalStore& store);

// What a team or club switch asks of the core: reload the application when `reload`.
struct SwitchOutcome {
  bool reload = false;
};

// Stores `teamId` as the current club's active team and asks for a reload. Nothing happens when
// no club is chosen, the id is empty or the store refuses the write.
SwitchOutcome trokaSwitchTeam(LocalStore& store, const ClubConfig& config,
                              const std::string& teamId);
// Development hosts only (`devHost`): stores `clubId` under "troka_dev_club" and asks for a
// reload. Refused elsewhere, for an id that is not a plain slug (letters, digits, "_", "-") and
// when the store refuses the write.
SwitchOutcome trokaDevSetClub(LocalStore& store, bool devHost, const std::string& clubId);

}  // namespace troka
