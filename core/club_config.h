#pragma once
// The active club and team every module reads: identity, colours, the cloud roots, the default
// roster and the known opponents of the league. Resolved at boot from the club id
// (core/club/club_resolution.h), refreshed once from the club's cloud document
// (core/club/club_refresh.h). Switching club or team reloads the application, so modules may
// cache what they derive from it for the life of a page.

#include <string>
#include <vector>

namespace troka {

// The logo of an opponent or club we have no picture of.
inline constexpr const char* kDefaultLogo = "assets/logos/default.png";
// The product's own logo, shown while no club is chosen.
inline constexpr const char* kNeutralLogo = "assets/icons/icon-transparent-192.png";
inline constexpr const char* kDefaultTeamId = "seniors";
// The id of the last opponent entry, standing for any other opponent; never matched by name.
inline constexpr const char* kOtherOpponentId = "autre";

struct RosterSeed {
  int id = 0;
  std::string name;
};

// One known opponent of the league. `name` is the canonical upper-case display name, `ffbbName`
// the federation's official name (may be empty), `aliases` upper-case words or abbreviations.
struct OpponentEntry {
  std::string id;
  std::string name;
  std::string ffbbName;
  std::vector<std::string> aliases;
  std::string logo = kDefaultLogo;
};

// One team of the club, as listed by the club's cloud teams collection.
struct TeamInfo {
  std::string id;
  std::string name;
  std::string category;
};

struct ClubConfig {
  std::string clubId;  // empty while no club is chosen
  std::string teamId = kDefaultTeamId;
  std::string name = "TROKA";
  std::string shortName = "TROKA";
  std::string brandName = "TROKA";
  std::string coachName;
  std::string logo = kNeutralLogo;
  std::string primaryColor = "#22c55e";
  bool active = true;
  std::string standingsUrl;
  std::string firestoreKey;  // clubs/{clubId}/teams/{teamId}/app
  std::string archivesKey;   // clubs/{clubId}/teams/{teamId}/archives
  std::string usersKey;      // clubs/{clubId}/users
  bool isDemo = false;
  std::vector<RosterSeed> defaultRoster;
  std::vector<OpponentEntry> teams;  // always ends with the "autre" entry
  bool onboardingComplete = true;
};

// The "autre" entry that ends every opponent list.
OpponentEntry otherOpponent();

// The configuration used while no club is chosen: "TROKA" everywhere, no cloud keys, no roster,
// opponents only "autre".
ClubConfig neutralClubConfig();
// The configuration of a club id that has no built-in or remembered entry: the id in upper case
// as name, its first 6 characters as short name, keys built for team "seniors".
ClubConfig fallbackClubConfig(const std::string& clubId);
// Fills the cloud roots from the club and team ids; clears them when no club is chosen.
void setCloudKeys(ClubConfig& config);

// The team-scoped local key: club id + "_" + team id + "_" + name ("zolt" and "seniors" when the
// configuration lacks them).
std::string trokaTeamKey(const ClubConfig& config, const std::string& name);
// The active team: the configuration's team id, "seniors" when empty.
std::string trokaGetActiveTeamId(const ClubConfig& config);

}  // namespace troka
