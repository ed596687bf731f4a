#pragma once
// Typed document values in their wire form ({"stringValue": "x"}, {"integerValue": "3"},
// {"mapValue": {"fields": {…}}} …), which is also how documents are stored: a document's content
// is one JSON object of field name → typed value. Pure functions, no I/O.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// Bounds on what a document may hold. A top-level field's value is at depth 0 and every map or
// array adds a level; a field path names at most kMaxFieldPathSegments nested fields.
inline constexpr int kMaxValueDepth = 20;
inline constexpr std::size_t kMaxFieldPathBytes = 1500;
inline constexpr std::size_t kMaxFieldPathSegments = 100;

// Checks a typed value and rewrites it in canonical form (integers as decimal text, timestamps as
// "YYYY-MM-DDTHH:MM:SS.ffffffZ", "nullValue": null). kInvalidArgument naming `where` for an
// unknown kind, a wrong JSON type, an out-of-range number, a malformed timestamp, maps and
// arrays nested past kMaxValueDepth, or a field name that checkFieldName() refuses.
Result<Json> normalizeValue(const Json& value, const std::string& where, int depth = 0);
// The same for a whole fields object (absent or null gives an empty object).
Result<Json> normalizeFields(const Json& fields, const std::string& where, int depth = 0);

// Total order of typed values across kinds: null < booleans < numbers (NaN first; integers and
// doubles compared by value) < timestamps < strings < bytes < references < geo points < arrays <
// maps. Returns <0, 0 or >0.
int compareValues(const Json& a, const Json& b);
// Orders slash-separated paths segment by segment ("a/b" < "a-c", unlike plain text order).
int comparePaths(const std::string& a, const std::string& b);
// Query equality: like compareValues() == 0, except NaN never equals anything.
bool valuesEqual(const Json& a, const Json& b);

// Whether `v` is an integerValue or a doubleValue, and its value as a double.
bool isNumberValue(const Json* v);
double numberAsDouble(const Json& v);
// `number` as a typed value. NaN and the infinities are written as text, the only way JSON can
// carry them.
Json doubleValue(double number);

// Time in microseconds since the Unix epoch <-> "2024-05-01T10:00:00.123456Z".
std::string formatTimestamp(std::int64_t micros);
std::optional<std::int64_t> parseTimestamp(const std::string& text);

// kInvalidArgument for a field name longer than kMaxFieldPathBytes or not valid UTF-8.
Status checkFieldName(const std::string& name);

// The deepest level any value of `fields` sits at (0 when only top-level fields), counted as
// normalizeValue() counts it. Iterative, so it is safe on a document of any depth.
int fieldsDepth(const Json& fields);

// A field path such as a.b or `odd name`.c, split into its segments. kInvalidArgument when empty,
// with an empty segment or an unterminated quote, longer than kMaxFieldPathBytes, with more than
// kMaxFieldPathSegments segments, or not valid UTF-8.
Result<std::vector<std::string>> parseFieldPath(const std::string& text);

// The value at `path` inside `fields`, or nullptr when absent (or a non-map is in the way).
const Json* fieldAt(const Json& fields, const std::vector<std::string>& path);
// Sets `path` to `value`, creating or replacing intermediate maps.
void setFieldAt(Json& fields, const std::vector<std::string>& path, Json value);
// Removes `path` when present.
void removeFieldAt(Json& fields, const std::vector<std::string>& path);

}  // namespace troka::cloud
