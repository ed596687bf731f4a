/*
 * Decides, from raw member documents, who is staff of a team, how each chip is labelled and
 * ordered, and what a profile edit may write back. teamStaff filters the documents into StaffChip
 * values, labels them with label() and sorts them by rank() and then by name. staffProfileFields
 * turns an edited StaffProfile into bounded fields. Nothing here reads or writes storage.
 */
#include "core/members/staff_list.h"

#include <algorithm>

#include "core/members/member_list.h"

namespace troka::members {
namespace {

// Sort rank: "head" is 0; the "admin" function, or a club administrator with no function, is 1;
// "assistant" is 2; every other value is 3.
int rank(const StaffChip& c) {
  if (c.coachRole == "head") return 0;
  if (c.coachRole == "admin" || (c.admin && c.coachRole.empty())) return 1;
  if (c.coachRole == "assistant") return 2;
  return 3;
}

// Copies the key and French text of the matching coach function. "other" gets the generic staff
// label, and any other value keeps StaffChip's default coach label.
void label(StaffChip& c) {
  for (const FunctionLabel& f : coachFunctions())
    if (c.coachRole == f.value) {
      c.labelKey = f.key;
      c.labelFrench = f.french;
      return;
    }
  if (c.coachRole == "other") {
    c.labelKey = "role.staff";
    c.labelFrench = "Encadrement";
  }
}

std::string bounded(const std::string& s, std::size_t n) { return s.substr(0, n); }

}  // namespace

std::vector<StaffChip> teamStaff(const std::vector<std::pair<std::string, Json>>& docs, const std::string& teamId) {
  std::vector<StaffChip> out;
  for (const auto& [uid, doc] : docs) {
    if (!doc.is_object()) continue;
    const std::string top = fieldText(doc, "role");
    // A club administrator is staff of every team, whatever their memberships say.
    bool staff = top == "admin";
    const Json memberships = doc.value("memberships", Json());
    // A non-empty memberships array decides on its own: the member is staff only if a membership
    // for this team has role coach or admin. The top-level role and teamIds are then ignored.
    if (!staff && memberships.is_array() && !memberships.empty()) {
      for (const Json& m : memberships)
        if (m.is_object() && fieldText(m, "teamId") == teamId) {
          const std::string role = fieldText(m, "role");
          staff = staff || role == "coach" || role == "admin";
        }
    } else if (!staff && top == "coach") {
      const Json teamIds = doc.value("teamIds", Json());
      staff = !teamIds.is_array() || std::find(teamIds.begin(), teamIds.end(), Json(teamId)) != teamIds.end();
    }
    if (!staff) continue;
    StaffChip c;
    c.uid = uid;
    c.admin = top == "admin";
    c.firstName = fieldText(doc, "firstName");
    c.lastName = fieldText(doc, "lastName");
    // Legacy fallback that splits at the first space: "Marc Petit" gives "Marc" and "Petit", "Jean
    // Paul Roy" gives "Jean" and "Paul Roy", and a name with no space leaves lastName empty.
    if (c.firstName.empty() && c.lastName.empty()) {
      const std::string name = fieldText(doc, "name");
      const auto space = name.find(' ');
      c.firstName = name.substr(0, space);
      if (space != std::string::npos) c.lastName = name.substr(space + 1);
    }
    c.coachRole = fieldText(doc, "coachRole");
    c.email = fieldText(doc, "email");
    c.phone = fieldText(doc, "phone");
    c.bio = fieldText(doc, "bio");
    c.photo = fieldText(doc, "photo");
    label(c);
    out.push_back(std::move(c));
  }
  // stable_sort keeps document order for equal keys. Within a rank the key is "first last", but a
  // chip with both names empty (key " ") sorts by its email instead.
  std::stable_sort(out.begin(), out.end(), [](const StaffChip& a, const StaffChip& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    const std::string an = a.firstName + " " + a.lastName, bn = b.firstName + " " + b.lastName;
    const std::string ak = an == " " ? a.email : an, bk = bn == " " ? b.email : bn;
    return ak < bk;
  });
  return out;
}

Json staffProfileFields(const StaffProfile& p) {
  const std::string first = bounded(p.firstName, 60), last = bounded(p.lastName, 60);
  // Any other function is stored as "head".
  const bool role = isCoachFunction(p.coachRole) || p.coachRole == "other";
  // Only data:image/ URLs up to 716800 bytes are kept. Anything else is stored as null, which
  // clears the photo.
  const bool picture = p.photo.rfind("data:image/", 0) == 0 && p.photo.size() <= 700 * 1024;
  // name is also rewritten, as "first last" or just first, so teamStaff's legacy fallback reads
  // the same names.
  return {{"name", last.empty() ? first : first + " " + last},
          {"firstName", first},
          {"lastName", last},
          {"coachRole", role ? p.coachRole : "head"},
          {"email", bounded(p.email, 120)},
          {"phone", bounded(p.phone, 30)},
          {"bio", bounded(p.bio, 500)},
          {"photo", picture ? Json(p.photo) : Json()}};
}

}  // namespace troka::members
