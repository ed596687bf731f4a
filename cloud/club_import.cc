/*
 * Checks the documents of a club sent from another service and rewrites them for this one.
 * checkImportedDocuments turns the raw JSON array into normalised ImportedDocument values.
 * replaceAccountId and replaceDownloadUrls then rewrite those documents in place, and otherMembers
 * lists the member accounts they still name. rewriteStrings and rewriteValue call each other to
 * walk typed values through `stringValue`, `arrayValue.values` and `mapValue.fields`. The walk
 * relies on the depth bound that normalisation has already enforced.
 */
#include "cloud/club_import.h"

#include <set>

#include "wire/document_path.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

// Every refusal in this file carries kInvalidArgument.
Error refused(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

// Typed values are bounded in depth (kMaxValueDepth) before anything walks them.
void rewriteValue(Json& value,
                  const std::function<std::optional<std::string>(const std::string&)>& replace) {
  // Values that are not objects are left as they are, and so are typed kinds other than strings,
  // arrays and maps. A string is replaced only when `replace` returns a value.
  if (!value.is_object()) return;
  if (auto text = value.find("stringValue"); text != value.end() && text->is_string()) {
    if (auto replaced = replace(text->get<std::string>())) *text = *replaced;
    return;
  }
  if (auto array = value.find("arrayValue"); array != value.end() && array->is_object()) {
    if (auto values = array->find("values"); values != array->end() && values->is_array()) {
      for (Json& element : *values) rewriteValue(element, replace);
    }
    return;
  }
  if (auto map = value.find("mapValue"); map != value.end() && map->is_object()) {
    // Map fields go back through rewriteStrings, which calls rewriteValue on each field, so maps
    // nested to any depth are reached.
    if (auto fields = map->find("fields"); fields != map->end()) rewriteStrings(*fields, replace);
  }
}

}  // namespace

Result<std::vector<ImportedDocument>> checkImportedDocuments(const std::string& clubId,
                                                             const Json& documents,
                                                             std::size_t maxDocumentBytes) {
  // A missing or empty list is refused with the message that the club was not found.
  if (!documents.is_array() || documents.empty()) {
    return refused("Aucun document à déplacer : le club est introuvable sur cet ordinateur.");
  }
  if (documents.size() > kMaxImportedDocuments) {
    return refused("Le club compte trop de documents pour être déplacé en une fois (" +
                   std::to_string(kMaxImportedDocuments) + " au plus).");
  }
  const std::string root = "clubs/" + clubId;
  std::vector<ImportedDocument> checked;
  std::set<std::string> seen;
  for (const Json& entry : documents) {
    // A path that is missing or not a string becomes "", which fails the club test below and is
    // refused.
    const std::string path =
        entry.is_object() && entry.contains("path") && entry["path"].is_string()
            ? entry["path"].get<std::string>()
            : std::string();
    // Requiring "/" after the root means that with clubId "ab", "clubs/ab/teams/t" is accepted but
    // "clubs/abc/teams/t" is not.
    const bool inClub = path == root || path.rfind(root + "/", 0) == 0;
    if (!inClub || !checkDocumentPath(path).ok()) {
      return refused("Document hors du club « " + clubId + " » : « " + path.substr(0, 200) +
                     " ».");
    }
    // `insert(...).second` is false when the path was already seen, so the second copy is refused.
    if (!seen.insert(path).second) return refused("Document en double : « " + path + " ».");
    // A document without `fields` is checked as an empty object.
    auto fields = normalizeFields(entry.value("fields", Json::object()), path);
    if (!fields) return refused("Document invalide « " + path + " » : " + fields.error().message);
    // The size limit applies to the serialised normalised fields, not to the JSON as received.
    if (fields->dump().size() > maxDocumentBytes) {
      return refused("Document trop volumineux : « " + path + " ».");
    }
    checked.push_back({path, std::move(*fields)});
  }
  // Every path has passed the checks above, but the club document itself must also be among them.
  if (!seen.count(root)) return refused("Le document du club « " + clubId + " » manque.");
  return checked;
}

void rewriteStrings(Json& fields,
                    const std::function<std::optional<std::string>(const std::string&)>& replace) {
  if (!fields.is_object()) return;
  for (auto& [name, value] : fields.items()) rewriteValue(value, replace);
}

