/*
 * Converts the client's writes, queries and stored documents to and from the document API's JSON.
 * Special field values are plain objects marked by one reserved key. encodeWrite walks a write's
 * data, through collect for a set or key by key for an update, and sorts each value into plain
 * fields, field transforms or mask paths. queryKey prefixes the encoded query with its full
 * collection path to key cached results.
 */
#include "core/cloud/wire_format.h"

#include <cctype>

#include "wire/value.h"
#include "wire/wire_values.h"

namespace troka {
namespace {

// Any object holding this key is read as a special value, whatever else it holds.
constexpr char kSentinel[] = "__troka_field_value__";

bool isSentinel(const Json& v) { return v.is_object() && v.contains(kSentinel); }

std::string quoteSegment(const std::string& segment) {
  bool simple = !segment.empty() && !std::isdigit(static_cast<unsigned char>(segment[0]));
  for (char c : segment) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') simple = false;
  }
  if (simple) return segment;
  std::string out = "`";
  for (char c : segment) {
    if (c == '`' || c == '\\') out += '\\';
    out += c;
  }
  return out + "`";
}

std::string joinPath(const std::vector<std::string>& segments) {
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : ".") + quoteSegment(s);
  return out;
}

std::vector<std::string> splitDotted(const std::string& dotted) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto dot = dotted.find('.', start);
    // With no dot left, dot - start still reaches past the end and substr takes the rest:
    // "stats.pts" gives {"stats", "pts"}, "n" gives {"n"}.
    out.push_back(dotted.substr(start, dot - start));
    if (dot == std::string::npos) return out;
    start = dot + 1;
  }
}

Json transformFor(const std::vector<std::string>& field, const Json& sentinel) {
  Json t = {{"fieldPath", joinPath(field)}};
  const Json& kind = sentinel[kSentinel];
  if (kind == "increment") {
    t["increment"] = cloud::toWire(sentinel.value("by", Json(0)));
  } else if (kind == "arrayUnion" || kind == "arrayRemove") {
    const Json wire = cloud::toWire(sentinel.value("values", Json::array()));
    // toWire wraps the list as an arrayValue; only its inner object is sent, e.g. {"values":
    // [{"stringValue": "u1"}]}.
    t[kind == "arrayUnion" ? "appendMissingElements" : "removeAllFromArray"] =
        wire.value("arrayValue", Json::object());
  } else {
    // Every other kind, serverTimestamp included, lands here; both callers filter out "delete"
    // before calling.
    t["setToServerValue"] = "REQUEST_TIME";
  }
  return t;
}

// Splits `data` into plain fields and transforms; with `leaves`, also lists every leaf path
// (nested objects descended) for a merge mask.
void collect(const Json& data, std::vector<std::string>& prefix, Json& plain, Json& transforms,
             std::vector<std::string>* leaves) {
  for (const auto& [key, value] : data.items()) {
    // Pushed here and popped at the end of each turn, so nested paths stay full and the caller's
    // prefix comes back unchanged.
    prefix.push_back(key);
    if (isSentinel(value) && value[kSentinel] == "delete") {
      // Masked without a value: a merged set removes it; a whole set leaves it out anyway.
      if (leaves) leaves->push_back(joinPath(prefix));
    } else if (isSentinel(value)) {
      // The transform is named by its full path, such as "stats.at", and leaves no plain field.
      transforms.push_back(transformFor(prefix, value));
    } else if (leaves && value.is_object() && !value.empty()) {
      // Merged set only: each leaf of a non-empty map gets its own mask path, and a map holding
      // only deletes or transforms adds no field.
      Json inner = Json::object();
      collect(value, prefix, inner, transforms, leaves);
      if (!inner.empty()) plain[key] = std::move(inner);
    } else {
      Json cleaned = value;
      // Outside a merge, nested maps are still walked without a mask, to move their special values
      // into transforms and drop their deletes.
      if (value.is_object()) {
        Json inner = Json::object();
        collect(value, prefix, inner, transforms, nullptr);
        cleaned = std::move(inner);
      }
      plain[key] = std::move(cleaned);
      if (leaves) leaves->push_back(joinPath(prefix));
    }
    prefix.pop_back();
  }
}

