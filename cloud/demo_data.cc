/*
 * Builds the plain documents of a demonstration club: the club document, its team, a roster
 * generated from the seed roster, the team settings, history match documents and the demonstration
 * member's entries. Each function only returns path and fields pairs and writes nothing.
 * demoClubDocuments puts the club document first, and demo_seed's writeMissing relies on that to
 * test whether the club already exists.
 */
#include "cloud/demo_data.h"

namespace troka::cloud {
namespace {

const char* const kPositions[] = {"Meneur (1)", "Arrière (2)", "Ailier (3)", "Ailier Fort (4)",
                                  "Pivot (5)"};
// Typical heights by position, in centimetres.
const int kHeights[] = {182, 189, 196, 201, 207};

Json player(const Json& seed, std::size_t index, const std::string& uuid) {
  const std::string name = seed.value("name", "");
  const std::size_t space = name.find(' ');
  // slot cycles through the five positions, and age runs from 19 to 32. Example: index 3 gives
  // slot 3, age 19 + 21 % 14 = 26, height 201 + 0 = 201 and weight 78 + 18 + 3 = 99.
  const std::size_t slot = index % 5;
  Json p = {
      {"id", seed.value("id", 0)},
      {"name", name},
      {"uid", "p_" + uuid},
      {"position", kPositions[slot]},
      {"age", std::to_string(19 + (index * 7) % 14)},
      {"height", std::to_string(kHeights[slot] + static_cast<int>(index % 3) * 2)},
      {"weight", std::to_string(78 + static_cast<int>(slot) * 6 + static_cast<int>(index % 4))}};
  // Splits at the first space, so a name "A B C" gives firstName "A" and lastName "B C". A
  // one-word name gets neither field.
  if (space != std::string::npos) {
    p["firstName"] = name.substr(0, space);
    p["lastName"] = name.substr(space + 1);
  }
  return p;
}

}  // namespace

std::string demoTeamPath(const std::string& clubId) {
  return "clubs/" + clubId + "/teams/" + kDemoTeamId;
}

std::vector<PlainDocument> demoClubDocuments(const Json& club, std::int64_t nowMs,
                                             const std::function<std::string()>& newUuid) {
  const std::string clubId = club.value("clubId", "");
  const std::string root = "clubs/" + clubId;
  const std::string team = demoTeamPath(clubId);
  // The name falls back to the clubId. Of the listed optional keys, only those holding strings are
  // copied.
  Json clubFields = {{"name", club.value("name", clubId)},
                     {"isDemo", true},
                     {"defaultTeamId", kDemoTeamId},
                     {"onboardingComplete", true}};
  for (const char* key : {"shortName", "brandName", "coachName", "primaryColor", "logo"}) {
    if (club.contains(key) && club[key].is_string()) clubFields[key] = club[key];
  }
  Json players = Json::array();
  std::size_t index = 0;
  for (const Json& seed : club.value("defaultRoster", Json::array())) {
    // Each player draws a fresh identity from newUuid, so two calls build rosters with different
    // uids.
    players.push_back(player(seed, index++, newUuid()));
  }
  return {
      {root, std::move(clubFields)},
      {team, {{"name", "Seniors"}, {"category", "Seniors"}}},
      {team + "/app/roster", {{"players", std::move(players)}, {"updatedAt", nowMs}}},
      {team + "/app/app_settings",
       {{"hiddenPlayerTabs", Json::array()}, {"playerStatsSeeTeam", true}}},
  };
}

std::vector<PlainDocument> demoMatchDocuments(const std::string& clubId,
                                              const std::vector<Json>& matches) {
  const std::string history = demoTeamPath(clubId) + "/app/history/matches/";
  std::vector<PlainDocument> documents;
  for (const Json& match : matches) {
    const Json id = match.is_object() ? match.value("id", Json()) : Json();
    // A non-object record or a non-integer id is skipped, and id 12 becomes …/history/matches/12.
    if (!id.is_number_integer()) continue;
    documents.push_back({history + std::to_string(id.get<std::int64_t>()), match});
  }
  return documents;
}

std::vector<PlainDocument> demoMemberDocuments(const std::string& clubId, const std::string& uid,
                                               const std::string& email) {
  return {
      {"clubs/" + clubId + "/users/" + uid,
       {{"role", "demo"},
        {"email", email},
        {"clubId", clubId},
        {"name", "Compte démo"},
        {"displayName", "Compte démo"}}},
      {"user_clubs/" + uid + "/clubs/" + clubId, {{"role", "demo"}}},
  };
}

}  // namespace troka::cloud
