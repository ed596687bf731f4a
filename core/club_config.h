#pragma once
// The active club and team every module reads: identity, colours and the cloud roots. Resolved at
// boot from the club id, refreshed from the club's cloud document.

#include <string>
#include <vector>

namespace troka {

struct RosterSeed {
  int id = 0;
  std::string name;
};

struct OpponentEntry {
  std::string id;
  std::string name;
  std::string ffbbName;
  std::vector<std::string> aliases;
  std::string logo = "assets/logos/default.png";
};

struct ClubConfig {
  std::string clubId;
  std::string teamId = "seniors";
  std::string name = "TROKA";
  std::string shortName = "TROKA";
  std::string brandName = "TROKA";
  std::string coachName;
  std::string logo = "assets/icons/icon-transparent-192.png";
  std::string primaryColor = "#22c55e";
  bool active = true;
  std::string standingsUrl;
  std::string firestoreKey;
  std::string archivesKey;
  std::string usersKey;
  bool isDemo = false;
  std::vector<RosterSeed> defaultRoster;
  std::vector<OpponentEntry> teams;
  bool onboardingComplete = true;
};

// The configuration used while no club is chosen.
ClubConfig neutralClubConfig();
// The configuration of a club id that has no built-in entry.
ClubConfig fallbackClubConfig(const std::string& clubId);
// Fills the cloud roots from the club and team ids.
void setCloudKeys(ClubConfig& config);

// The team-scoped local key: club id + "_" + team id + "_" + name ("zolt" and "seniors" when the
// configuration lacks them).
std::string trokaTeamKey(const ClubConfig& config, const std::string& name);

}  // namespace troka