bool isDocumentPath(const std::string& path) {
  // "a/d" has two segments and passes; "a" and "a/b/c" name collections and "a//d" has an empty
  // segment, so they fail.
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  std::size_t segments = 1;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '/') {
      if (i + 1 < path.size() && path[i + 1] == '/') return false;
      ++segments;
    }
  }
  return segments % 2 == 0;
}

std::string opName(const std::string& op) {
  if (op == "==") return "EQUAL";
  if (op == "!=") return "NOT_EQUAL";
  if (op == "<") return "LESS_THAN";
  if (op == "<=") return "LESS_THAN_OR_EQUAL";
  if (op == ">") return "GREATER_THAN";
  if (op == ">=") return "GREATER_THAN_OR_EQUAL";
  if (op == "in") return "IN";
  if (op == "array-contains") return "ARRAY_CONTAINS";
  return op;
}

}  // namespace

Json serverTimestamp() { return {{kSentinel, "serverTimestamp"}}; }
Json incrementBy(double amount) { return {{kSentinel, "increment"}, {"by", amount}}; }
// This overload keeps the amount an integer, so toWire sends it as integerValue, as the test's "2"
// shows.
Json incrementBy(std::int64_t amount) { return {{kSentinel, "increment"}, {"by", amount}}; }
// In both array builders a non-array argument becomes an empty list.
Json arrayUnion(Json values) {
  return {{kSentinel, "arrayUnion"}, {"values", values.is_array() ? std::move(values) : Json::array()}};
}
Json arrayRemove(Json values) {
  return {{kSentinel, "arrayRemove"}, {"values", values.is_array() ? std::move(values) : Json::array()}};
}
Json deleteField() { return {{kSentinel, "delete"}}; }

std::string documentName(const std::string& project, const std::string& path) {
  return "projects/" + project + "/databases/(default)/documents/" + path;
}

std::string pathOfDocumentName(const std::string& name) {
  static const std::string marker = "/databases/(default)/documents/";
  const auto at = name.find(marker);
  return at == std::string::npos ? name : name.substr(at + marker.size());
}

Result<Json> encodeWrite(const Write& write, const std::string& project) {
  // The path is checked first, so even a delete of a collection path is refused; a delete needs no
  // data.
  if (!isDocumentPath(write.path))
    return makeError(ErrorCode::kInvalidArgument, "chemin de document invalide : " + write.path);
  const std::string name = documentName(project, write.path);
  if (write.kind == Write::Kind::kDelete) return Json{{"delete", name}};
  if (!write.data.is_object())
    return makeError(ErrorCode::kInvalidArgument, "les données doivent être un objet");

  Json plain = Json::object();
  Json transforms = Json::array();
  std::vector<std::string> prefix;
  Json out;
  // A whole set sends no mask; a merged set sends the leaf paths collect listed.
  if (write.kind == Write::Kind::kSet) {
    std::vector<std::string> leaves;
    collect(write.data, prefix, plain, transforms, write.merge ? &leaves : nullptr);
    out = {{"update", {{"name", name}, {"fields", cloud::toWireFields(plain)}}}};
    if (write.merge) out["updateMask"] = {{"fieldPaths", leaves}};
  } else {
    // Update: each key is a dotted field path whose whole value is replaced.
    Json mask = Json::array();
    for (const auto& [key, value] : write.data.items()) {
      // Every dot splits, so an update cannot name a field whose own name holds a dot.
      const auto field = splitDotted(key);
      // A field in the mask that the data leaves out is removed.
      if (isSentinel(value) && value[kSentinel] == "delete") {
        mask.push_back(joinPath(field));
        continue;
      }
      if (isSentinel(value)) {
        transforms.push_back(transformFor(field, value));
        continue;
      }
      Json cleaned = value;
      // A map value is still cleaned of special values, whose transforms get paths under the
      // dotted key.
      if (value.is_object()) {
        Json inner = Json::object();
        std::vector<std::string> nested = field;
        collect(value, nested, inner, transforms, nullptr);
        cleaned = std::move(inner);
      }
      Json* at = &plain;
      for (std::size_t i = 0; i + 1 < field.size(); ++i) {
        // A missing or non-map step is made a map, so "stats.pts": 12 nests as {"stats": {"pts":
        // 12}}.
        if (!(*at)[field[i]].is_object()) (*at)[field[i]] = Json::object();
        at = &(*at)[field[i]];
      }
      (*at)[field.back()] = std::move(cleaned);
      mask.push_back(joinPath(field));
    }
    out = {{"update", {{"name", name}, {"fields", cloud::toWireFields(plain)}}},
           {"updateMask", {{"fieldPaths", mask}}},
           {"currentDocument", {{"exists", true}}}};
  }
  if (!transforms.empty()) out["updateTransforms"] = std::move(transforms);
  return out;
}

