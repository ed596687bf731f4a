/*
 * Rewrites jersey-number references after a player's number moves from `from` to `to`. Match
 * history goes through identity::applyNumberMap, and training attendance and drills maps have
 * their keys moved. Unavailabilities get a new playerId, and member documents get partial update
 * objects instead of being edited. memberLinkedTo finds a player's member documents, and
 * memberMirrorUpdate works out which profile fields to copy onto them. Each function mutates its
 * argument in place or returns updates, and reports what changed.
 */
#include "roster/renumber.h"

#include "roster/roster_records.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

// The value is copied before the old key is erased, and an existing entry under `to` is
// overwritten. For example, {"4": x} moved from 4 to 9 becomes {"9": x}. A non-object or a missing
// key returns false.
bool moveKey(Json& object, int from, int to) {
  if (!object.is_object()) return false;
  const std::string oldKey = std::to_string(from), newKey = std::to_string(to);
  auto it = object.find(oldKey);
  if (it == object.end()) return false;
  Json value = *it;
  object.erase(oldKey);
  object[newKey] = std::move(value);
  return true;
}

// Compares through identity::numberOf, so stored ids match in whatever form numberOf reads them.
bool sameNumber(const Json& value, int number) { return identity::numberOf(value) == number; }

}  // namespace

std::vector<std::size_t> renumberHistory(Json& history, int from, int to) {
  std::vector<std::size_t> changed;
  // A non-array history or an unchanged number rewrites nothing and returns no indexes.
  if (!history.is_array() || from == to) return changed;
  const identity::NumberMap map{{from, to}};
  for (std::size_t i = 0; i < history.size(); ++i)
    if (identity::applyNumberMap(history[i], map)) changed.push_back(i);
  return changed;
}

bool renumberTrainings(Json& trainings, int from, int to,
                       const std::function<bool(const Json&)>& inSeason) {
  if (!trainings.is_array() || from == to) return false;
  bool changed = false;
  for (Json& training : trainings) {
    // An empty inSeason predicate accepts every training.
    if (!training.is_object() || (inSeason && !inSeason(training))) continue;
    for (const char* field : {"attendance", "drills"})
      if (training.contains(field)) changed |= moveKey(training[field], from, to);
  }
  return changed;
}

bool renumberUnavailabilities(Json& unavailabilities, int from, int to) {
  if (!unavailabilities.is_array() || from == to) return false;
  bool changed = false;
  for (Json& item : unavailabilities) {
    if (!item.is_object() || !item.contains("playerId") || !sameNumber(item["playerId"], from))
      continue;
    // The stored type is kept: "4" becomes "9" as text, and 4 becomes 9 as a number.
    item["playerId"] = item["playerId"].is_string() ? Json(std::to_string(to)) : Json(to);
    changed = true;
  }
  return changed;
}

Json memberRenumberUpdate(const Json& member, const std::string& teamId, int from, int to,
                          const std::string& playerUid) {
  Json update = Json::object();
  if (!member.is_object()) return update;
  if (member.value("memberships", Json()).is_array()) {
    // Edits a copy of the array. The whole array goes into the update only if one of this team's
    // player memberships changed.
    Json memberships = member["memberships"];
    bool changed = false;
    for (Json& m : memberships) {
      if (!m.is_object() || textOf(m, "teamId") != teamId) continue;
      if (textOf(m, "role") != "player" || !sameNumber(m.value("playerId", Json()), from)) continue;
      // Membership ids are always written as text, whatever form they had.
      m["playerId"] = std::to_string(to);
      changed = true;
    }
    if (changed) update["memberships"] = std::move(memberships);
  }
  const Json playerId = member.value("playerId", Json());
  if (sameNumber(playerId, from)) {
    update["playerId"] = std::to_string(to);
  } else if (!playerUid.empty() && textOf(member, "identityUid") == playerUid &&
             (playerId.is_null() || playerId == "")) {
    update["playerId"] = std::to_string(to);
  }
  return update;
}

bool memberLinkedTo(const Json& member, const std::string& teamId, const Json& player) {
  if (!member.is_object() || !player.is_object()) return false;
  const std::string uid = identity::uidOf(player);
  // A uid link wins before any number comparison. A player without a readable number can only be
  // linked by uid.
  if (!uid.empty() && textOf(member, "identityUid") == uid) return true;
  const auto number = identity::numberOf(player.value("id", Json()));
  if (!number) return false;
  if (member.value("memberships", Json()).is_array()) {
    for (const Json& m : member["memberships"]) {
      if (m.is_object() && textOf(m, "teamId") == teamId && textOf(m, "role") == "player" &&
          sameNumber(m.value("playerId", Json()), *number))
        return true;
    }
  }
  // Falls back on the top-level playerId when no membership matched.
  return sameNumber(member.value("playerId", Json()), *number);
}

Json memberMirrorUpdate(const Json& member, const Json& player) {
  Json wanted = Json::object();
  for (const char* field : {"firstName", "lastName"})
    if (!player.value(field, "").empty()) wanted[field] = player[field];
  if (!textOf(player, "name").empty()) wanted["displayName"] = player["name"];
  // Position is always mirrored, as "" when the player has none.
  wanted["position"] = textOf(player, "position");
  const std::string height = textOf(player, "height");
  wanted["height"] = height.empty() ? Json(nullptr) : Json(height);
  const std::string licence = textOf(player, "licenseNumber");
  wanted["ffbbLicense"] = licence.empty() ? Json(nullptr) : Json(licence);
  // The licence is written under both field names with the same value, null when empty.
  wanted["licenseNumber"] = wanted["ffbbLicense"];
  const std::string uid = identity::uidOf(player);
  if (!uid.empty()) wanted["identityUid"] = uid;

  Json update = Json::object();
  for (auto& [field, value] : wanted.items()) {
    const Json current = member.is_object() ? member.value(field, Json()) : Json();
    // Only differing fields are kept. A wanted null matches a missing field, so an empty height is
    // not sent to a member that has no height.
    if (current != value) update[field] = value;
  }
  return update;
}

}  // namespace troka::roster
