/*
 * Builds the built-in club table once from the embedded clubs.json, and converts one club record
 * between JSON and ClubConfig. Each field read falls back to a default when absent or of the wrong
 * type, and cloud keys are rebuilt whenever the club id may have changed.
 */
#include "core/club/builtin_clubs.h"

#include "base/embedded.h"
#include "base/log.h"
#include "trokaClubData.h"

namespace troka {
namespace {

// Absent or non-string, such as "name": 5, gives the fallback; boolField does the same for
// booleans.
std::string textField(const Json& record, const char* field, const std::string& fallback) {
  const auto it = record.find(field);
  return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool boolField(const Json& record, const char* field, bool fallback) {
  const auto it = record.find(field);
  return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

OpponentEntry opponentFromJson(const Json& record) {
  OpponentEntry entry;
  entry.id = textField(record, "id", "");
  // The name falls back to the id, and the logo to kDefaultLogo whether absent or empty.
  entry.name = textField(record, "name", entry.id);
  entry.ffbbName = textField(record, "ffbbName", "");
  entry.logo = textField(record, "logo", kDefaultLogo);
  if (entry.logo.empty()) entry.logo = kDefaultLogo;
  if (const auto aliases = record.find("aliases"); aliases != record.end() && aliases->is_array()) {
    for (const Json& alias : *aliases) {
      if (alias.is_string()) entry.aliases.push_back(alias.get<std::string>());
    }
  }
  return entry;
}

ClubTable loadTable() {
  ClubTable table;
  const EmbeddedFile* file = findEmbedded(trokaClubData(), "clubs.json");
  // Parsing does not throw; a failed parse and a missing file both give a non-object, so either
  // ends in the logged empty table.
  const Json records =
      file ? Json::parse(embeddedContent(*file), nullptr, /*allow_exceptions=*/false) : Json();
  if (!records.is_object()) {
    log::error("club", "built-in clubs table missing or unreadable");
    return table;
  }
  for (const auto& [id, record] : records.items()) {
    ClubConfig config = clubConfigFromJson(record);
    // The table key wins over any "clubId" in the record, so the cloud keys are rebuilt after
    // clubConfigFromJson built them from the record's id.
    config.clubId = id;
    setCloudKeys(config);
    table.emplace(id, std::move(config));
  }
  return table;
}

}  // namespace

const ClubTable& TROKA_CLUBS() {
  // A function-local static is initialised once, thread-safely, on the first call.
  static const ClubTable table = loadTable();
  return table;
}

const ClubConfig* builtinClub(std::string_view clubId) {
  const ClubTable& table = TROKA_CLUBS();
  const auto it = table.find(clubId);
  return it == table.end() ? nullptr : &it->second;
}

ClubConfig clubConfigFromJson(const Json& record) {
  ClubConfig c = neutralClubConfig();
  if (!record.is_object()) return c;
  c.clubId = textField(record, "clubId", c.clubId);
  c.teamId = textField(record, "teamId", c.teamId);
  c.name = textField(record, "name", c.name);
  c.shortName = textField(record, "shortName", c.shortName);
  // Read after name, so {"name": "Club"} without brandName gives "TROKA · Club"; with no name the
  // neutral brand stays.
  c.brandName =
      textField(record, "brandName", record.contains("name") ? "TROKA · " + c.name : c.brandName);
  c.coachName = textField(record, "coachName", c.coachName);
  c.logo = textField(record, "logo", c.logo);
  c.primaryColor = textField(record, "primaryColor", c.primaryColor);
  c.active = boolField(record, "active", c.active);
  c.standingsUrl = textField(record, "standingsUrl", c.standingsUrl);
  c.isDemo = boolField(record, "isDemo", c.isDemo);
  c.onboardingComplete = boolField(record, "onboardingComplete", c.onboardingComplete);
  if (const auto roster = record.find("defaultRoster");
      roster != record.end() && roster->is_array()) {
    for (const Json& player : *roster) {
      if (!player.is_object()) continue;
      const auto id = player.find("id");
      // A missing or non-integer id becomes 0.
      c.defaultRoster.push_back({id != player.end() && id->is_number_integer() ? id->get<int>() : 0,
                                 textField(player, "name", "")});
    }
  }
  if (const auto teams = record.find("teams"); teams != record.end() && teams->is_array()) {
    // A given list replaces the neutral teams entirely; without "teams" they are kept.
    c.teams.clear();
    for (const Json& team : *teams) {
      if (team.is_object()) c.teams.push_back(opponentFromJson(team));
    }
    // A last entry that is the other opponent is kept as given; otherwise any such entry elsewhere
    // is dropped and the standard one appended last.
    if (c.teams.empty() || c.teams.back().id != kOtherOpponentId) {
      std::erase_if(c.teams, [](const OpponentEntry& e) { return e.id == kOtherOpponentId; });
      c.teams.push_back(otherOpponent());
    }
  }
  // Rebuilt after clubId and teamId are read, so the keys match them.
  setCloudKeys(c);
  return c;
}

Json clubConfigToJson(const ClubConfig& c) {
  Json roster = Json::array();
  for (const RosterSeed& player : c.defaultRoster) {
    roster.push_back({{"id", player.id}, {"name", player.name}});
  }
  Json teams = Json::array();
  for (const OpponentEntry& e : c.teams) {
    Json entry = {{"id", e.id}, {"name", e.name}, {"aliases", e.aliases}, {"logo", e.logo}};
    // Left out when empty, which reads back as the same empty value.
    if (!e.ffbbName.empty()) entry["ffbbName"] = e.ffbbName;
    teams.push_back(std::move(entry));
  }
  return {{"clubId", c.clubId},
          {"teamId", c.teamId},
          {"name", c.name},
          {"shortName", c.shortName},
          {"brandName", c.brandName},
          {"coachName", c.coachName},
          {"logo", c.logo},
          {"primaryColor", c.primaryColor},
          {"active", c.active},
          {"standingsUrl", c.standingsUrl},
          {"isDemo", c.isDemo},
          {"onboardingComplete", c.onboardingComplete},
          {"defaultRoster", std::move(roster)},
          {"teams", std::move(teams)}};
}

}  // namespace troka