std::string queryParent(const QuerySpec& query) {
  // Everything before the last slash: "clubs/c/teams" gives "clubs/c", and a top-level "clubs"
  // gives "".
  const auto slash = query.collection.rfind('/');
  return slash == std::string::npos ? std::string() : query.collection.substr(0, slash);
}

Json encodeQuery(const QuerySpec& query) {
  const auto slash = query.collection.rfind('/');
  const std::string collectionId =
      slash == std::string::npos ? query.collection : query.collection.substr(slash + 1);
  Json sq = {{"from", Json::array({{{"collectionId", collectionId}}})}};
  Json filters = Json::array();
  for (const auto& f : query.where) {
    filters.push_back({{"fieldFilter",
                        {{"field", {{"fieldPath", f.field}}},
                         {"op", opName(f.op)},
                         {"value", cloud::toWire(f.value)}}}});
  }
  // No filter means no where clause; one is sent bare, several are joined by AND.
  if (filters.size() == 1) sq["where"] = filters[0];
  if (filters.size() > 1) sq["where"] = {{"compositeFilter", {{"op", "AND"}, {"filters", filters}}}};
  if (!query.orderBy.empty()) {
    Json order = Json::array();
    for (const auto& o : query.orderBy) {
      order.push_back({{"field", {{"fieldPath", o.field}}},
                       {"direction", o.descending ? "DESCENDING" : "ASCENDING"}});
    }
    sq["orderBy"] = std::move(order);
  }
  if (query.limit >= 0) sq["limit"] = query.limit;
  return sq;
}

std::string queryKey(const QuerySpec& query) {
  // The full path is needed because encodeQuery keeps only the last segment: "clubs/a/teams" and
  // "clubs/b/teams" would otherwise share a key.
  return query.collection + "|" + encodeQuery(query).dump();
}

DocSnapshot decodeDocument(const cloud::Document& doc, bool fromCache, bool hasPendingWrites) {
  DocSnapshot snap;
  snap.path = doc.path;
  snap.exists = true;
  snap.data = cloud::fromWireFields(doc.fields);
  snap.fromCache = fromCache;
  snap.hasPendingWrites = hasPendingWrites;
  return snap;
}

Result<cloud::Document> parseRestDocument(const Json& rest) {
  if (!rest.is_object() || !rest.contains("name") || !rest["name"].is_string())
    return makeError(ErrorCode::kInternal, "document sans nom");
  cloud::Document doc;
  doc.path = pathOfDocumentName(rest["name"].get<std::string>());
  doc.fields = rest.value("fields", Json::object());
  // A missing or unreadable timestamp becomes 0 and missing fields an empty map; only a string
  // name is required.
  auto times = [&](const char* key) -> std::int64_t {
    if (!rest.contains(key) || !rest[key].is_string()) return 0;
    return cloud::parseTimestamp(rest[key].get<std::string>()).value_or(0);
  };
  doc.createTime = times("createTime");
  doc.updateTime = times("updateTime");
  return doc;
}

}  // namespace troka
