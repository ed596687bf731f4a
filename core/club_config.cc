#include "core/club_config.h"

#include <algorithm>

namespace troka {
namespace {

OpponentEntry otherOpponent() {
  OpponentEntry e;
  e.id = "autre";
  e.name = "AUTRE...";
  return e;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

ClubConfig neutralClubConfig() {
  ClubConfig c;
  c.teams = {otherOpponent()};
  return c;
}

ClubConfig fallbackClubConfig(const std::string& clubId) {
  ClubConfig c;
  c.clubId = clubId;
  c.name = upper(clubId);
  c.shortName = c.name.substr(0, 6);
  c.brandName = "TROKA · " + c.name;
  c.coachName = "Coach";
  c.logo = "assets/logos/default.png";
  c.primaryColor = "#3b82f6";
  c.teams = {otherOpponent()};
  setCloudKeys(c);
  return c;
}

void setCloudKeys(ClubConfig& c) {
  if (c.clubId.empty()) {
    c.firestoreKey.clear();
    c.archivesKey.clear();
    c.usersKey.clear();
    return;
  }
  const std::string team = "clubs/" + c.clubId + "/teams/" + c.teamId;
  c.firestoreKey = team + "/app";
  c.archivesKey = team + "/archives";
  c.usersKey = "clubs/" + c.clubId + "/users";
}

std::string trokaTeamKey(const ClubConfig& config, const std::string& name) {
  const std::string club = config.clubId.empty() ? "zolt" : config.clubId;
  const std::string team = config.teamId.empty() ? "seniors" : config.teamId;
  return club + "_" + team + "_" + name;
}

}  // namespace troka
