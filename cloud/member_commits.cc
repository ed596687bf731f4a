#include "cloud/member_commits.h"

#include <algorithm>
#include <set>

#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

std::string memberPath(const std::string& clubId, const std::string& uid) {
  return "clubs/" + clubId + "/users/" + uid;
}

// A uid or id that is one usable path segment.
bool usableSegment(const std::string& id) {
  return !id.empty() && id.size() <= 128 && id.find('/') == std::string::npos &&
         checkDocumentPath("x/" + id).ok();
}

std::string textAt(const Json& body, const char* key) {
  auto it = body.is_object() ? body.find(key) : body.end();
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<std::string> requestClubId(const Json& body) {
  const std::string clubId = textAt(body, "clubId");
  if (!usableSegment(clubId)) return makeError(ErrorCode::kInvalidArgument, "Club manquant.");
  return clubId;
}

Result<std::string> requestUserId(const Json& body, const char* key) {
  const std::string uid = textAt(body, key);
  if (!usableSegment(uid)) return makeError(ErrorCode::kInvalidArgument, "Membre manquant.");
  return uid;
}

Status requireClubAdmin(const MemberLookup& lookup, const Caller& caller,
                        const std::string& clubId) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  if (caller.admin) return Status::Ok();
  const MemberFacts facts = lookup(clubId, caller.uid);
  if (!facts.clubAdmin() || facts.role == "demo") {
    return makeError(ErrorCode::kPermissionDenied, "Action réservée à l'administrateur du club.");
  }
  return Status::Ok();
}

Json withChanges(Json wireFields, const FieldChanges& changes, std::int64_t commitTime) {
  if (!wireFields.is_object()) wireFields = Json::object();
  for (const auto& [key, value] : changes.set.items()) wireFields[key] = toWire(value);
  for (const std::string& key : changes.erase) wireFields.erase(key);
  wireFields["updatedAt"] = timestampField(commitTime);
  return wireFields;
}

