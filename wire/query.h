#pragma once
// Collection queries in the REST API's structuredQuery form, evaluated in memory over the
// documents of one collection (or, for allDescendants, every collection with that id under the
// parent). Pure: parsing, matching and ordering only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "wire/document.h"

namespace troka::cloud {

// Bounds on a query's filters: how deep composite filters nest and how many filters there are in
// all, composites included.
inline constexpr int kMaxFilterDepth = 10;
inline constexpr int kMaxFilters = 100;

struct QueryFilter {
  enum class Kind { kField, kUnary, kAnd, kOr };
  Kind kind = Kind::kAnd;
  std::vector<std::string> field;  // {"__name__"} for the document's own name
  std::string op;                  // EQUAL, LESS_THAN, IN, IS_NULL…
  Json value;                      // normalized operand (arrays for IN, NOT_IN…)
  std::vector<QueryFilter> children;
};

struct QueryOrder {
  std::vector<std::string> field;
  bool descending = false;
};

struct QueryCursor {
  std::vector<Json> values;
  bool before = false;
};

struct Query {
  std::string project;
  std::string parent;  // relative document path, "" for the root
  std::string collectionId;
  bool allDescendants = false;
  std::optional<QueryFilter> where;
  std::vector<QueryOrder> orderBy;  // normalized: inequality field first, ends with __name__
  std::optional<QueryCursor> startAt;
  std::optional<QueryCursor> endAt;
  std::int64_t offset = 0;
  std::int64_t limit = -1;  // -1: no limit
  std::optional<std::vector<std::vector<std::string>>> select;

  // The collection path scanned when !allDescendants.
  std::string collectionPath() const {
    return parent.empty() ? collectionId : parent + "/" + collectionId;
  }
  // Whether `path` is a document this query ranges over (before filters).
  bool coversPath(const std::string& path) const;
};

// Reads a structuredQuery under the relative `parent` path of `project`. kInvalidArgument for
// unknown fields or operators, bad values, a missing or multiple `from`, a negative limit, or
// filters past kMaxFilterDepth or kMaxFilters.
Result<Query> parseQuery(const Json& structuredQuery, const std::string& project,
                         const std::string& parent);

// Whether `doc` passes the filters and has every ordered field.
bool queryMatches(const Query& query, const Document& doc);
// <0 when `a` sorts before `b` in the query's order.
int compareInQuery(const Query& query, const Document& a, const Document& b);
// Filters, orders and applies cursors, offset and limit to `candidates`.
std::vector<Document> evaluateQuery(const Query& query, std::vector<Document> candidates);
// `doc`'s fields reduced to the query's projection (unchanged without one).
Json projectFields(const Query& query, const Json& fields);

}  // namespace troka::cloud
