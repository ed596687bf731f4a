/*
 * Helpers the engine implementations share. decideSafely keeps a throwing decision from escaping a
 * commit. isInternalPath recognises the reserved first segments. createOnce writes a document only
 * where none exists, then returns whatever is stored there.
 */
#include "cloud/engine.h"

namespace troka::cloud {

Result<std::vector<Mutation>> decideSafely(const DecideWrites& decide,
                                           const CurrentDocuments& current,
                                           std::int64_t commitTime) {
  try {
    return decide(current, commitTime);
  } catch (const Json::exception& e) {
    return makeError(ErrorCode::kInvalidArgument,
                     std::string("Invalid JSON payload received. ") + e.what());
  } catch (const std::exception& e) {
    return makeError(ErrorCode::kInternal, e.what());
  }
}

bool isInternalPath(const std::string& path) {
  const std::string first = path.substr(0, path.find('/'));
  // At least four characters are needed, so "__" and "___" are not reserved, while "__keys__" is.
  return first.size() >= 4 && first.rfind("__", 0) == 0 &&
         first.compare(first.size() - 2, 2, "__") == 0;
}

Result<Document> createOnce(Engine& engine, const std::string& path, const Json& fields) {
  auto stored = engine.commit(
      {path}, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // No writes at all when a document exists, so the commit still succeeds and the stored one
        // is returned below.
        if (current.at(path)) return std::vector<Mutation>{};
        return std::vector<Mutation>{{path, fields, 0}};
      });
  if (!stored) return stored.error();
  // The commit answers only times and sequences, so the document is read back to return it.
  auto doc = engine.get(path);
  if (!doc) return doc.error();
  if (!*doc) return makeError(ErrorCode::kInternal, path + " vanished after its creation");
  return **doc;
}

}  // namespace troka::cloud
