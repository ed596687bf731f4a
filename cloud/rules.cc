/*
 * Decides whether a caller may read or write a document path, using facts about the caller's place
 * in the club. checkAccess splits the path into collection and id segments, with a sentinel id
 * appended for a list, and branches on the top-level collection, the club section and the team
 * document kind. It calls the supplied lookup to get the MemberFacts of the caller in the club
 * named by the path or document. MemberFacts::fromDocuments parses a member document and a club
 * document in wire form, and its methods derive admin, staff, per-team roles and per-team numbers.
 * Helpers compare the before and after field maps to limit what a write may change.
 * withoutPrivateMemberFields returns a member document stripped of private fields.
 */
#include "cloud/rules.h"

#include <algorithm>
#include <set>

#include "cloud/message_rules.h"

namespace troka::cloud {
namespace {

// Stands for "some document" when a list is checked against per-document rules: it equals no id.
const std::string kAnyId = std::string("\x01*");

// Fields that decide a member's role, teams, club and roster link. onlyProfileFieldsChanged
// rejects any change to them, so a member cannot edit his own document into more access.
const std::set<std::string> kProtectedMemberFields = {
    "role", "memberships", "teamIds", "clubId", "clubKey", "playerId", "identityUid"};
// The player fields the roster mirrors onto a member document. A member never sets his own
// (position, licence and height come from his coach's roster); staff of his team write them.
const std::set<std::string> kRosterMirrorFields = {"position", "height", "ffbbLicense",
                                                   "licenseNumber"};
// What staff of a member's team may change on his document: the mirrored fields, his names, and
// his link to the roster (the number he wears; his identity only while he has none — replacing
// an identity link is the administrator's).
const std::set<std::string> kStaffMemberFields = {"firstName", "lastName",      "displayName",
                                                  "position",  "height",        "ffbbLicense",
                                                  "licenseNumber", "playerId",  "identityUid"};
// Team app documents that only a caller flagged admin may write. Club admins are refused too,
// while reads follow the usual team rules.
const std::set<std::string> kServerOnlyTeamDocuments = {"milestones_sent", "match_reminders_sent"};
// Per-player documents. A non-staff team member reads or writes only the one under players whose
// id is his linked number in that team.
const std::set<std::string> kPlayerRecordDocuments = {"player_wellness", "summer_checkins",
                                                      "player_load"};
// What only a member himself and his club's staff read of his document.
const std::set<std::string> kPrivateMemberFields = {"email", "phone", "birthDate", "ffbbLicense",
                                                    "licenseNumber"};

// Walks the filter tree recursively. Only a field path's first segment is checked, so a path
// beginning with email counts as naming email.
bool namesPrivateField(const QueryFilter& filter) {
  if (!filter.field.empty() && kPrivateMemberFields.count(filter.field.front())) return true;
  return std::any_of(filter.children.begin(), filter.children.end(), namesPrivateField);
}

bool namesPrivateMemberField(const Query& query) {
  if (query.where && namesPrivateField(*query.where)) return true;
  return std::any_of(query.orderBy.begin(), query.orderBy.end(), [](const QueryOrder& order) {
    return !order.field.empty() && kPrivateMemberFields.count(order.field.front());
  });
}

// Gives "" when the field is missing or holds no stringValue.
std::string stringField(const Json* fields, const std::string& name) {
  if (!fields) return "";
  auto it = fields->find(name);
  if (it == fields->end() || !it->contains("stringValue")) return "";
  return (*it)["stringValue"].get<std::string>();
}

// The elements come back still in wire form, each a typed value object.
std::vector<Json> arrayField(const Json* fields, const std::string& name) {
  if (!fields) return {};
  auto it = fields->find(name);
  if (it == fields->end() || !it->contains("arrayValue")) return {};
  const Json& array = (*it)["arrayValue"];
  if (!array.contains("values")) return {};
  return array["values"].get<std::vector<Json>>();
}

// Player ids are stored as text or as numbers.
std::string idText(const Json& value) {
  if (value.contains("stringValue")) return value["stringValue"].get<std::string>();
  // integerValue is read as text, since the wire form carries integers as strings.
  if (value.contains("integerValue")) return value["integerValue"].get<std::string>();
  return "";
}

// Keeps empty segments: "a//b" gives {"a", "", "b"}, and a trailing slash adds a final "".
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    out.push_back(
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// Whether every field that differs between `before` and `after` is one of `allowed`.
bool changesOnly(const Json* before, const Json* after, const std::set<std::string>& allowed) {
  // A missing document counts as empty, so on a create every key present must be allowed, and on a
  // delete every key removed must be. Example: with allowed {x}, before {x:1, y:2} and after {x:3,
  // y:2} pass, while adding z fails at the second loop.
  const Json empty = Json::object();
  const Json& b = before ? *before : empty;
  const Json& a = after ? *after : empty;
  for (const auto& [key, value] : b.items()) {
    if (!allowed.count(key) && (!a.contains(key) || a[key] != value)) return false;
  }
  for (const auto& [key, value] : a.items()) {
    if (!allowed.count(key) && !b.contains(key)) return false;
  }
  return true;
}

bool isRead(Operation op) { return op == Operation::kGet || op == Operation::kList; }

// The fields of a map value, or null.
const Json* mapFields(const Json& value) {
  const auto map = value.find("mapValue");
  if (map == value.end() || !map->is_object()) return nullptr;
  const auto fields = map->find("fields");
  return fields != map->end() && fields->is_object() ? &*fields : nullptr;
}

// A player's answer to a convocation: the announcement stays a convocation he is convened to
// (listed in matchInfo.joueurIds, or a list left empty for everyone), and only the replies
// carrying his playerId may differ. Everyone else's replies stay as they were, in order.
bool ownConvocationAnswer(const Json* before, const Json* after, const std::string& player) {
  // An empty number fails outright, so a member with no number linked in the team cannot answer.
  // The convened list is read from the stored document.
  if (player.empty() || !before || !after) return false;
  if (stringField(before, "type") != "convocation" || stringField(after, "type") != "convocation") return false;
  const auto info = before->find("matchInfo");
  const Json* infoFields = info == before->end() ? nullptr : mapFields(*info);
  const std::vector<Json> ids = arrayField(infoFields, "joueurIds");
  const bool listed = ids.empty() || std::any_of(ids.begin(), ids.end(), [&](const Json& id) {
                        return idText(id) == player;
                      });
  if (!listed) return false;
  // Both versions are filtered by the same number and the rest compared as ordered lists. His
  // reply may then be added, changed or removed, while every other reply, including non-map ones,
  // must stay identical and in place.
  auto othersOf = [&](const Json* fields) {
    std::vector<Json> others;
    for (const Json& reply : arrayField(fields, "replies")) {
      const Json* f = mapFields(reply);
      if (f && stringField(f, "playerId") == player) continue;
      others.push_back(reply);
    }
    return others;
  };
  return othersOf(before) == othersOf(after);
}

// A field present on one side only counts as changed, as does a different value.
bool fieldChanged(const Json* before, const Json* after, const std::string& field) {
  const bool inB = before && before->contains(field), inA = after && after->contains(field);
  return inB != inA || (inB && (*before)[field] != (*after)[field]);
}

// A coach (or team admin) updating the roster fields of a member of one of his teams.
bool staffMirrorUpdate(const MemberFacts& caller, const std::string& memberUid,
                       const AccessRequest& request) {
  // A stored document is required, so this never grants a create, and every changed field must be
  // in kStaffMemberFields.
  if (!request.before || !changesOnly(request.before, request.after, kStaffMemberFields)) return false;
  // identityUid may be set only while the stored one is empty.
  if (!stringField(request.before, "identityUid").empty() &&
      fieldChanged(request.before, request.after, "identityUid"))
    return false;
  // The target's facts come from his stored document alone. An unscoped target therefore has a
  // role in every team, so any coach of the club passes the loops below.
  const MemberFacts target = MemberFacts::fromDocuments(memberUid, request.before, nullptr);
  for (const MemberFacts::Membership& m : caller.memberships) {
    if ((m.role == "coach" || m.role == "admin") && !target.teamRole(m.teamId).empty()) return true;
  }
  // teamRole applies the caller's top-level role to each listed team, so a top-level coach listed
  // in a team the target is in qualifies.
  for (const std::string& team : caller.teamIds) {
    const std::string role = caller.teamRole(team);
    if ((role == "coach" || role == "admin") && !target.teamRole(team).empty()) return true;
  }
  return false;
}

// Unlike changesOnly, only the protected fields are checked, and every other field may change
// freely.
bool onlyProfileFieldsChanged(const Json* before, const Json* after) {
  const Json empty = Json::object();
  const Json& b = before ? *before : empty;
  const Json& a = after ? *after : empty;
  for (const std::string& field : kProtectedMemberFields) {
    const bool inB = b.contains(field), inA = a.contains(field);
    if (inB != inA || (inB && b[field] != a[field])) return false;
  }
  return true;
}

// Declared ahead because it and fieldsSameButLicences call each other while descending through
// nested maps and arrays.
bool sameButLicences(const Json& before, const Json& after);

// Two documents' (or maps') fields that differ only by licence numbers `after` gives to entries
// that had none.
bool fieldsSameButLicences(const Json& before, const Json& after) {
  // Example: before {name: A} and after {name: A, licenseNumber: L} pass. A changed or removed
  // licenseNumber fails, since a key already present must compare equal through sameButLicences.
  for (const auto& [key, value] : after.items()) {
    if (!before.contains(key)) {
      if (key == "licenseNumber") continue;
      return false;
    }
    if (!sameButLicences(before[key], value)) return false;
  }
  for (const auto& [key, value] : before.items())
    if (!after.contains(key)) return false;
  return true;
}

bool sameButLicences(const Json& before, const Json& after) {
  if (before.contains("mapValue") && after.contains("mapValue")) {
    return fieldsSameButLicences(before["mapValue"].value("fields", Json::object()),
                                 after["mapValue"].value("fields", Json::object()));
  }
  if (before.contains("arrayValue") && after.contains("arrayValue")) {
    const Json b = before["arrayValue"].value("values", Json::array());
    const Json a = after["arrayValue"].value("values", Json::array());
    // Arrays must keep their length and order, and only elements compared pairwise may gain
    // licence numbers.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameButLicences(b[i], a[i])) return false;
    return true;
  }
  return before == after;
}

}  // namespace

// A null member document leaves exists false, so every team role is empty, though listedAdmin can
// still come from the club's adminUid or adminUids.
MemberFacts MemberFacts::fromDocuments(const std::string& uid, const Json* memberFields,
                                       const Json* clubFields) {
  MemberFacts facts;
  if (memberFields) {
    facts.exists = true;
    facts.role = stringField(memberFields, "role");
    for (const Json& item : arrayField(memberFields, "memberships")) {
      // Entries that are not maps are skipped, and a missing teamId or role becomes "".
      if (!item.contains("mapValue")) continue;
      const Json fields = item["mapValue"].value("fields", Json::object());
      Membership m;
      m.teamId = stringField(&fields, "teamId");
      m.role = stringField(&fields, "role");
      if (fields.contains("playerId")) m.playerId = idText(fields["playerId"]);
      facts.memberships.push_back(std::move(m));
    }
    for (const Json& item : arrayField(memberFields, "teamIds")) {
      if (item.contains("stringValue"))
        facts.teamIds.push_back(item["stringValue"].get<std::string>());
    }
    // scoped is set when either list is present as an array, even an empty one. Only unscoped
    // members get their top-level role in every team.
    for (const char* list : {"memberships", "teamIds"}) {
      auto it = memberFields->find(list);
      if (it != memberFields->end() && it->contains("arrayValue")) facts.scoped = true;
    }
    if (memberFields->contains("playerId")) facts.playerId = idText((*memberFields)["playerId"]);
  }
  if (clubFields && !uid.empty()) {
    if (stringField(clubFields, "adminUid") == uid) facts.listedAdmin = true;
    for (const Json& item : arrayField(clubFields, "adminUids")) {
      if (item.contains("stringValue") && item["stringValue"] == uid) facts.listedAdmin = true;
    }
  }
  return facts;
}

// A listed club admin counts even without a member document. Otherwise the top-level role or any
// membership role "admin" makes him one.
bool MemberFacts::clubAdmin() const {
  if (listedAdmin) return true;
  if (!exists) return false;
  if (role == "admin") return true;
  return std::any_of(memberships.begin(), memberships.end(),
                     [](const Membership& m) { return m.role == "admin"; });
}

bool MemberFacts::teamStaff(const std::string& teamId) const {
  // A demo top-level role refuses staff rights even to an admin. Club admins are staff of every
  // team.
  if ((!exists && !listedAdmin) || role == "demo") return false;
  const std::string inTeam = teamRole(teamId);
  return clubAdmin() || inTeam == "coach" || inTeam == "admin";
}

// The first membership for the team decides, with an empty role meaning player. Without one, a
// team in teamIds, or any team for an unscoped member, takes the top-level role. Example: scoped,
// teamIds [a], role coach gives "coach" in a and "" in b.
std::string MemberFacts::teamRole(const std::string& teamId) const {
  if (!exists) return "";
  for (const Membership& m : memberships) {
    if (m.teamId == teamId) return m.role.empty() ? "player" : m.role;
  }
  const bool listed = std::find(teamIds.begin(), teamIds.end(), teamId) != teamIds.end();
  if (listed || !scoped) return role.empty() ? "player" : role;
  return "";
}

// A membership's own number wins. Otherwise the top-level playerId applies only in a team where he
// has a role.
std::string MemberFacts::teamPlayerId(const std::string& teamId) const {
  for (const Membership& m : memberships) {
    if (m.teamId == teamId && !m.playerId.empty()) return m.playerId;
  }
  return teamRole(teamId).empty() ? "" : playerId;
}

bool checkAccess(const AccessRequest& request, const MemberLookup& lookup) {
  const Caller& caller = request.caller;
  // caller.admin passes every rule, server-only documents included.
  if (caller.admin) return true;
  std::vector<std::string> s = split(request.path);
  // A list names a collection, which has an odd number of segments. Appending kAnyId lets the
  // document checks run unchanged, while rules tied to a particular id cannot pass.
  if (request.operation == Operation::kList) s.push_back(kAnyId);
  if (s.size() < 2 || s.size() % 2 != 0) return false;
  const Operation op = request.operation;

  // Any caller, even one without a uid, reads live broadcasts. For writes, a create checks only
  // the new document and a delete only the stored one.
  if (s[0] == "live_broadcasts" && s.size() == 2) {
    if (isRead(op)) return true;
    if (caller.uid.empty()) return false;
    // Both the stored and the new document must name a team the caller coaches.
    for (const Json* fields : {request.before, request.after}) {
      if (!fields) continue;
      const std::string club = stringField(fields, "clubId");
      const std::string team = stringField(fields, "teamId");
      if (club.empty() || team.empty()) return false;
      const MemberFacts facts = lookup(club, caller.uid);
      const std::string teamRole = facts.teamRole(team);
      if (!facts.clubAdmin() && teamRole != "coach" && teamRole != "admin") return false;
    }
    return true;
  }

  if (caller.uid.empty()) return false;

  // Reads are limited to the caller's own uid, and writes need club admin rights in the club named
  // by the path.
  if (s[0] == "user_clubs" && s.size() == 4 && s[2] == "clubs") {
    if (isRead(op)) return s[1] == caller.uid;
    return s[3] != kAnyId && lookup(s[3], caller.uid).clubAdmin();
  }

  if (s[0] != "clubs") return false;
  const std::string& clubId = s[1];
  const MemberFacts facts = lookup(clubId, caller.uid);
  // member covers listed admins who have no member document.
  const bool member = facts.exists || facts.listedAdmin;
  const bool admin = facts.clubAdmin();
  if (!member) return false;
  const bool demo = facts.role == "demo";

  // On the club document any member reads, and only non-demo admins update, while creates and
  // deletes are refused.
  if (s.size() == 2) return isRead(op) || (op == Operation::kUpdate && admin && !demo);
  const std::string& section = s[2];
  if (section == "users" && s.size() == 4) {
    // Nobody finds a member by what he may not read of him (his e-mail, say).
    if (op == Operation::kList && request.query && namesPrivateMemberField(*request.query) &&
        !readsPrivateMemberFields(facts)) {
      return false;
    }
    if (isRead(op)) return true;
    if (admin) return true;
    if (op != Operation::kUpdate || demo) return false;
    // Example: a player changing only his displayName passes here. Changing his height falls
    // through to staffMirrorUpdate, which he passes only as coach or admin of a team where he
    // himself has a role.
    if (s[3] == caller.uid && onlyProfileFieldsChanged(request.before, request.after)) {
      bool mirrorTouched = false;
      for (const std::string& field : kRosterMirrorFields)
        mirrorTouched |= fieldChanged(request.before, request.after, field);
      if (!mirrorTouched) return true;
    }
    return staffMirrorUpdate(facts, s[3], request);
  }
  // Invites are admin-only, reads included. Other club sections are readable by every member and
  // writable by admins.
  if (section == "invites" && s.size() == 4) return admin;
  if (section != "teams") return isRead(op) || admin;

  // clubs/{c}/teams/{t}/…
  if (s.size() == 4) return isRead(op) || admin;
  const std::string& teamId = s[3];
  const std::string teamRole = facts.teamRole(teamId);
  if (isRead(op)) {
    // A member with no role in the team reads nothing in it unless he is a club admin, and admins
    // read everything.
    if (admin || teamRole.empty()) return admin;
    const bool staffReader = teamRole == "coach" || teamRole == "admin";
    if (!staffReader && s.size() == 8 && s[4] == "app" && s[5] == "messages" && s[6] == "requests") {
      return conversationReadAllowed(caller.uid, op == Operation::kGet ? request.before : nullptr,
                                     op == Operation::kList ? request.query : nullptr);
    }
    // A player's wellness answers, load and check-ins are his and his staff's.
    if (!staffReader && s.size() >= 7 && s[4] == "app" && kPlayerRecordDocuments.count(s[5]) &&
        s[6] == "players") {
      const std::string linked = facts.teamPlayerId(teamId);
      // Only a single document read passes. A list ends in kAnyId, which never equals his number,
      // and deeper paths fail the size check.
      return s.size() == 8 && !linked.empty() && s[7] == linked;
    }
    return true;
  }
  // Demo accounts and demo team roles never write anything below a team.
  if (demo || teamRole == "demo") return false;
  const std::string& kind = s[4];
  if (kind == "archives") {
    // A coach links a player's licence to the archived entries recorded under his name; every
    // other change of an archive (engraving identities among them) is the administrators'.
    if (admin) return true;
    const bool staff = teamRole == "coach" || teamRole == "admin";
    // A coach's write must be an update that only adds licenseNumber where it was missing, at any
    // depth of maps and arrays.
    return staff && op == Operation::kUpdate && request.before && request.after &&
           fieldsSameButLicences(*request.before, *request.after);
  }
  // Checked before the staff rule, so club admins and coaches are refused too.
  if (kind == "app" && s.size() >= 6 && kServerOnlyTeamDocuments.count(s[5])) return false;
  const bool staff = admin || teamRole == "coach" || teamRole == "admin";
  if (kind == "app" && s.size() == 8 && s[5] == "messages" &&
      (s[6] == "announcements" || s[6] == "requests")) {
    // Staff and players may write messages, subject to messageWriteAllowed, and other team roles
    // may not.
    if (!staff && teamRole != "player") return false;
    if (!messageWriteAllowed(s[6], op, caller.uid, staff, request.before, request.after)) return false;
    // On a convocation a player answers only for himself, and only when he is convened.
    if (!staff && s[6] == "announcements" && op == Operation::kUpdate &&
        stringField(request.before, "type") == "convocation")
      return ownConvocationAnswer(request.before, request.after, facts.teamPlayerId(teamId));
    return true;
  }
  // Past this point only players remain, and only for the app documents below.
  if (staff) return true;
  if (teamRole != "player" || kind != "app" || s.size() != 8) return false;
  const std::string& document = s[5];
  const std::string& collection = s[6];
  // Players post chat messages but never edit or delete them.
  if (document == "messages" && collection == "chat") return op == Operation::kCreate;
  // A device's subscription is its account's: a player writes or removes only one that names him
  // (or names nobody yet), and it keeps naming him.
  if (document == "push_subscriptions" && collection == "subs") {
    // A missing stored document gives "", so a create is not blocked here. A create or update must
    // still leave uid naming the caller.
    const std::string was = stringField(request.before, "uid");
    if (!was.empty() && was != caller.uid) return false;
    return op == Operation::kDelete || stringField(request.after, "uid") == caller.uid;
  }
  if (kPlayerRecordDocuments.count(document) && collection == "players") {
    const std::string linked = facts.teamPlayerId(teamId);
    // Writes to another player's record, or by a member with no linked number, are refused.
    return !linked.empty() && s[7] == linked;
  }
  return false;
}

// Gives the club id and member uid only for a path exactly clubs/{c}/users/{u} with non-empty ids.
std::optional<std::pair<std::string, std::string>> memberDocumentIds(const std::string& path) {
  const std::vector<std::string> s = split(path);
  if (s.size() != 4 || s[0] != "clubs" || s[2] != "users" || s[1].empty() || s[3].empty())
    return std::nullopt;
  return std::make_pair(s[1], s[3]);
}

namespace {

// Unlike teamStaff, no team is considered. A coach role anywhere, or club admin rights, qualifies.
bool staffMember(const MemberFacts& facts) {
  if (facts.clubAdmin() || facts.role == "coach") return true;
  return std::any_of(facts.memberships.begin(), facts.memberships.end(),
                     [](const MemberFacts::Membership& m) { return m.role == "coach"; });
}

}  // namespace

bool readsPrivateMemberFields(const MemberFacts& facts) {
  // Demo accounts never read private fields, even with a staff role.
  return facts.role != "demo" && staffMember(facts);
}

Json withoutPrivateMemberFields(const Json& fields) {
  if (!fields.is_object()) return fields;
  Json out = fields;
  // The facts come from the document being filtered, with no club fields, so listedAdmin stays
  // false. A staff profile keeps its phone visible, while its e-mail and other private fields are
  // still removed.
  const bool staffProfile = staffMember(MemberFacts::fromDocuments("", &fields, nullptr));
  for (const std::string& field : kPrivateMemberFields)
    if (field != "phone" || !staffProfile) out.erase(field);
  return out;
}

}  // namespace troka::cloud
