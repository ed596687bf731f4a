#pragma once
// A club brought whole from another TROKA service (the desktop application's own, where its
// administrator created it): what such a transfer may carry, and how the account ids of the
// service it left are replaced by those of this one. Pure functions on typed (wire) fields.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

struct ImportedDocument {
  std::string path;
  Json fields;  // typed, as stored
};

// One transfer carries at most this many documents (a club of several seasons holds a few
// thousand); its total size is bounded by the request that brings it.
inline constexpr std::size_t kMaxImportedDocuments = 50000;

// Reads `documents`, a JSON array of {path, fields}, as the documents of club `clubId`: every
// path is "clubs/{clubId}" or lies below it, appears once, and its fields are valid typed values
// (kinds, depth, field names as every write is checked) of at most `maxDocumentBytes` once
// written. The club document itself must be there. kInvalidArgument with a French message
// naming the first fault; nothing is kept of a refused transfer.
Result<std::vector<ImportedDocument>> checkImportedDocuments(const std::string& clubId,
                                                             const Json& documents,
                                                             std::size_t maxDocumentBytes);

// Calls `replace` on every string value of the typed `fields` (inside maps and arrays too) and
// puts in its place what it answers, when it answers something.
void rewriteStrings(Json& fields,
                    const std::function<std::optional<std::string>(const std::string&)>& replace);

// Gives the account `from` the id `to` in every document: path segments, map keys and string
// values equal to `from` (member document, team memberships, authorship, administrator lists).
void replaceAccountId(std::vector<ImportedDocument>& documents, const std::string& from,
                      const std::string& to);

// Download addresses of the club's files on the service it leaves ("…/v0/b/{bucket}/o/{path}
// ?alt=media&token={token}"), keyed by their download token, and the address each file has on
// the service it goes to. Every string value that is such an address of a moved file becomes the
// new one; other texts are left alone.
void replaceDownloadUrls(std::vector<ImportedDocument>& documents,
                         const std::map<std::string, std::string>& newUrlByOldToken);

// The accounts that are members of the club (clubs/{clubId}/users/{uid}) other than `except`,
// with the e-mail their member document gives ("" when none).
struct ImportedMember {
  std::string uid;
  std::string email;
};
std::vector<ImportedMember> otherMembers(const std::vector<ImportedDocument>& documents,
                                         const std::string& clubId, const std::string& except);

}  // namespace troka::cloud
