/*
 * Pure helpers behind club_choice.h: reading the club index, choosing the opening team, building a
 * configuration from a club document, and the one-reload guard. Fields are read through text(), so
 * a missing, non-object or non-string value is treated as an empty string and then replaced by a
 * default.
 */
#include "core/accounts/club_choice.h"

#include <algorithm>

#include "core/club/club_text.h"

namespace troka::accounts {
namespace {

std::string text(const Json& doc, const char* key) {
  if (!doc.is_object()) return "";
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : "";
}

// The first `count` characters of UTF-8 `s` (continuation bytes never start a character).
std::string firstCharacters(const std::string& s, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Counts only bytes that start a character. For example, with "Sébastien" and count 3, the
    // byte 'a' is the fourth start, so "Séb" is returned. A string with count characters or fewer
    // is returned whole.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == count)
      return s.substr(0, i);
  }
  return s;
}

bool hasTeam(const std::vector<TeamInfo>& teams, const std::string& id) {
  return std::any_of(teams.begin(), teams.end(), [&](const TeamInfo& t) { return t.id == id; });
}

}  // namespace

std::vector<ClubIndexEntry> clubIndexEntries(
    const std::vector<std::pair<std::string, Json>>& docs) {
  std::vector<ClubIndexEntry> entries;
  for (const auto& [id, fields] : docs) {
    // Index documents with an empty id are skipped; an entry with no role becomes "member".
    if (id.empty()) continue;
    const std::string role = text(fields, "role");
    entries.push_back({id, role.empty() ? "member" : role});
  }
  return entries;
}

OpeningTeam openingTeam(const Json& clubDocument, const std::vector<TeamInfo>& teams,
                        const std::optional<std::string>& storedTeam) {
  OpeningTeam out;
  if (storedTeam && !storedTeam->empty()) {
    // An empty team list means the teams are unknown, so any stored team is kept. A stored team
    // missing from a known list is flagged to be forgotten, and the fallback is chosen instead.
    if (teams.empty() || hasTeam(teams, *storedTeam)) {
      out.teamId = *storedTeam;
      return out;
    }
    out.forgetStoredTeam = true;
  }
  if (const std::string fallback = text(clubDocument, "defaultTeamId"); !fallback.empty()) {
    out.teamId = fallback;
  } else if (hasTeam(teams, kDefaultTeamId) || teams.empty()) {
    out.teamId = kDefaultTeamId;
  } else {
    // The teams are not empty here, since an empty list already chose kDefaultTeamId above.
    out.teamId = teams.front().id;
  }
  return out;
}

ClubConfig clubConfigFromDocument(const std::string& clubId, const Json& clubDocument,
                                  const std::string& teamId) {
  ClubConfig config;
  config.clubId = clubId;
  config.teamId = teamId.empty() ? kDefaultTeamId : teamId;
  const std::string name = text(clubDocument, "name");
  config.name = name.empty() ? club::upperText(clubId) : name;
  const std::string shortName = text(clubDocument, "shortName");
  config.shortName =
      shortName.empty() ? club::upperText(firstCharacters(config.name, 8)) : shortName;
  config.brandName = "TROKA · " + config.name;
  config.coachName = text(clubDocument, "coachName");
  config.logo = kDefaultLogo;
  config.primaryColor = "#22c55e";
  config.teams = {otherOpponent()};
  setCloudKeys(config);
  return config;
}

bool mayReloadForConfig(LocalStore& store) {
  // The first failure stores "1" and may reload only if that write succeeds, so a store that
  // cannot write never starts a reload loop.
  if (store.get(kConfigReloadsKey).value_or("") == "1") return false;
  return store.set(kConfigReloadsKey, "1");
}

void clearConfigReloads(LocalStore& store) { store.remove(kConfigReloadsKey); }

}  // namespace troka::accounts
