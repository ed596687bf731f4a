/*
 * Turns a member document and the team roster into an editable EditForm, checks it and builds the
 * request body from it. editFormFrom reads names, jersey number, player details and membership
 * rows. The unfolded flag then decides how editProblem and editBody work: from the per-team rows
 * filtered by keptRows, or from the single role with its player, team or club fields.
 */
#include "core/members/member_form.h"

#include <algorithm>

#include "base/positions.h"
#include "base/strings.h"
#include "core/members/member_list.h"

namespace troka::members {
namespace {

using Problem = std::pair<std::string, std::string>;

bool blank(const std::string& s) { return trim(s).empty(); }

// The roster entry the member links: by identity first, then by jersey number.
const Json* rosterEntry(const Json& roster, const std::string& identityUid, std::optional<int> number) {
  // A match on identity uid wins over one on jersey number. The pointer refers into roster and is
  // valid only as long as roster is.
  if (!roster.is_array()) return nullptr;
  if (!identityUid.empty())
    for (const Json& p : roster)
      if (p.is_object() && fieldText(p, "uid") == identityUid) return &p;
  if (number)
    for (const Json& p : roster)
      if (p.is_object() && jerseyNumber(p.value("id", Json())) == number) return &p;
  return nullptr;
}

std::string numberText(const Json& v) {
  if (v.is_number()) return std::to_string(v.get<int>());
  return v.is_string() ? v.get<std::string>() : "";
}

}  // namespace

EditForm editFormFrom(const std::string& uid, const Json& doc, const Json& roster, const std::string& teamId,
                      const std::string& teamRole) {
  EditForm f;
  f.uid = uid;
  // Any team role other than admin or coach becomes player.
  f.role = teamRole == "admin" || teamRole == "coach" ? teamRole : "player";
  f.displayName = fieldText(doc, "displayName");
  f.firstName = fieldText(doc, "firstName");
  f.lastName = fieldText(doc, "lastName");
  // With no stored first or last name, the display name is split at its first space or tab. "Ab Cd
  // Ef" gives first "Ab" and last "Cd Ef"; a single word leaves the last name empty.
  if (f.firstName.empty() && f.lastName.empty()) {
    const std::string name = trim(f.displayName);
    const auto space = name.find_first_of(" \t");
    f.firstName = name.substr(0, space);
    if (space != std::string::npos) f.lastName = trim(name.substr(space));
  }
  f.birthDate = fieldText(doc, "birthDate");

  const Json memberships = doc.value("memberships", Json());
  std::optional<int> number;
  // The membership of this team gives the number, with the last matching one winning; the
  // top-level playerId is only a fallback.
  if (memberships.is_array())
    for (const Json& m : memberships)
      if (m.is_object() && fieldText(m, "teamId") == teamId) number = jerseyNumber(m.value("playerId", Json()));
  if (!number) number = jerseyNumber(doc.value("playerId", Json()));
  if (number) f.playerId = std::to_string(*number);

  f.license = fieldText(doc, "licenseNumber");
  if (f.license.empty()) f.license = fieldText(doc, "ffbbLicense");
  f.height = numberText(doc.value("height", Json()));
  f.position = fieldText(doc, "position");
  // Roster values override the document's only where they are non-empty.
  if (const Json* entry = rosterEntry(roster, fieldText(doc, "identityUid"), number)) {
    if (!fieldText(*entry, "licenseNumber").empty()) f.license = fieldText(*entry, "licenseNumber");
    if (!numberText(entry->value("height", Json())).empty()) f.height = numberText((*entry)["height"]);
    if (!fieldText(*entry, "position").empty()) f.position = fieldText(*entry, "position");
  }
  // A position that is not canonical is dropped, leaving the field empty.
  if (!positions::isCanonical(f.position)) f.position.clear();

  if (!fieldText(doc, "subRole").empty()) f.subRole = fieldText(doc, "subRole");
  if (!fieldText(doc, "clubRole").empty()) f.clubRole = fieldText(doc, "clubRole");

  const Json teamIds = doc.value("teamIds", Json());
  if (teamIds.is_array())
    for (const Json& t : teamIds)
      if (t.is_string()) f.teamIds.push_back(t.get<std::string>());
  if (memberships.is_array()) {
    for (const Json& m : memberships)
      if (m.is_object()) f.rows.push_back({fieldText(m, "teamId"), fieldText(m, "role")});
  } else {
    const std::string top = fieldText(doc, "role");
    for (const std::string& t : f.teamIds) f.rows.push_back({t, top == "admin" ? "coach" : top.empty() ? "player" : top});
  }
  std::vector<std::string> roles;
  for (const MembershipRow& r : f.rows)
    if (std::find(roles.begin(), roles.end(), r.role) == roles.end()) roles.push_back(r.role);
  // The form unfolds when there are several rows or their roles differ. Rows (A, player) and (B,
  // player) unfold; a single (A, coach) does not.
  f.unfolded = f.rows.size() > 1 || roles.size() > 1;
  return f;
}

std::vector<MembershipRow> keptRows(const std::vector<MembershipRow>& rows) {
  std::vector<MembershipRow> kept;
  for (const MembershipRow& r : rows) {
    // Rows without a team, or with a role other than player or coach, are dropped, as are exact
    // duplicates; the order is kept.
    if (r.teamId.empty() || (r.role != "player" && r.role != "coach")) continue;
    if (std::find(kept.begin(), kept.end(), r) == kept.end()) kept.push_back(r);
  }
  return kept;
}

std::optional<Problem> editProblem(const EditForm& f) {
  // The checks run in order, and the first failure returns its translation key with the French
  // fallback text.
  if (blank(f.firstName)) return Problem{"m.firstNameRequired", "Prénom requis."};
  if (blank(f.lastName)) return Problem{"m.lastNameRequired", "Nom requis."};
  if (blank(f.birthDate)) return Problem{"m.birthDateRequired", "Date de naissance requise."};
  // An unfolded form only needs one kept row, and the role-specific checks below are skipped.
  if (f.unfolded) {
    if (keptRows(f.rows).empty())
      return Problem{"m.oneMembership", "Ajoutez au moins une appartenance (équipe + rôle)."};
    return std::nullopt;
  }
  if (f.role == "player" && !jerseyNumber(Json(f.playerId)))
    return Problem{"m.pickRosterPlayer", "Sélectionnez un joueur du roster."};
  if (f.role == "coach" && f.teamIds.empty()) return Problem{"m.pickOneTeam", "Sélectionnez au moins une équipe."};
  return std::nullopt;
}

Json editBody(const EditForm& f, const std::string& clubId, const std::string& teamId) {
  // When the display name is blank, the trimmed first and last names joined by a space are sent
  // instead.
  Json body = {{"clubId", clubId},
               {"userId", f.uid},
               {"role", f.role},
               {"firstName", trim(f.firstName)},
               {"lastName", trim(f.lastName)},
               {"birthDate", f.birthDate},
               {"displayName", blank(f.displayName) ? trim(f.firstName) + " " + trim(f.lastName)
                                                    : trim(f.displayName)}};
  const auto playerFields = [&] {
    body["playerId"] = f.playerId;
    putPlayerFields(body, f.license, f.height, f.position);
  };
  if (f.unfolded) {
    const std::vector<MembershipRow> rows = keptRows(f.rows);
    Json list = Json::array();
    bool player = false, coach = false;
    // playerId goes on each player row. Player fields and subRole are added once if any row has
    // that role.
    for (const MembershipRow& r : rows) {
      Json row = {{"teamId", r.teamId}, {"role", r.role}};
      if (r.role == "player") {
        player = true;
        row["playerId"] = f.playerId;
      }
      coach = coach || r.role == "coach";
      list.push_back(std::move(row));
    }
    body["memberships"] = std::move(list);
    if (player) playerFields();
    if (coach) body["subRole"] = f.subRole;
    return body;
  }
  // In a folded form, a player is tied to the current team. A coach gets his team list and
  // subRole, and any other role gets its club role. Both of these send playerId as JSON null.
  if (f.role == "player") {
    playerFields();
    body["teamId"] = teamId;
  } else if (f.role == "coach") {
    body["teamIds"] = f.teamIds;
    body["subRole"] = f.subRole;
    body["playerId"] = nullptr;
  } else {
    body["clubRole"] = f.clubRole;
    body["playerId"] = nullptr;
  }
  return body;
}

}  // namespace troka::members
