#pragma once
// How the client's plain writes, queries and documents travel: the document API's wire form.
// Pure functions.

#include <string>

#include "base/json.h"
#include "base/result.h"
#include "core/cloud/cloud.h"
#include "wire/document.h"

namespace troka {

// "projects/{project}/databases/(default)/documents/{path}" and back.
std::string documentName(const std::string& project, const std::string& path);
std::string pathOfDocumentName(const std::string& name);

// One write in the commit form. Field values made by serverTimestamp() and incrementBy() become
// field transforms; a merged set masks the leaf fields it gives; an update masks the (dotted)
// keys it gives and requires the document to exist. kInvalidArgument for a path that is not a
// document's or data that is not an object.
Result<Json> encodeWrite(const Write& write, const std::string& project);

// The structuredQuery of `query`, and the parent path it runs under.
Json encodeQuery(const QuerySpec& query);
std::string queryParent(const QuerySpec& query);
// A text naming the query exactly, to key its cached result.
std::string queryKey(const QuerySpec& query);

// A stored document (fields in wire form) as a snapshot.
DocSnapshot decodeDocument(const cloud::Document& doc, bool fromCache, bool hasPendingWrites);
// A REST document ({name, fields, createTime, updateTime}) as a stored document.
Result<cloud::Document> parseRestDocument(const Json& rest);

}  // namespace troka
