/*
 * Validates slash-separated relative paths segment by segment, tells documents from collections by
 * segment parity, and converts between relative paths and full REST resource names under one
 * project's default database. splitPath does all the checking; the document and collection checks
 * only add a parity test on its result and return the path unchanged.
 */
#include "wire/document_path.h"

#include "base/strings.h"

namespace troka::cloud {
namespace {

constexpr std::size_t kMaxIdBytes = 1500;
constexpr std::size_t kMaxPathBytes = 6 * 1024;

Error invalid(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

}  // namespace

Result<std::vector<std::string>> splitPath(const std::string& path) {
  if (path.empty()) return invalid("Empty path.");
  if (path.size() > kMaxPathBytes) return invalid("Path too long.");
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    std::string segment =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A leading, trailing or doubled slash yields an empty segment here, so "a//b", "/a" and "a/"
    // all fail.
    if (segment.empty()) return invalid("Path '" + path + "' has an empty segment.");
    if (segment == "." || segment == "..") return invalid("Path '" + path + "' is not allowed.");
    if (segment.size() > kMaxIdBytes) return invalid("Id too long in path '" + path + "'.");
    // Ids travel in JSON text (names, listen messages), which holds UTF-8 only.
    if (!isValidUtf8(segment)) return invalid("An id in the path is not valid UTF-8.");
    // Reserved ids begin and end with two underscores; the size test keeps "__" and "___", whose
    // prefix and suffix overlap, from counting as reserved, while "____" does.
    if (segment.size() >= 4 && segment.rfind("__", 0) == 0 &&
        segment.compare(segment.size() - 2, 2, "__") == 0) {
      return invalid("Id '" + segment + "' is reserved.");
    }
    segments.push_back(std::move(segment));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return segments;
}

Result<std::string> checkDocumentPath(const std::string& path) {
  auto segments = splitPath(path);
  if (!segments) return segments.error();
  // "clubs/c1" has two segments and is a document; "clubs" has one and is a collection.
  if (segments->size() % 2 != 0) return invalid("'" + path + "' is not a document path.");
  return path;
}

Result<std::string> checkCollectionPath(const std::string& path) {
  auto segments = splitPath(path);
  if (!segments) return segments.error();
  if (segments->size() % 2 != 1) return invalid("'" + path + "' is not a collection path.");
  return path;
}

std::string parentCollection(const std::string& documentPath) {
  const std::size_t slash = documentPath.rfind('/');
  // A single-segment path has no parent and gives the empty string; the input is not checked.
  return slash == std::string::npos ? std::string() : documentPath.substr(0, slash);
}

std::string lastSegment(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string databaseRoot(const std::string& project) {
  return "projects/" + project + "/databases/(default)/documents";
}

std::string documentName(const std::string& project, const std::string& path) {
  return databaseRoot(project) + "/" + path;
}

Result<std::string> relativePath(const std::string& project, const std::string& name) {
  const std::string root = databaseRoot(project);
  // The root itself maps to the empty path, which splitPath would reject.
  if (name == root) return std::string();
  // The slash test keeps out a name that only shares the root's characters, such as
  // ".../documentsX/a".
  if (name.size() > root.size() && name.compare(0, root.size(), root) == 0 &&
      name[root.size()] == '/') {
    return name.substr(root.size() + 1);
  }
  return invalid("Resource name '" + name + "' is not in database " + root + ".");
}

}  // namespace troka::cloud
