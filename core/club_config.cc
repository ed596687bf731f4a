#include "core/club_config.h"

#include "base/strings.h"

namespace troka {

OpponentEntry otherOpponent() {
  OpponentEntry entry;
  entry.id = kOtherOpponentId;
  entry.name = "AUTRE...";
  return entry;
}

ClubConfig neutralClubConfig() {
  ClubConfig c;
  c.teams = {otherOpponent()};
  return c;
}

ClubConfig fallbackClubConfig(const std::string& clubId) {
  ClubConfig c;
  c.clubId = clubId;
  c.name = asciiUpper(clubId);  // club ids are lower-case slugs
  // For "lyonbc" the name is "LYONBC" and the short name is the same six letters; longer ids are
  // cut to six.
  c.shortName = c.name.substr(0, 6);
  c.brandName = "TROKA · " + c.name;
  c.coachName = "Coach";
  c.logo = kDefaultLogo;
  c.primaryColor = "#3b82f6";
  c.teams = {otherOpponent()};
  // Called last, once clubId is set, because the paths are built from it and from the default team
  // id.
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
  // With club "lyonbc" and no team id this gives "clubs/lyonbc/teams/seniors".
  const std::string team = "clubs/" + c.clubId + "/teams/" + trokaGetActiveTeamId(c);
  c.firestoreKey = team + "/app";
  c.archivesKey = team + "/archives";
  c.usersKey = "clubs/" + c.clubId + "/users";
}

std::string trokaTeamKey(const ClubConfig& config, const std::string& name) {
  const std::string club = config.clubId.empty() ? "zolt" : config.clubId;
  return club + "_" + trokaGetActiveTeamId(config) + "_" + name;
}

std::string trokaGetActiveTeamId(const ClubConfig& config) {
  return config.teamId.empty() ? kDefaultTeamId : config.teamId;
}

}  // namespace troka
