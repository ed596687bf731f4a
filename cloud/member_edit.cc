#include "cloud/member_edit.h"

#include <algorithm>

#include "base/strings.h"
#include "cloud/field_checks.h"

namespace troka::cloud {
namespace {

constexpr std::size_t kMaxName = 60;
constexpr std::size_t kMaxDisplayName = 80;
constexpr std::size_t kMaxLicence = 32;
constexpr std::size_t kMaxMemberships = 50;

const std::set<std::string> kSubRoles = {"head", "assistant", "manager"};
const std::set<std::string> kClubRoles = {"president", "referee", "committee", "treasurer"};
// Fields a member's own profile request may not carry: they are his administrators'.
const char* const kAdministeredFields[] = {
    "role",     "memberships", "teamIds", "playerId", "identityUid", "subRole",
    "clubRole", "email",       "clubKey", "userId",   "ffbbLicense", "licenseNumber"};

std::string textOf(const Json& object, const char* key) {
  auto it = object.is_object() ? object.find(key) : object.end();
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Error refused(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

bool validRole(const std::string& role) {
  return role == "player" || role == "coach" || role == "admin";
}

// The player fields shared by both forms of an edit: licence, height, position.
struct PlayerFields {
  std::string playerId;
  std::optional<std::string> licence;
  std::optional<int> height;
  std::optional<std::string> position;
};

Result<PlayerFields> playerFields(const Json& body) {
  PlayerFields p;
  auto id = playerIdField(body, "playerId");
  if (!id) return id.error();
  p.playerId = *id;
  if (hasField(body, "ffbbLicense")) {
    auto licence = boundedText(body, "ffbbLicense", kMaxLicence, "Numéro de licence");
    if (!licence) return licence.error();
    p.licence = *licence;
  }
  auto height = boundedNumber(body, "height", 100, 250, "Taille invalide (100 à 250 cm).");
  if (!height) return height.error();
  p.height = *height;
  if (hasField(body, "position")) {
    auto text = boundedText(body, "position", 40, "Poste");
    if (!text) return text.error();
    auto position = canonicalPosition(*text);
    if (!position) return refused("Poste invalide.");
    p.position = *position;
  }
  return p;
}

Result<std::string> subRoleField(const Json& body) {
  auto subRole = boundedText(body, "subRole", 20, "Fonction");
  if (!subRole) return subRole.error();
  if (!subRole->empty() && !kSubRoles.count(*subRole)) return refused("Fonction invalide.");
  return subRole;
}

// One team id from a request list or row; kInvalidArgument for anything but an id.
Result<std::string> teamIdOf(const Json& value) {
  if (value.is_null()) return std::string();
  const std::string id = value.is_string() ? trim(value.get<std::string>()) : "";
  if (!value.is_string() || (!id.empty() && !validId(id))) return refused("Équipe invalide.");
  return id;
}

Json membership(const std::string& teamId, const std::string& role, const std::string& playerId) {
  Json m = {{"teamId", teamId}, {"role", role}};
  if (!playerId.empty()) m["playerId"] = playerId;
  return m;
}

// The memberships of the editor's rows: blank rows skipped, repeats dropped.
Result<Json> membershipRows(const Json& rows, const std::string& playerId) {
  if (!rows.is_array() || rows.size() > kMaxMemberships) return refused("Appartenances invalides.");
  Json out = Json::array();
  std::set<std::pair<std::string, std::string>> seen;
  for (const Json& row : rows) {
    if (!row.is_object()) return refused("Appartenances invalides.");
    auto team = teamIdOf(row.value("teamId", Json("")));
    if (!team) return team.error();
    auto role = boundedText(row, "role", 10, "Rôle");
    if (!role) return role.error();
    if (team->empty() || role->empty()) continue;
    if (*role != "player" && *role != "coach")
      return refused("Rôle d'appartenance invalide : player ou coach.");
    if (!seen.insert({*team, *role}).second) continue;
    std::string linked;
    if (*role == "player") {
      auto own = playerIdField(row, "playerId");
      if (!own) return own.error();
      linked = own->empty() ? playerId : *own;
    }
    out.push_back(membership(*team, *role, linked));
  }
  if (out.empty()) return refused("Ajoutez au moins une appartenance (équipe + rôle).");
  return out;
}

std::string firstPlayerId(const Json& memberships) {
  for (const Json& m : memberships) {
    if (textOf(m, "role") == "player" && !textOf(m, "playerId").empty())
      return textOf(m, "playerId");
  }
  return "";
}

bool anyRole(const Json& memberships, const std::string& role) {
  return std::any_of(memberships.begin(), memberships.end(),
                     [&](const Json& m) { return textOf(m, "role") == role; });
}

Json teamsOf(const Json& memberships) {
  Json teams = Json::array();
  for (const Json& m : memberships) {
    const Json team = textOf(m, "teamId");
    if (std::find(teams.begin(), teams.end(), team) == teams.end()) teams.push_back(team);
  }
  return teams;
}

std::string heightText(int cm) { return std::to_string(cm); }

}  // namespace

Json FieldChanges::appliedTo(Json fields) const {
  if (!fields.is_object()) fields = Json::object();
  for (const auto& [key, value] : set.items()) fields[key] = value;
  for (const std::string& key : erase) fields.erase(key);
  return fields;
}

Result<MemberEdit> memberEditFromRequest(const Json& body, const Json& current) {
  if (!body.is_object()) return refused("Requête invalide.");
  auto role = boundedText(body, "role", 10, "Rôle");
  if (!role) return role.error();
  if (!validRole(*role)) return refused("Rôle invalide : player, coach ou admin.");
  auto first = boundedText(body, "firstName", kMaxName, "Prénom");
  if (!first) return first.error();
  if (first->empty()) return refused("Prénom requis.");
  auto last = boundedText(body, "lastName", kMaxName, "Nom");
  if (!last) return last.error();
  if (last->empty()) return refused("Nom requis.");
  auto birth = dateField(body, "birthDate", "Date de naissance");
  if (!birth) return birth.error();
  if (birth->empty()) return refused("Date de naissance requise.");
  auto display = boundedText(body, "displayName", kMaxDisplayName, "Nom affiché");
  if (!display) return display.error();
  const std::string name = display->empty() ? *first + " " + *last : *display;
  auto player = playerFields(body);
  if (!player) return player.error();
  auto subRole = subRoleField(body);
  if (!subRole) return subRole.error();
  auto clubRole = boundedText(body, "clubRole", 20, "Fonction au club");
  if (!clubRole) return clubRole.error();
  if (!clubRole->empty() && !kClubRoles.count(*clubRole))
    return refused("Fonction au club invalide.");

  Json memberships = Json::array();
  if (hasField(body, "memberships")) {
    auto rows = membershipRows(body["memberships"], player->playerId);
    if (!rows) return rows.error();
    memberships = std::move(*rows);
  } else if (*role == "player") {
    auto team = teamIdOf(body.value("teamId", Json("")));
    if (!team) return team.error();
    if (player->playerId.empty()) return refused("Sélectionnez un joueur du roster.");
    if (team->empty()) return refused("Sélectionnez une équipe.");
    memberships.push_back(membership(*team, "player", player->playerId));
  } else if (*role == "coach") {
    const Json listed = body.value("teamIds", Json::array());
    if (!listed.is_array() || listed.size() > kMaxMemberships)
      return refused("Liste d'équipes invalide.");
    for (const Json& item : listed) {
      auto team = teamIdOf(item);
      if (!team) return team.error();
      const Json m = membership(*team, "coach", "");
      if (!team->empty() &&
          std::find(memberships.begin(), memberships.end(), m) == memberships.end())
        memberships.push_back(m);
    }
    if (memberships.empty()) return refused("Sélectionnez au moins une équipe.");
  } else {
    // An administrator is club-wide; the teams he coaches stay, his player link goes.
    const Json stored = current.value("memberships", Json());
    if (stored.is_array()) {
      for (const Json& m : stored) {
        const std::string r = textOf(m, "role");
        if (r == "coach" || r == "admin") memberships.push_back(m);
      }
    }
  }

  MemberEdit edit;
  FieldChanges& m = edit.member;
  // An administrator without memberships keeps his stored teamIds (the teams he is shown as
  // coach of).
  const bool keepsStoredLists = *role == "admin" && !hasField(body, "memberships") &&
                                !current.value("memberships", Json()).is_array();
  const std::string topRole = *role == "admin"                ? "admin"
                              : anyRole(memberships, "coach") ? "coach"
                                                              : "player";
  m.set = {{"role", topRole},     {"firstName", *first}, {"lastName", *last},
           {"birthDate", *birth}, {"displayName", name}, {"name", name}};
  if (!keepsStoredLists) {
    m.set["memberships"] = memberships;
    m.set["teamIds"] = teamsOf(memberships);
  }
  const std::string linked = firstPlayerId(memberships);
  if (linked.empty()) {
    m.erase.push_back("playerId");
  } else {
    m.set["playerId"] = linked;
  }
  for (const Json& row : memberships) {
    if (!textOf(row, "teamId").empty()) edit.teams.insert(textOf(row, "teamId"));
  }
  if (anyRole(memberships, "coach") && !subRole->empty()) m.set["subRole"] = *subRole;
  if (*role == "admin" && !clubRole->empty()) m.set["clubRole"] = *clubRole;

  edit.roster.set = {{"name", name}, {"firstName", *first}, {"lastName", *last}};
  if (!linked.empty()) {
    if (player->licence) {
      m.set["ffbbLicense"] = m.set["licenseNumber"] = *player->licence;
      edit.roster.set["licenseNumber"] = *player->licence;
    }
    if (player->height) m.set["height"] = edit.roster.set["height"] = heightText(*player->height);
    if (player->position) m.set["position"] = edit.roster.set["position"] = *player->position;
  }
  return edit;
}

FieldChanges roleChange(const Json& current, const std::string& newRole) {
  FieldChanges changes;
  changes.set["role"] = newRole;
  const Json stored = current.value("memberships", Json());
  if (newRole != "admin" && stored.is_array()) {
    Json memberships = Json::array();
    bool changed = false;
    for (Json m : stored) {
      const std::string r = textOf(m, "role");
      const bool above = r == "admin" || (newRole == "player" && r == "coach");
      if (above) {
        m["role"] = newRole;
        changed = true;
      }
      memberships.push_back(std::move(m));
    }
    if (changed) changes.set["memberships"] = std::move(memberships);
  }
  return changes;
}

std::string storageObjectOfAddress(const std::string& address, const std::string& bucket) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string::npos) return "";
  const std::string protocol = address.substr(0, scheme);
  if (protocol != "https" && protocol != "http") return "";
  const std::string marker = "/v0/b/" + bucket + "/o/";
  const std::size_t hostEnd = address.find('/', scheme + 3);
  if (hostEnd == std::string::npos || address.compare(hostEnd, marker.size(), marker) != 0)
    return "";
  const std::size_t start = hostEnd + marker.size();
  const std::size_t end = address.find_first_of("?#", start);
  const std::string encoded = address.substr(start, end == std::string::npos ? end : end - start);
  std::string path;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '/') return "";  // an object path travels encoded whole
    if (encoded[i] != '%') {
      path.push_back(encoded[i]);
      continue;
    }
    if (i + 2 >= encoded.size() || !std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(encoded[i + 2])))
      return "";
    path.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
    i += 2;
  }
  if (path.empty() || path.size() > 1024 || !isValidUtf8(path)) return "";
  for (std::size_t begin = 0;;) {
    const std::size_t slash = path.find('/', begin);
    const std::string segment =
        path.substr(begin, slash == std::string::npos ? slash : slash - begin);
    if (segment.empty() || segment == "." || segment == "..") return "";
    if (slash == std::string::npos) break;
    begin = slash + 1;
  }
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return "";
  return path;
}