void replaceAccountId(std::vector<ImportedDocument>& documents, const std::string& from,
                      const std::string& to) {
  // An empty `from`, or one equal to `to`, leaves every document unchanged.
  if (from.empty() || from == to) return;
  const auto same = [&](const std::string& text) -> std::optional<std::string> {
    if (text == from) return to;
    return std::nullopt;
  };
  // Map keys name accounts too (a roster's links from accounts to players, read receipts).
  const std::function<void(Json&)> renameKeys = [&](Json& fields) {
    if (!fields.is_object()) return;
    if (auto it = fields.find(from); it != fields.end()) {
      Json moved = std::move(*it);
      fields.erase(from);
      fields[to] = std::move(moved);
    }
    for (auto& [name, value] : fields.items()) {
      if (!value.is_object()) continue;
      if (auto map = value.find("mapValue"); map != value.end() && map->is_object()) {
        if (auto inner = map->find("fields"); inner != map->end()) renameKeys(*inner);
      } else if (auto array = value.find("arrayValue"); array != value.end()) {
        if (auto values = array->find("values"); values != array->end() && values->is_array()) {
          for (Json& element : *values) {
            if (auto m = element.find("mapValue"); m != element.end() && m->contains("fields"))
              renameKeys((*m)["fields"]);
          }
        }
      }
    }
  };
  // Each "/"-separated segment equal to `from` is replaced. For example, "clubs/c1/users/u1" with
  // `from` "u1" and `to` "u9" becomes "clubs/c1/users/u9". The `<=` bound lets the last segment,
  // which ends at the path's size, be processed, after which `start` passes the size and the loop
  // stops.
  for (ImportedDocument& document : documents) {
    std::string path;
    std::size_t start = 0;
    while (start <= document.path.size()) {
      const std::size_t end = std::min(document.path.find('/', start), document.path.size());
      const std::string segment = document.path.substr(start, end - start);
      if (!path.empty()) path += '/';
      path += segment == from ? to : segment;
      start = end + 1;
    }
    document.path = path;
    // String values are rewritten before map keys. Both passes match only the exact text `from`.
    rewriteStrings(document.fields, same);
    renameKeys(document.fields);
  }
}

void replaceDownloadUrls(std::vector<ImportedDocument>& documents,
                         const std::map<std::string, std::string>& newUrlByOldToken) {
  if (newUrlByOldToken.empty()) return;
  const auto moved = [&](const std::string& text) -> std::optional<std::string> {
    // Only texts containing both "/v0/b/" and "token=" are candidates. The token runs to the next
    // "&" or the end, so "…/v0/b/x/o/y?alt=media&token=abc&z=1" yields "abc". When that token is
    // known, the whole string becomes the new address.
    const std::size_t token = text.find("token=");
    if (token == std::string::npos || text.find("/v0/b/") == std::string::npos)
      return std::nullopt;
    const std::size_t start = token + 6;
    const std::size_t end = std::min(text.find('&', start), text.size());
    auto it = newUrlByOldToken.find(text.substr(start, end - start));
    if (it == newUrlByOldToken.end()) return std::nullopt;
    return it->second;
  };
  for (ImportedDocument& document : documents) rewriteStrings(document.fields, moved);
}

std::vector<ImportedMember> otherMembers(const std::vector<ImportedDocument>& documents,
                                         const std::string& clubId, const std::string& except) {
  const std::string prefix = "clubs/" + clubId + "/users/";
  std::vector<ImportedMember> members;
  for (const ImportedDocument& document : documents) {
    // Only documents directly below the users prefix count. "clubs/c1/users/u2" gives "u2", while
    // "clubs/c1/users/u2/x" is skipped because the remainder still contains "/".
    if (document.path.rfind(prefix, 0) != 0) continue;
    const std::string uid = document.path.substr(prefix.size());
    if (uid.find('/') != std::string::npos || uid == except) continue;
    std::string email;
    // The e-mail is taken from the field's `stringValue` when present, and stays "" otherwise.
    if (auto it = document.fields.find("email"); it != document.fields.end() && it->is_object())
      email = it->value("stringValue", "");
    members.push_back({uid, email});
  }
  return members;
}

}  // namespace troka::cloud
