/*
 * Converts wire-form document fields to plain JSON with fromWire only where needed, edits or
 * matches single elements, and writes back just those elements with toWire. linkedPlayers turns
 * MemberFacts into team/number pairs. findRosterEntry locates an entry by uid first and by number
 * second, and rosterWithEntryChanged uses it to apply a caller's edit and stamp updatedAt.
 * matchWithPlayerErased walks a match's stats lines, picks his with isHisLine, and strips them
 * with erasePersonalFields. No state is kept between calls.
 */
#include "cloud/roster_entry.h"

#include <algorithm>
#include <cmath>

#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// Some keys appear under two spellings (photo and photoURL, birthdate and birthDate, license and
// licenseNumber) so that either stored form is removed. Erasing an absent key leaves the entry as
// it was.
const char* const kPersonalFields[] = {"firstName",   "lastName",      "photo",   "photoURL",
                                       "age",         "height",        "weight",  "birthdate",
                                       "birthDate",   "licenseNumber", "license", "ffbbLicense",
                                       "licenseDate", "licenseType",   "gender",  "nationality",
                                       "category",    "assurance",     "email",   "phone"};

// Gives "" for a non-object, a missing key or a non-string value, so an empty stored string and an
// absent one look the same.
std::string text(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// Numbers are stored as numbers or as text.
std::string idText(const Json& object) {
  // An integral double such as 7.0 gives "7", while 7.5, booleans and null give "".
  if (!object.is_object() || !object.contains("id")) return "";
  const Json& id = object["id"];
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return std::to_string(id.get<std::int64_t>());
  if (id.is_number()) {
    const double d = id.get<double>();
    if (d == std::floor(d)) return std::to_string(static_cast<std::int64_t>(d));
  }
  return "";
}

// The uid decides alone only when both sides carry one. Otherwise the numbers must agree, and a
// line that has a name must carry his recorded name. Example: line {id: 7, name: "A"} against
// player 7 named "B" is not his.
bool isHisLine(const Json& line, const ErasedPlayer& player) {
  const std::string uid = text(line, "uid");
  if (!uid.empty() && !player.uid.empty()) return uid == player.uid;
  if (idText(line) != player.playerId) return false;
  const std::string name = text(line, "name");
  return name.empty() || name == player.name;
}

// The `values` of an array field in wire form (null when the field is no array).
Json* arrayValues(Json& fields, const char* key) {
  // Adds an empty values list when arrayValue has none, so an empty array can still be walked. The
  // pointer refers into `fields`, so edits through it change the caller's object.
  auto it = fields.find(key);
  if (it == fields.end() || !it->is_object() || !it->contains("arrayValue")) return nullptr;
  Json& array = (*it)["arrayValue"];
  if (!array.is_object()) return nullptr;
  if (!array.contains("values")) array["values"] = Json::array();
  return array["values"].is_array() ? &array["values"] : nullptr;
}

}  // namespace

std::vector<PlayerLink> linkedPlayers(const MemberFacts& member, const std::string& defaultTeamId) {
  std::vector<PlayerLink> links;
  // Skips pairs with an empty team or number and keeps only the first of duplicate pairs, in
  // insertion order.
  auto add = [&](const std::string& team, const std::string& playerId) {
    const PlayerLink link{team, playerId};
    if (!team.empty() && !playerId.empty() &&
        std::find(links.begin(), links.end(), link) == links.end())
      links.push_back(link);
  };
  // When memberships exist they alone decide. teamIds and defaultTeamId are then ignored, even if
  // no membership is a player's.
  if (!member.memberships.empty()) {
    for (const MemberFacts::Membership& m : member.memberships) {
      // An empty role counts as player, as in MemberFacts::teamRole.
      if (m.role.empty() || m.role == "player")
        add(m.teamId, m.playerId.empty() ? member.playerId : m.playerId);
    }
    return links;
  }
  if (member.playerId.empty()) return links;
  for (const std::string& team : member.teamIds) add(team, member.playerId);
  // scoped is set whenever memberships or teamIds is present as an array, so the default team is
  // added only for a document with neither list.
  if (!member.scoped) add(defaultTeamId, member.playerId);
  return links;
}

std::string rosterPlayerId(const Json& player) { return idText(player); }

std::optional<std::size_t> findRosterEntry(const Json& players, const std::string& identityUid,
                                           const std::string& playerId) {
  if (!players.is_array()) return std::nullopt;
  // The uid pass covers the whole list before any number is tried, so an entry linked by identity
  // wins over an earlier entry that only shares the number.
  if (!identityUid.empty()) {
    for (std::size_t i = 0; i < players.size(); ++i)
      if (text(players[i], "uid") == identityUid) return i;
  }
  if (playerId.empty()) return std::nullopt;
  for (std::size_t i = 0; i < players.size(); ++i)
    if (idText(players[i]) == playerId) return i;
  return std::nullopt;
}

std::optional<ChangedRoster> rosterWithEntryChanged(const Json& rosterFields,
                                                    const std::string& identityUid,
                                                    const std::string& playerId,
                                                    const std::function<void(Json&)>& change,
                                                    std::int64_t nowMs) {
  // Starts from a copy of the stored fields, so every entry other than the one replaced keeps its
  // exact wire form.
  ChangedRoster out{rosterFields, nullptr};
  Json* values = arrayValues(out.fields, "players");
  if (!values) return std::nullopt;
  Json players = Json::array();
  // The plain list keeps the wire list's indices, so the index found in it addresses the wire
  // element to replace.
  for (const Json& value : *values) players.push_back(fromWire(value));
  const auto index = findRosterEntry(players, identityUid, playerId);
  if (!index) return std::nullopt;
  // before keeps the untouched entry, while change works on a separate copy.
  out.before = players[*index];
  Json entry = players[*index];
  change(entry);
  (*values)[*index] = toWire(entry);
  // updatedAt moves only when an entry was found and changed.
  out.fields["updatedAt"] = toWire(nowMs);
  return out;
}

std::string anonymousPlayerName(const std::string& playerId) { return "Joueur #" + playerId; }

void erasePersonalFields(Json& player, const std::string& label) {
  if (!player.is_object()) return;
  for (const char* field : kPersonalFields) player.erase(field);
  player["name"] = label;
}

std::optional<Json> matchWithPlayerErased(const Json& matchFields, const ErasedPlayer& player,
                                          const std::string& label) {
  Json fields = matchFields;
  Json* lines = arrayValues(fields, "stats");
  if (!lines) return std::nullopt;
  bool changed = false;
  for (Json& value : *lines) {
    const Json line = fromWire(value);
    if (!line.is_object() || !isHisLine(line, player)) continue;
    Json erased = line;
    erasePersonalFields(erased, label);
    // Comparing with the original skips lines already anonymised under this label, so a second run
    // writes nothing.
    if (erased == line) continue;  // erased already
    value = toWire(erased);
    changed = true;
  }
  // nullopt also tells the caller there is nothing to write, for example when every matching line
  // was erased before.
  if (!changed) return std::nullopt;
  return fields;
}

}  // namespace troka::cloud
