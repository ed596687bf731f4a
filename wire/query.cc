/*
 * Parses a structuredQuery JSON into a Query and evaluates it in memory over candidate documents.
 * parseQuery checks the top-level keys, then reads the from clause, the filter tree, orders,
 * cursors, offset, limit and projection. It then appends implicit orders so that orderBy ends with
 * the document name. evaluateQuery drops documents that queryMatches rejects or that fall outside
 * the cursors, sorts the rest with compareInQuery, then applies offset and limit. Filters and
 * cursors read values through valueOf, which presents __name__ as a referenceValue.
 */
#include "wire/query.h"

#include <algorithm>
#include <set>

#include "wire/document_path.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

Error invalid(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}

// The operators a fieldFilter may carry; readFilter rejects any other op text.
const std::set<std::string> kFieldOps = {
    "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN", "GREATER_THAN_OR_EQUAL", "EQUAL",
    "NOT_EQUAL", "ARRAY_CONTAINS",     "IN",           "ARRAY_CONTAINS_ANY",    "NOT_IN"};
const std::set<std::string> kUnaryOps = {"IS_NAN", "IS_NULL", "IS_NOT_NAN", "IS_NOT_NULL"};
// Operators that add an implicit order on their field, NOT_EQUAL and NOT_IN included.
const std::set<std::string> kInequalityOps = {"LESS_THAN",    "LESS_THAN_OR_EQUAL",
                                              "GREATER_THAN", "GREATER_THAN_OR_EQUAL",
                                              "NOT_EQUAL",    "NOT_IN"};

// Only the single-segment path {"__name__"} means the document's own name; a nested path such as
// {"a","__name__"} is an ordinary field.
bool isName(const std::vector<std::string>& field) {
  return field.size() == 1 && field[0] == "__name__";
}

// Turns {"fieldPath": "a.b"} into its segments through parseFieldPath; a missing or non-text
// fieldPath is kInvalidArgument.
Result<std::vector<std::string>> readFieldRef(const Json& ref) {
  if (!ref.is_object() || !ref.contains("fieldPath") || !ref["fieldPath"].is_string()) {
    return invalid("A field reference needs a fieldPath.");
  }
  return parseFieldPath(ref["fieldPath"].get<std::string>());
}

// Composite filters nest at most kMaxFilterDepth levels and a query holds at most kMaxFilters
// filters in all, so reading and evaluating one stays linear in its size. `count` is the number
// read so far.
Result<QueryFilter> readFilter(const Json& json, int depth, int& count) {
  // count is shared by reference across the whole recursion and composites count too, so an AND
  // holding 99 field filters reaches 100 and passes, while one more fails.
  if (++count > kMaxFilters) {
    return invalid("A query may hold at most " + std::to_string(kMaxFilters) + " filters.");
  }
  // Exactly one key names the kind, as in {"fieldFilter": {...}}; an empty object or two keys is
  // refused.
  if (!json.is_object() || json.size() != 1) return invalid("A filter must have exactly one kind.");
  const std::string kind = json.begin().key();
  const Json& body = json.begin().value();
  QueryFilter filter;
  if (kind == "fieldFilter") {
    filter.kind = QueryFilter::Kind::kField;
    auto field = readFieldRef(body.value("field", Json()));
    if (!field) return field.error();
    filter.field = std::move(*field);
    filter.op = body.value("op", "");
    if (!kFieldOps.count(filter.op)) return invalid("Unknown filter operator '" + filter.op + "'.");
    // The operand goes through normalizeValue, so it is in the same canonical form as stored
    // values, such as integers as text.
    auto value = normalizeValue(body.value("value", Json()), "filter value");
    if (!value) return value.error();
    filter.value = std::move(*value);
    // These operators iterate the operand's array items, so a non-array operand is refused here
    // rather than at match time.
    if ((filter.op == "IN" || filter.op == "NOT_IN" || filter.op == "ARRAY_CONTAINS_ANY") &&
        !filter.value.contains("arrayValue")) {
      return invalid(filter.op + " needs an array value.");
    }
    return filter;
  }
  if (kind == "unaryFilter") {
    filter.kind = QueryFilter::Kind::kUnary;
    auto field = readFieldRef(body.value("field", Json()));
    if (!field) return field.error();
    filter.field = std::move(*field);
    filter.op = body.value("op", "");
    if (!kUnaryOps.count(filter.op)) return invalid("Unknown unary operator '" + filter.op + "'.");
    return filter;
  }
  if (kind == "compositeFilter") {
    // The top filter has depth 0, so composites may sit at depths 0 through 9 and their leaf
    // filters down to depth 10.
    if (depth >= kMaxFilterDepth) {
      return invalid("Composite filters may nest at most " + std::to_string(kMaxFilterDepth) +
                     " levels deep.");
    }
    if (!body.is_object()) return invalid("compositeFilter must be an object.");
    const std::string op = body.value("op", "");
    if (op == "AND") {
      filter.kind = QueryFilter::Kind::kAnd;
    } else if (op == "OR") {
      filter.kind = QueryFilter::Kind::kOr;
    } else {
      return invalid("Unknown composite operator '" + op + "'.");
    }
    // A composite without filters acts as empty: all_of over nothing makes AND match every
    // document, and any_of makes OR match none.
    static const Json kNoFilters = Json::array();
    const auto found = body.find("filters");
    const Json& filters = found == body.end() ? kNoFilters : *found;
    if (!filters.is_array()) return invalid("compositeFilter.filters must be a list.");
    for (const Json& child : filters) {
      auto parsed = readFilter(child, depth + 1, count);
      if (!parsed) return parsed.error();
      filter.children.push_back(std::move(*parsed));
    }
    return filter;
  }
  return invalid("Unknown filter kind '" + kind + "'.");
}

