/*
 * Decides which staff members belong to a team and builds the field updates that set or clear one
 * member's coach assignment. Every reader goes through text and arrayField, so a field of the
 * wrong JSON type reads as absent. A document with a non-empty memberships list is judged by it
 * alone; otherwise teamIds decides. coachAssignment always rewrites teamIds, and rewrites
 * memberships whenever the document has that array, so both forms agree after a change.
 */
#include "club/team_coaches.h"

#include <algorithm>

namespace troka::club {
namespace {

std::string text(const Json& doc, const char* field) {
  // A document that is not an object yields an empty string, which a caller comparing it to a role
  // or team id treats as no match.
  if (!doc.is_object()) return {};
  const auto it = doc.find(field);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool isStaffRole(const std::string& role) { return role == "coach" || role == "admin"; }

const Json* arrayField(const Json& doc, const char* field) {
  if (!doc.is_object()) return nullptr;
  const auto it = doc.find(field);
  // A field that is present but not an array reads as missing, just like an absent one.
  return it != doc.end() && it->is_array() ? &*it : nullptr;
}

// Memberships count only when there is at least one: an empty list is an old document.
bool hasMemberships(const Json& doc) {
  const Json* list = arrayField(doc, "memberships");
  return list && !list->empty();
}

// True on a coach or an admin membership of the team; a player membership of the same team does
// not count.
bool staffMembershipOf(const Json& doc, const std::string& teamId) {
  const Json* list = arrayField(doc, "memberships");
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [&](const Json& m) {
    return text(m, "teamId") == teamId && isStaffRole(text(m, "role"));
  });
}

bool listedInTeamIds(const Json& doc, const std::string& teamId) {
  const Json* ids = arrayField(doc, "teamIds");
  // Entries that are not strings never match, even if they would compare equal after conversion.
  return ids && std::any_of(ids->begin(), ids->end(),
                            [&](const Json& id) { return id.is_string() && id == teamId; });
}

bool isAdminMember(const Json& doc) {
  // A top-level admin role, or an admin membership of any team, marks the coach entry as admin.
  if (text(doc, "role") == "admin") return true;
  const Json* list = arrayField(doc, "memberships");
  return list && std::any_of(list->begin(), list->end(),
                             [](const Json& m) { return text(m, "role") == "admin"; });
}

}  // namespace

bool isStaffMember(const Json& memberDoc) {
  // Staff by the top-level role or by any membership, whatever its team.
  if (isStaffRole(text(memberDoc, "role"))) return true;
  const Json* list = arrayField(memberDoc, "memberships");
  return list && std::any_of(list->begin(), list->end(),
                             [](const Json& m) { return isStaffRole(text(m, "role")); });
}

std::vector<Coach> clubStaff(const std::vector<Member>& members) {
  std::vector<Coach> staff;
  for (const Member& member : members) {
    if (isStaffMember(member.doc)) {
      staff.push_back({member.uid, text(member.doc, "email"), isAdminMember(member.doc)});
    }
  }
  return staff;
}

std::vector<Coach> coachesOfTeam(const std::vector<Member>& members, const std::string& teamId) {
  std::vector<Coach> coaches;
  for (const Member& member : members) {
    const Json& doc = member.doc;
    if (!isStaffMember(doc)) continue;
    bool assigned = false;
    // A non-empty memberships list decides alone, even when the document also holds teamIds that
    // names the team.
    if (hasMemberships(doc)) {
      assigned = staffMembershipOf(doc, teamId);
    } else {
      // Without memberships, a missing teamIds array means every team, while an empty array means
      // none: a coach with teamIds [] is on no card, one without the field is on every card.
      assigned = !arrayField(doc, "teamIds") || listedInTeamIds(doc, teamId);
    }
    if (assigned) coaches.push_back({member.uid, text(doc, "email"), isAdminMember(doc)});
  }
  return coaches;
}

bool coachSwitchOn(const Json& memberDoc, const std::string& teamId) {
  // Unlike coachesOfTeam, a missing teamIds gives false here, so the every-team default never
  // shows as a switched-on team.
  if (hasMemberships(memberDoc)) return staffMembershipOf(memberDoc, teamId);
  return listedInTeamIds(memberDoc, teamId);
}

std::optional<Json> coachAssignment(const Json& memberDoc, const std::string& teamId, bool on) {
  // Compared with coachSwitchOn, not with coachesOfTeam, so turning off a member without teamIds
  // returns nullopt and leaves his every-team default in place.
  if (coachSwitchOn(memberDoc, teamId) == on) return std::nullopt;
  Json teamIds = Json::array();
  if (const Json* ids = arrayField(memberDoc, "teamIds")) {
    for (const Json& id : *ids) {
      // Drops every copy of the team, so a duplicated id goes entirely: [u17, seniors, u17] turned
      // off for u17 gives [seniors]. Entries that are not strings are kept.
      if (!(id.is_string() && id == teamId)) teamIds.push_back(id);
    }
  }
  // Appended at the end, so the other ids keep their order: [seniors] turned on for u17 gives
  // [seniors, u17].
  if (on) teamIds.push_back(teamId);
  Json fields = {{"teamIds", teamIds}};

  if (const Json* list = arrayField(memberDoc, "memberships")) {
    Json memberships = Json::array();
    for (const Json& m : *list) {
      // Only coach memberships of this team are dropped; admin memberships and other roles, such
      // as a player membership carrying a playerId, are copied unchanged.
      if (text(m, "teamId") == teamId && text(m, "role") == "coach") continue;
      memberships.push_back(m);
    }
    // Turning on means no staff membership of the team exists: add the coach one.
    if (on) memberships.push_back({{"teamId", teamId}, {"role", "coach"}});
    // Written whenever the document had a memberships array, even an empty one; a document without
    // the array gets teamIds alone.
    fields["memberships"] = std::move(memberships);
  }
  return fields;
}

}  // namespace troka::club