bool acceptablePhoto(const std::string& photo, const std::string& clubId,
                     const std::string& bucket) {
  if (photo.size() > kMaxPhotoDataChars) return false;
  for (const char* type :
       {"data:image/png;base64,", "data:image/jpeg;base64,", "data:image/webp;base64,"}) {
    const std::string prefix = type;
    if (photo.rfind(prefix, 0) != 0) continue;
    const auto data = std::string_view(photo).substr(prefix.size());
    return !data.empty() && std::all_of(data.begin(), data.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    });
  }
  if (photo.size() > 2048) return false;
  return storageObjectOfAddress(photo, bucket).rfind("roster_photos/" + clubId + "/", 0) == 0;
}

Result<ProfileEdit> profileEditFromRequest(const Json& body, const std::string& clubId,
                                           const std::string& bucket) {
  if (!body.is_object()) return refused("Requête invalide.");
  for (const char* field : kAdministeredFields) {
    if (body.contains(field)) {
      return makeError(ErrorCode::kPermissionDenied,
                       std::string("Ce champ ne se modifie pas depuis le profil : ") + field + ".");
    }
  }
  ProfileEdit edit;
  auto display = boundedText(body, "displayName", kMaxDisplayName, "Nom affiché");
  if (!display) return display.error();
  if (!display->empty()) {
    edit.member.set["displayName"] = *display;
    edit.roster.set["name"] = *display;
  }
  const struct {
    const char* key;
    int min, max;
    const char* error;
  } kNumbers[] = {{"age", 0, 99, "Âge invalide (0 à 99 ans)."},
                  {"height", 100, 250, "Taille invalide (100 à 250 cm)."},
                  {"weight", 20, 250, "Poids invalide (20 à 250 kg)."}};
  for (const auto& n : kNumbers) {
    auto value = boundedNumber(body, n.key, n.min, n.max, n.error);
    if (!value) return value.error();
    if (*value) edit.playerMember.set[n.key] = edit.roster.set[n.key] = std::to_string(**value);
  }
  if (hasField(body, "position")) {
    auto text = boundedText(body, "position", 40, "Poste");
    if (!text) return text.error();
    auto position = canonicalPosition(*text);
    if (!position) return refused("Poste invalide.");
    edit.playerMember.set["position"] = edit.roster.set["position"] = *position;
  }
  if (body.contains("photo")) {
    const Json& photo = body["photo"];
    if (photo.is_null() || (photo.is_string() && photo.get_ref<const std::string&>().empty())) {
      edit.member.erase.push_back("photoURL");
      edit.roster.erase.push_back("photo");
    } else if (!photo.is_string() || !acceptablePhoto(photo.get<std::string>(), clubId, bucket)) {
      return refused(
          "Photo refusée : envoyez une image PNG, JPEG ou WebP de moins de 300 Ko, ou une photo "
          "enregistrée pour ce club.");
    } else {
      edit.member.set["photoURL"] = edit.roster.set["photo"] = photo;
    }
  }
  return edit;
}

}  // namespace troka::cloud