Result<QueryCursor> readCursor(const Json& json) {
  if (!json.is_object()) return invalid("A cursor must be an object.");
  QueryCursor cursor;
  cursor.before = json.value("before", false);
  for (const Json& v : json.value("values", Json::array())) {
    auto value = normalizeValue(v, "cursor");
    if (!value) return value.error();
    cursor.values.push_back(std::move(*value));
  }
  return cursor;
}

// Collects each distinct field used by an inequality, in first-seen order, under AND and OR
// children alike.
void collectInequalities(const QueryFilter& f, std::vector<std::vector<std::string>>& out) {
  if (f.kind == QueryFilter::Kind::kField && kInequalityOps.count(f.op)) {
    if (std::find(out.begin(), out.end(), f.field) == out.end()) out.push_back(f.field);
  }
  for (const auto& child : f.children) collectInequalities(child, out);
}

// The value a filter or order sees for `field` of `doc`, or nullptr when absent.
const Json* valueOf(const Query& q, const Document& doc, const std::vector<std::string>& field,
                    Json& scratch) {
  if (isName(field)) {
    // The name is presented as a full referenceValue; scratch holds it so the returned pointer
    // stays valid while the caller uses it.
    scratch = {{"referenceValue", documentName(q.project, doc.path)}};
    return &scratch;
  }
  return fieldAt(doc.fields, field);
}

// An empty arrayValue is normalized without a values key, so its items read as an empty list.
const Json& arrayItems(const Json& v) {
  static const Json kEmpty = Json::array();
  auto it = v["arrayValue"].find("values");
  return it == v["arrayValue"].end() ? kEmpty : *it;
}

// NaN is stored as the text "NaN" by doubleValue, so only that text counts here.
bool isNanValue(const Json& v) {
  if (!v.contains("doubleValue")) return false;
  const Json& d = v["doubleValue"];
  return d == "NaN";
}

