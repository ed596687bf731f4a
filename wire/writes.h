#pragma once
// One write of a commit in the REST API's form (update with an optional mask and field
// transforms, delete, transform, verify; a currentDocument precondition), read and applied to a
// document. The service applies commits with it and the cloud client applies its pending writes
// to its cached documents with it, so both agree on what a write does. Pure.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "wire/document.h"

namespace troka::cloud {

// A precondition in the API's currentDocument form.
struct Precondition {
  std::optional<bool> exists;
  std::optional<std::int64_t> updateTime;
};

struct FieldTransform {
  std::vector<std::string> field;
  std::string kind;  // setToServerValue, increment, maximum, minimum, appendMissingElements,
                     // removeAllFromArray
  Json operand;
};

struct PlannedWrite {
  enum class Kind { kUpdate, kDelete, kTransform, kVerify } kind = Kind::kUpdate;
  std::string path;
  Json fields;
  std::optional<std::vector<std::vector<std::string>>> mask;
  std::vector<FieldTransform> transforms;
  Precondition precondition;
};

// kInvalidArgument naming the first key of `body` (an object) that is not in `known`.
Status checkKnownFields(const Json& body, std::initializer_list<const char*> known);
Result<Precondition> readPrecondition(const Json& json);

// Turns a document name ("projects/p/databases/(default)/documents/a/b") into its path.
using NameToPath = std::function<Result<std::string>(const Json& name)>;
// Reads and checks one write. kInvalidArgument for a malformed one.
Result<PlannedWrite> parseWrite(const Json& write, const NameToPath& pathOfName);

// Applies `write` to `doc` (absent: no document) as of `commitTime` (microseconds): checks the
// precondition (kNotFound, kAlreadyExists or kFailedPrecondition naming `name`), then replaces,
// masks, transforms or deletes. Returns the write's result ({updateTime, transformResults}).
Result<Json> applyWrite(const PlannedWrite& write, std::optional<Document>& doc,
                        std::int64_t commitTime, const std::string& name);

}  // namespace troka::cloud
