#pragma once
// Document and collection paths ("clubs/c1/teams/t1" is a document, "clubs/c1/teams" a
// collection) and the resource names the REST API wraps them in
// ("projects/{project}/databases/(default)/documents/clubs/c1"). Pure functions.

#include <string>
#include <vector>

#include "base/result.h"

namespace troka::cloud {

// Splits and checks a relative path: no empty segment, no "." or "..", no id of the reserved
// form __x__, at most 1,500 bytes per id and 6 KiB in all, every id valid UTF-8.
// kInvalidArgument otherwise.
Result<std::vector<std::string>> splitPath(const std::string& path);

// A document path has an even number of segments, a collection path an odd one.
Result<std::string> checkDocumentPath(const std::string& path);
Result<std::string> checkCollectionPath(const std::string& path);

// The collection that holds `documentPath` ("a/b/c/d" → "a/b/c").
std::string parentCollection(const std::string& documentPath);
// The last segment.
std::string lastSegment(const std::string& path);

// "projects/p/databases/(default)/documents" for `project`.
std::string databaseRoot(const std::string& project);
// Full resource name of a document path.
std::string documentName(const std::string& project, const std::string& path);
// The relative path inside a resource name of `project` ("" for the root itself).
// kInvalidArgument for another project or database, or a name outside the documents root.
Result<std::string> relativePath(const std::string& project, const std::string& name);

}  // namespace troka::cloud