bool fieldMatches(const Query& q, const QueryFilter& f, const Document& doc) {
  Json scratch;
  const Json* v = valueOf(q, doc, f.field, scratch);
  // A missing field fails every unary op, IS_NOT_NULL included. IS_NOT_NAN holds only for non-NaN
  // numbers, so a string gives false.
  if (f.kind == QueryFilter::Kind::kUnary) {
    if (!v) return false;
    if (f.op == "IS_NULL") return v->contains("nullValue");
    if (f.op == "IS_NOT_NULL") return !v->contains("nullValue");
    if (f.op == "IS_NAN") return isNanValue(*v);
    return !isNanValue(*v) && (v->contains("integerValue") || v->contains("doubleValue"));
  }
  if (!v) return false;
  const Json& operand = f.value;
  if (f.op == "EQUAL") return valuesEqual(*v, operand);
  // NOT_EQUAL also leaves out null fields; missing fields already returned false above.
  if (f.op == "NOT_EQUAL") return !valuesEqual(*v, operand) && !v->contains("nullValue");
  // ARRAY_CONTAINS compares each element with the operand itself. ARRAY_CONTAINS_ANY compares each
  // element with every operand item and stops at the first hit.
  if (f.op == "ARRAY_CONTAINS" || f.op == "ARRAY_CONTAINS_ANY") {
    if (!v->contains("arrayValue")) return false;
    for (const Json& item : arrayItems(*v)) {
      if (f.op == "ARRAY_CONTAINS" && valuesEqual(item, operand)) return true;
      if (f.op == "ARRAY_CONTAINS_ANY") {
        for (const Json& wanted : arrayItems(operand)) {
          if (valuesEqual(item, wanted)) return true;
        }
      }
    }
    return false;
  }
  if (f.op == "IN" || f.op == "NOT_IN") {
    bool found = false;
    for (const Json& wanted : arrayItems(operand)) {
      if (valuesEqual(*v, wanted)) found = true;
    }
    // NOT_IN, like NOT_EQUAL, fails on a null field even when null is not in the list.
    return f.op == "IN" ? found : (!found && !v->contains("nullValue"));
  }
  // Range comparisons only hold between values of the same kind (numbers count as one kind).
  auto kindOf = [](const Json& x) -> std::string {
    const std::string k = x.items().begin().key();
    return k == "integerValue" ? "doubleValue" : k;
  };
  if (kindOf(*v) != kindOf(operand) || isNanValue(*v) || isNanValue(operand)) return false;
  const int c = compareValues(*v, operand);
  if (f.op == "LESS_THAN") return c < 0;
  if (f.op == "LESS_THAN_OR_EQUAL") return c <= 0;
  if (f.op == "GREATER_THAN") return c > 0;
  // Only the four range operators reach this point, so GREATER_THAN_OR_EQUAL falls through to
  // here.
  return c >= 0;
}

bool filterMatches(const Query& q, const QueryFilter& f, const Document& doc) {
  switch (f.kind) {
    case QueryFilter::Kind::kAnd:
      return std::all_of(f.children.begin(), f.children.end(),
                         [&](const QueryFilter& c) { return filterMatches(q, c, doc); });
    case QueryFilter::Kind::kOr:
      return std::any_of(f.children.begin(), f.children.end(),
                         [&](const QueryFilter& c) { return filterMatches(q, c, doc); });
    default:
      return fieldMatches(q, f, doc);
  }
}

