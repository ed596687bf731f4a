/*
 * Parses one write request into a PlannedWrite and applies it to a document held in memory.
 * parseWrite checks the JSON shape, resolves names to paths through the caller's pathOfName,
 * normalizes fields and reads the mask, transforms and precondition. applyWrite then checks the
 * precondition against the current document, builds the new fields by full replacement, masked
 * merge or a copy for transforms, runs transforms in order under one commit time, and replaces or
 * clears the optional document. Its result carries updateTime and, when transforms ran, their
 * results.
 */
#include "wire/writes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wire/value.h"

namespace troka::cloud {
namespace {

Error invalid(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

}  // namespace

// Every key of body must appear in `known`; keys in `known` may be absent.
Status checkKnownFields(const Json& body, std::initializer_list<const char*> known) {
  if (!body.is_object()) return invalid("Invalid JSON payload received. Expected an object.");
  for (const auto& [key, value] : body.items()) {
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
      return invalid("Invalid JSON payload received. Unknown name \"" + key + "\".");
    }
  }
  return Status::Ok();
}

// Null means no precondition; exists and updateTime may both be set, and updateTime text must
// parse as a timestamp.
Result<Precondition> readPrecondition(const Json& json) {
  Precondition p;
  if (json.is_null()) return p;
  if (!json.is_object()) return invalid("currentDocument must be an object.");
  for (const auto& [key, value] : json.items()) {
    if (key == "exists") {
      if (!value.is_boolean()) return invalid("currentDocument.exists must be true or false.");
      p.exists = value.get<bool>();
    } else if (key == "updateTime") {
      auto t = value.is_string() ? parseTimestamp(value.get<std::string>()) : std::nullopt;
      if (!t) return invalid("currentDocument.updateTime must be a timestamp.");
      p.updateTime = *t;
    } else {
      return invalid("Unknown name \"" + key + "\" in currentDocument.");
    }
  }
  return p;
}


namespace {

Result<std::vector<FieldTransform>> readTransforms(const Json& list) {
  std::vector<FieldTransform> out;
  if (list.is_null()) return out;
  if (!list.is_array()) return invalid("fieldTransforms must be a list.");
  for (const Json& item : list) {
    // An item must be an object of exactly two keys, one being fieldPath, e.g. {"fieldPath": "n",
    // "increment": {"integerValue": "1"}}, so the loop below meets exactly one transformation key.
    if (!item.is_object() || !item.contains("fieldPath") || item.size() != 2) {
      return invalid("A field transform needs a fieldPath and one transformation.");
    }
    FieldTransform t;
    auto field = parseFieldPath(item.value("fieldPath", ""));
    if (!field) return field.error();
    t.field = std::move(*field);
    for (const auto& [key, value] : item.items()) {
      if (key == "fieldPath") continue;
      // The transformation key becomes the kind and also the `where` named in normalization
      // errors.
      t.kind = key;
      if (key == "setToServerValue") {
        if (value != "REQUEST_TIME") return invalid("Unknown server value " + value.dump() + ".");
      } else if (key == "increment" || key == "maximum" || key == "minimum") {
        auto v = normalizeValue(value, t.kind);
        // The operand must normalize to an integer or double; any other kind, or a normalization
        // error, is reported as needing a number.
        if (!v || !(v->contains("integerValue") || v->contains("doubleValue"))) {
          return invalid(key + " needs a number.");
        }
        t.operand = *v;
      } else if (key == "appendMissingElements" || key == "removeAllFromArray") {
        // The list is wrapped as an arrayValue so the usual nesting and kind checks apply, then
        // stored as the bare list of values, empty when there are none.
        auto v = normalizeValue({{"arrayValue", value}}, t.kind);
        if (!v) return v.error();
        t.operand = (*v)["arrayValue"].value("values", Json::array());
      } else {
        return invalid("Unknown field transform '" + key + "'.");
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Computes a transform's new value from the field's current value, which is nullptr when the field
// is absent.
Json applyTransform(const FieldTransform& t, const Json* current, std::int64_t commitTime) {
  if (t.kind == "setToServerValue") return {{"timestampValue", formatTimestamp(commitTime)}};
  if (t.kind == "increment") {
    // An absent or non-numeric current value is simply replaced by the operand.
    if (!isNumberValue(current)) return t.operand;
    if (current->contains("integerValue") && t.operand.contains("integerValue")) {
      const std::int64_t a = std::stoll((*current)["integerValue"].get<std::string>());
      const std::int64_t b = std::stoll(t.operand["integerValue"].get<std::string>());
      std::int64_t sum;
      // Integer sums saturate instead of wrapping: the int64 maximum plus 1 stays at the maximum.
      // Overflow with b > 0 can only go upward, otherwise downward, to the minimum.
      if (__builtin_add_overflow(a, b, &sum)) {
        sum = b > 0 ? std::numeric_limits<std::int64_t>::max()
                    : std::numeric_limits<std::int64_t>::min();
      }
      return {{"integerValue", std::to_string(sum)}};
    }
    // Doubles follow IEEE 754: a sum past the largest double is an infinity, kept as such.
    return doubleValue(numberAsDouble(*current) + numberAsDouble(t.operand));
  }
  if (t.kind == "maximum" || t.kind == "minimum") {
    if (!isNumberValue(current)) return t.operand;
    const int c = compareValues(*current, t.operand);
    // Ties keep the current value, so a maximum of double 3.0 against a current integer 3 leaves
    // the integer in place.
    const bool keep = t.kind == "maximum" ? c >= 0 : c <= 0;
    return keep ? *current : t.operand;
  }
  // A missing or non-array current value starts as an empty array.
  Json values = Json::array();
  if (current && current->contains("arrayValue"))
    values = (*current)["arrayValue"].value("values", Json::array());
  if (t.kind == "appendMissingElements") {
    // Items are appended in operand order when no element is equal to them. A repeated operand
    // item is appended only once, because the first copy is already in `values`, and NaN is always
    // appended since it never equals anything.
    for (const Json& item : t.operand) {
      if (std::none_of(values.begin(), values.end(),
                       [&](const Json& v) { return valuesEqual(v, item); })) {
        values.push_back(item);
      }
    }
  } else {
    // Every element equal to any operand item is dropped, including repeats; NaN elements are
    // never dropped.
    Json kept = Json::array();
    for (const Json& v : values) {
      if (std::none_of(t.operand.begin(), t.operand.end(),
                       [&](const Json& item) { return valuesEqual(v, item); })) {
        kept.push_back(v);
      }
    }
    values = std::move(kept);
  }
  // An empty result is written without a "values" key, matching toWire's empty arrays.
  Json out = {{"arrayValue", Json::object()}};
  if (!values.empty()) out["arrayValue"]["values"] = std::move(values);
  return out;
}


// exists=true needs a document and exists=false needs none; an updateTime must equal the stored
// document's updateTime exactly, and a missing document fails it.
Status checkPrecondition(const Precondition& p, const std::optional<Document>& doc,
                         const std::string& name, PlannedWrite::Kind kind) {
  if (p.exists) {
    if (*p.exists && !doc) {
      return makeError(ErrorCode::kNotFound, kind == PlannedWrite::Kind::kUpdate
                                                 ? "No document to update: " + name
                                                 : "Document " + name + " not found.");
    }
    if (!*p.exists && doc)
      return makeError(ErrorCode::kAlreadyExists, "Document already exists: " + name);
  }
  if (p.updateTime && (!doc || doc->updateTime != *p.updateTime)) {
    return makeError(ErrorCode::kFailedPrecondition,
                     "The document " + name + " was changed since the given update time.");
  }
  return Status::Ok();
}


}  // namespace

Result<PlannedWrite> parseWrite(const Json& w, const NameToPath& pathOfName) {
  if (auto s = checkKnownFields(w, {"update", "delete", "transform", "verify", "updateMask",
                                    "updateTransforms", "currentDocument"});
      !s) {
    return s.error();
  }
  PlannedWrite p;
  // Each kind block overwrites p.kind and p.path, so this count is what rejects a write naming two
  // kinds.
  int kinds = 0;
  if (w.contains("update")) {
    ++kinds;
    p.kind = PlannedWrite::Kind::kUpdate;
    const Json& doc = w["update"];
    if (auto s = checkKnownFields(doc, {"name", "fields", "createTime", "updateTime"}); !s)
      return s.error();
    auto path = pathOfName(doc.value("name", Json()));
    if (!path) return path.error();
    p.path = *path;
    // Absent fields give an empty object, so a plain update with no fields empties the document.
    auto fields = normalizeFields(doc.value("fields", Json::object()), "");
    if (!fields) return fields.error();
    p.fields = std::move(*fields);
    if (w.contains("updateMask")) {
      const Json& mask = w["updateMask"];
      if (auto s = checkKnownFields(mask, {"fieldPaths"}); !s) return s.error();
      std::vector<std::vector<std::string>> paths;
      for (const Json& fp : mask.value("fieldPaths", Json::array())) {
        if (!fp.is_string()) return invalid("updateMask.fieldPaths must be text.");
        auto parsed = parseFieldPath(fp.get<std::string>());
        if (!parsed) return parsed.error();
        paths.push_back(std::move(*parsed));
      }
      // A present but empty fieldPaths list still sets an empty mask, which makes the update leave
      // stored fields as they are.
      p.mask = std::move(paths);
    }
    auto transforms = readTransforms(w.value("updateTransforms", Json()));
    if (!transforms) return transforms.error();
    p.transforms = std::move(*transforms);
  }
  if (w.contains("delete")) {
    ++kinds;
    p.kind = PlannedWrite::Kind::kDelete;
    auto path = pathOfName(w["delete"]);
    if (!path) return path.error();
    p.path = *path;
  }
  if (w.contains("verify")) {
    ++kinds;
    p.kind = PlannedWrite::Kind::kVerify;
    auto path = pathOfName(w["verify"]);
    if (!path) return path.error();
    p.path = *path;
  }
  if (w.contains("transform")) {
    ++kinds;
    p.kind = PlannedWrite::Kind::kTransform;
    const Json& t = w["transform"];
    if (auto s = checkKnownFields(t, {"document", "fieldTransforms"}); !s) return s.error();
    auto path = pathOfName(t.value("document", Json()));
    if (!path) return path.error();
    p.path = *path;
    auto transforms = readTransforms(t.value("fieldTransforms", Json()));
    if (!transforms) return transforms.error();
    p.transforms = std::move(*transforms);
  }
  if (kinds != 1)
    return invalid("A write must have exactly one of update, delete, transform, verify.");
  // Checked after the kind count, so a delete or verify that carries updateMask or
  // updateTransforms is refused.
  if (p.kind != PlannedWrite::Kind::kUpdate &&
      (w.contains("updateMask") || w.contains("updateTransforms"))) {
    return invalid("updateMask and updateTransforms apply to update writes only.");
  }
  auto precondition = readPrecondition(w.value("currentDocument", Json()));
  if (!precondition) return precondition.error();
  p.precondition = *precondition;
  return p;
}

Result<Json> applyWrite(const PlannedWrite& w, std::optional<Document>& doc,
                        std::int64_t commitTime, const std::string& name) {
  // The precondition is checked before anything changes, so a failure leaves `doc` untouched.
  if (auto s = checkPrecondition(w.precondition, doc, name, w.kind); !s) return s.error();
  // updateTime is the commit time for every kind, verify and delete included.
  Json result = {{"updateTime", formatTimestamp(commitTime)}};
  if (w.kind == PlannedWrite::Kind::kVerify) {
    return result;
  }
  if (w.kind == PlannedWrite::Kind::kDelete) {
    doc.reset();
    return result;
  }
  Json fields = Json::object();
  // Transforms and masked updates start from the stored fields, while an unmasked update starts
  // empty and is then replaced by the request's fields.
  if (w.kind == PlannedWrite::Kind::kTransform || w.mask) {
    if (doc) fields = doc->fields;
  }
  if (w.kind == PlannedWrite::Kind::kUpdate) {
    if (w.mask) {
      // Each masked path is copied from the request when present and removed when absent; request
      // fields outside the mask are ignored. With mask a.b and no a.b in the request, a.b is
      // deleted.
      for (const auto& fp : *w.mask) {
        if (const Json* v = fieldAt(w.fields, fp)) {
          setFieldAt(fields, fp, *v);
        } else {
          removeFieldAt(fields, fp);
        }
      }
    } else {
      fields = w.fields;
    }
  }
  if (!w.transforms.empty()) {
    Json transformResults = Json::array();
    // Transforms run in order after the update, so a later transform on the same field sees the
    // earlier one's result.
    for (const FieldTransform& t : w.transforms) {
      Json value = applyTransform(t, fieldAt(fields, t.field), commitTime);
      setFieldAt(fields, t.field, value);
      transformResults.push_back(std::move(value));
    }
    result["transformResults"] = std::move(transformResults);
  }
  // An existing document keeps its createTime; a new one, including one created by a transform,
  // gets the commit time for both times.
  const std::int64_t createTime = doc ? doc->createTime : commitTime;
  doc = Document{w.path, std::move(fields), createTime, commitTime};
  return result;
}

}  // namespace troka::cloud