std::optional<Json> clubWithoutListedAdmin(const Json& clubFields, const std::string& uid) {
  Json out = clubFields;
  bool changed = false;
  auto single = out.find("adminUid");
  if (single != out.end() && single->value("stringValue", "") == uid) {
    out.erase(single);
    changed = true;
  }
  auto list = out.find("adminUids");
  if (list != out.end() && list->contains("arrayValue")) {
    Json& values = (*list)["arrayValue"];
    if (values.contains("values") && values["values"].is_array()) {
      Json kept = Json::array();
      for (const Json& v : values["values"]) {
        if (v.value("stringValue", "") == uid) {
          changed = true;
        } else {
          kept.push_back(v);
        }
      }
      if (kept.empty()) {
        values.erase("values");
      } else {
        values["values"] = std::move(kept);
      }
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

void dropListedAdmin(const CurrentDocuments& current, const std::string& club,
                     const std::string& uid, std::vector<Mutation>& writes) {
  const auto& doc = current.at(club);
  if (!doc) return;
  if (auto fields = clubWithoutListedAdmin(doc->fields, uid))
    writes.push_back({club, std::move(*fields), doc->createTime});
}

Result<bool> hasAnotherAdmin(Engine& engine, const std::string& clubId, const std::string& uid) {
  auto club = engine.get("clubs/" + clubId);
  if (!club) return club.error();
  const Json* clubFields = *club ? &(*club)->fields : nullptr;
  if (clubFields) {
    const Json plain = fromWireFields(*clubFields);
    const std::string single = textAt(plain, "adminUid");
    if (!single.empty() && single != uid) return true;
    for (const Json& listed : plain.value("adminUids", Json::array())) {
      if (listed.is_string() && !listed.get<std::string>().empty() && listed != uid) return true;
    }
  }
  auto members = engine.listCollection("clubs/" + clubId + "/users");
  if (!members) return members.error();
  for (const Document& doc : *members) {
    const std::string other = lastSegment(doc.path);
    if (other != uid && MemberFacts::fromDocuments(other, &doc.fields, clubFields).clubAdmin())
      return true;
  }
  return false;
}

Result<CommitOutcome> commitKeepingAnAdmin(Engine& engine, const std::string& clubId,
                                           const std::string& uid,
                                           std::vector<std::string> extraPaths,
                                           const DecideWrites& decide) {
  const std::string club = "clubs/" + clubId;
  auto clubDoc = engine.get(club);
  if (!clubDoc) return clubDoc.error();
  auto members = engine.listCollection(club + "/users");
  if (!members) return members.error();
  // Lock every administrator's document: a concurrent demotion of one of them then waits for
  // this commit and sees its outcome.
  std::vector<std::string> memberPaths = {memberPath(clubId, uid)};
  for (const Document& doc : *members) {
    const std::string other = lastSegment(doc.path);
    const Json* clubFields = *clubDoc ? &(*clubDoc)->fields : nullptr;
    if (other != uid && MemberFacts::fromDocuments(other, &doc.fields, clubFields).clubAdmin())
      memberPaths.push_back(doc.path);
  }
  std::vector<std::string> paths = memberPaths;
  paths.push_back(club);
  for (std::string& p : extraPaths) paths.push_back(std::move(p));

  return engine.commit(
      paths,
      [&](const CurrentDocuments& current,
          std::int64_t commitTime) -> Result<std::vector<Mutation>> {
        auto writes = decideSafely(decide, current, commitTime);
        if (!writes) return writes;
        // The documents as the writes leave them.
        auto after = [&](const std::string& path) -> std::optional<Json> {
          for (const Mutation& m : *writes) {
            if (m.path == path) return m.fields;
          }
          const auto& doc = current.at(path);
          return doc ? std::optional<Json>(doc->fields) : std::nullopt;
        };
        const std::optional<Json> clubAfter = after(club);
        const Json* clubFields = clubAfter ? &*clubAfter : nullptr;
        std::set<std::string> admins;
        for (const std::string& path : memberPaths) {
          const std::string member = lastSegment(path);
          const std::optional<Json> fields = after(path);
          if (fields && MemberFacts::fromDocuments(member, &*fields, clubFields).clubAdmin())
            admins.insert(member);
        }
        if (clubFields) {
          auto single = clubFields->find("adminUid");
          if (single != clubFields->end() && !single->value("stringValue", "").empty())
            admins.insert((*single)["stringValue"].get<std::string>());
          auto list = clubFields->find("adminUids");
          if (list != clubFields->end()) {
            for (const Json& v : fromWire(*list)) {
              if (v.is_string() && !v.get<std::string>().empty())
                admins.insert(v.get<std::string>());
            }
          }
        }
        if (admins.empty()) return makeError(ErrorCode::kFailedPrecondition, kKeepOneAdmin);
        return writes;
      });
}

Result<std::optional<Json>> changeRosterEntry(Engine& engine, const std::string& clubId,
                                              const PlayerLink& link,
                                              const std::string& identityUid,
                                              const std::function<void(Json&)>& change) {
  const std::string roster = "clubs/" + clubId + "/teams/" + link.teamId + "/app/roster";
  std::optional<Json> before;
  auto committed = engine.commit(
      {roster},
      [&](const CurrentDocuments& current,
          std::int64_t commitTime) -> Result<std::vector<Mutation>> {
        before.reset();
        const auto& doc = current.at(roster);
        if (!doc) return std::vector<Mutation>{};
        auto changed = rosterWithEntryChanged(doc->fields, identityUid, link.playerId, change,
                                              commitTime / 1000);
        if (!changed) return std::vector<Mutation>{};
        before = changed->before;
        return std::vector<Mutation>{{roster, std::move(changed->fields), doc->createTime}};
      });
  if (!committed) return committed.error();
  return before;
}

std::vector<PlayerLink> linkedPlayersOf(const std::string& uid, const Json& memberFields,
                                        const std::optional<Document>& club) {
  const Json* clubFields = club ? &club->fields : nullptr;
  const MemberFacts facts = MemberFacts::fromDocuments(uid, &memberFields, clubFields);
  return linkedPlayers(facts, textAt(plainOf(club), "defaultTeamId"));
}

Status changeLinkedEntries(Engine& engine, const std::string& clubId, const std::string& uid,
                           const Json& memberFields, const FieldChanges& changes) {
  if (changes.empty()) return Status::Ok();
  auto club = engine.get("clubs/" + clubId);
  if (!club) return club.error();
  const std::string identityUid = textAt(fromWireFields(memberFields), "identityUid");
  for (const PlayerLink& link : linkedPlayersOf(uid, memberFields, *club)) {
    auto changed = changeRosterEntry(engine, clubId, link, identityUid, [&](Json& entry) {
      entry = changes.appliedTo(std::move(entry));
    });
    if (!changed) return changed.error();
  }
  return Status::Ok();
}

Json plainOf(const std::optional<Document>& doc) {
  return doc ? fromWireFields(doc->fields) : Json::object();
}

}  // namespace troka::cloud