// Compares `doc` with a cursor over the query's order: <0 when the doc sorts before the cursor.
int compareToCursor(const Query& q, const Document& doc, const QueryCursor& cursor) {
  // Walks only the positions held by both the cursor and orderBy. A shorter cursor compares on its
  // leading fields and returns 0 when those tie.
  for (std::size_t i = 0; i < cursor.values.size() && i < q.orderBy.size(); ++i) {
    Json scratch;
    const Json* v = valueOf(q, doc, q.orderBy[i].field, scratch);
    Json cursorValue = cursor.values[i];
    if (isName(q.orderBy[i].field) && cursorValue.contains("referenceValue")) {
      // Cursors may name a document by its full name or relative to the query's parent.
      const std::string ref = cursorValue["referenceValue"].get<std::string>();
      // A reference without the "projects/" prefix is resolved under the query's collection, so
      // "m1" becomes the full name of <collectionPath>/m1.
      if (ref.rfind("projects/", 0) != 0) {
        cursorValue["referenceValue"] = documentName(q.project, q.collectionPath() + "/" + ref);
      }
    }
    // A document lacking the ordered field compares as before the cursor.
    int c = v ? compareValues(*v, cursorValue) : -1;
    // Negating for descending orders keeps "<0 sorts before" true in the query's own order.
    if (q.orderBy[i].descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

bool Query::coversPath(const std::string& path) const {
  const std::string collection = parentCollection(path);
  // Without allDescendants, the document's parent collection must equal parent/collectionId
  // exactly, so documents in deeper subcollections are not covered.
  if (!allDescendants) return collection == collectionPath();
  // With allDescendants, any collection whose last segment is collectionId qualifies when the path
  // lies under parent, or parent is the root.
  if (lastSegment(collection) != collectionId) return false;
  return parent.empty() || path.rfind(parent + "/", 0) == 0;
}

Result<Query> parseQuery(const Json& sq, const std::string& project, const std::string& parent) {
  if (!sq.is_object()) return invalid("structuredQuery must be an object.");
  Query q;
  q.project = project;
  q.parent = parent;
  // Any other top-level key is refused, so a misspelt clause fails instead of being ignored.
  static const std::set<std::string> kKnown = {"from",   "where", "orderBy", "startAt",    "endAt",
                                               "offset", "limit", "select",  "findNearest"};
  for (const auto& [key, value] : sq.items()) {
    if (!kKnown.count(key)) return invalid("Unknown field '" + key + "' in structuredQuery.");
  }
  const Json from = sq.value("from", Json::array());
  if (!from.is_array() || from.size() != 1 || !from[0].is_object()) {
    return invalid("A query needs exactly one 'from' collection.");
  }
  q.collectionId = from[0].value("collectionId", "");
  q.allDescendants = from[0].value("allDescendants", false);
  // An empty collectionId is accepted only with allDescendants. A non-empty one must be a single
  // path segment, so "a/b" is refused.
  if (q.collectionId.empty() && !q.allDescendants) return invalid("A query needs a collectionId.");
  if (!q.collectionId.empty()) {
    auto checked = splitPath(q.collectionId);
    if (!checked || checked->size() != 1)
      return invalid("Invalid collectionId '" + q.collectionId + "'.");
  }
  if (sq.contains("where")) {
    int count = 0;
    auto filter = readFilter(sq["where"], 0, count);
    if (!filter) return filter.error();
    q.where = std::move(*filter);
  }
  const Json orders = sq.value("orderBy", Json::array());
  if (!orders.is_array()) return invalid("orderBy must be a list.");
  for (const Json& o : orders) {
    QueryOrder order;
    auto field = readFieldRef(o.value("field", Json()));
    if (!field) return field.error();
    order.field = std::move(*field);
    // A missing direction reads as ASCENDING, and DIRECTION_UNSPECIFIED also orders ascending.
    const std::string direction = o.value("direction", "ASCENDING");
    if (direction != "ASCENDING" && direction != "DESCENDING" &&
        direction != "DIRECTION_UNSPECIFIED") {
      return invalid("Unknown direction '" + direction + "'.");
    }
    order.descending = direction == "DESCENDING";
    q.orderBy.push_back(std::move(order));
  }
  // Implicit order: inequality fields first (when not ordered already), then the document name.
  if (q.where) {
    std::vector<std::vector<std::string>> inequalities;
    collectInequalities(*q.where, inequalities);
    for (const auto& field : inequalities) {
      const bool present = std::any_of(q.orderBy.begin(), q.orderBy.end(),
                                       [&](const QueryOrder& o) { return o.field == field; });
      // Each unordered inequality field is appended ascending; __name__ is skipped because the
      // name order is added just below.
      if (!present && !isName(field)) q.orderBy.push_back({field, false});
    }
  }
  const bool hasName = std::any_of(q.orderBy.begin(), q.orderBy.end(),
                                   [](const QueryOrder& o) { return isName(o.field); });
  if (!hasName) {
    // The name order copies the last order's direction, so "score DESCENDING" becomes score desc
    // then __name__ desc. With no orders at all, the name order is ascending.
    q.orderBy.push_back({{"__name__"}, !q.orderBy.empty() && q.orderBy.back().descending});
  }
  if (sq.contains("startAt")) {
    auto cursor = readCursor(sq["startAt"]);
    if (!cursor) return cursor.error();
    q.startAt = std::move(*cursor);
  }
  if (sq.contains("endAt")) {
    auto cursor = readCursor(sq["endAt"]);
    if (!cursor) return cursor.error();
    q.endAt = std::move(*cursor);
  }
  if (sq.contains("offset")) {
    if (!sq["offset"].is_number_integer() || sq["offset"].get<std::int64_t>() < 0) {
      return invalid("offset must be a non-negative integer.");
    }
    q.offset = sq["offset"].get<std::int64_t>();
  }
  if (sq.contains("limit")) {
    Json limit = sq["limit"];
    // limit may be bare, wrapped as {"value": n}, or text read through stoll, so "5" becomes 5.
    if (limit.is_object()) limit = limit.value("value", Json());
    if (limit.is_string()) {
      try {
        limit = std::stoll(limit.get<std::string>());
      } catch (const std::exception&) {
        return invalid("limit must be an integer.");
      }
    }
    if (!limit.is_number_integer() || limit.get<std::int64_t>() < 0) {
      return invalid("limit must be a non-negative integer.");
    }
    q.limit = limit.get<std::int64_t>();
  }
  if (sq.contains("select")) {
    std::vector<std::vector<std::string>> fields;
    // A select without fields gives an empty projection, and projectFields then returns an empty
    // object.
    for (const Json& ref : sq["select"].value("fields", Json::array())) {
      auto field = readFieldRef(ref);
      if (!field) return field.error();
      fields.push_back(std::move(*field));
    }
    q.select = std::move(fields);
  }
  return q;
}

bool queryMatches(const Query& query, const Document& doc) {
  // Each ordered field except __name__ must exist, so ordering on score drops documents without
  // score before any filter runs.
  if (!query.coversPath(doc.path)) return false;
  for (const QueryOrder& order : query.orderBy) {
    if (!isName(order.field) && !fieldAt(doc.fields, order.field)) return false;
  }
  return !query.where || filterMatches(query, *query.where, doc);
}

int compareInQuery(const Query& query, const Document& a, const Document& b) {
  for (const QueryOrder& order : query.orderBy) {
    int c;
    if (isName(order.field)) {
      c = comparePaths(a.path, b.path);
    } else {
      const Json* x = fieldAt(a.fields, order.field);
      const Json* y = fieldAt(b.fields, order.field);
      // When only one document has the field, that one sorts after the other.
      c = (x && y) ? compareValues(*x, *y) : (x ? 1 : (y ? -1 : 0));
    }
    if (order.descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

std::vector<Document> evaluateQuery(const Query& query, std::vector<Document> candidates) {
  std::vector<Document> kept;
  for (Document& doc : candidates) {
    if (!queryMatches(query, doc)) continue;
    if (query.startAt) {
      const int c = compareToCursor(query, doc, *query.startAt);
      // A document that ties the startAt cursor is kept only when before is true.
      if (c < 0 || (c == 0 && !query.startAt->before)) continue;
    }
    if (query.endAt) {
      const int c = compareToCursor(query, doc, *query.endAt);
      // A document that ties the endAt cursor is dropped when before is true.
      if (c > 0 || (c == 0 && query.endAt->before)) continue;
    }
    kept.push_back(std::move(doc));
  }
  std::sort(kept.begin(), kept.end(),
            [&](const Document& a, const Document& b) { return compareInQuery(query, a, b) < 0; });
  // Clamping to kept.size() means an offset past the results leaves none instead of erasing past
  // the end.
  const auto offset = static_cast<std::size_t>(std::min<std::int64_t>(query.offset, kept.size()));
  kept.erase(kept.begin(), kept.begin() + offset);
  // limit -1 means no limit, and 0 empties the result.
  if (query.limit >= 0 && kept.size() > static_cast<std::size_t>(query.limit)) {
    kept.resize(static_cast<std::size_t>(query.limit));
  }
  return kept;
}

Json projectFields(const Query& query, const Json& fields) {
  if (!query.select) return fields;
  Json out = Json::object();
  for (const auto& path : *query.select) {
    // Absent fields are skipped. A nested path such as a.b rebuilds map a holding only b.
    if (const Json* v = fieldAt(fields, path)) setFieldAt(out, path, *v);
  }
  return out;
}

}  // namespace troka::cloud
