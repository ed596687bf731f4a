/*
 * Converts REST-style typed values into one canonical JSON form, then compares, orders and
 * addresses them. normalizeValue and normalizeFields check each kind recursively up to
 * kMaxValueDepth. They rewrite integers as decimal text, timestamps as microsecond UTC text and
 * non-finite doubles as named texts, so compareValues and valuesEqual can rely on that shape.
 * compareValues orders by kind rank, then within a kind, recursing into arrays and maps.
 * parseFieldPath splits paths into segments that fieldAt, setFieldAt and removeFieldAt follow
 * through nested mapValue.fields objects.
 */
#include "wire/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/strings.h"

namespace troka::cloud {
namespace {

Error invalid(const std::string& where, const std::string& what) {
  return makeError(ErrorCode::kInvalidArgument, "Invalid value at '" + where + "': " + what);
}

// Only the character set is checked; standard and URL-safe alphabets are both accepted, along with
// '='.
bool isBase64(const std::string& text) {
  for (char c : text) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=' ||
          c == '-' || c == '_')) {
      return false;
    }
  }
  return true;
}

// from_chars rejects leading whitespace and '+', and reports overflow, so "9223372036854775808"
// gives nullopt, as does an empty text.
std::optional<std::int64_t> parseInt64(const std::string& text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Kind ranks for the cross-kind order.
int rank(const Json& v) {
  if (v.contains("nullValue")) return 0;
  if (v.contains("booleanValue")) return 1;
  if (v.contains("integerValue") || v.contains("doubleValue")) return 2;
  if (v.contains("timestampValue")) return 3;
  if (v.contains("stringValue")) return 4;
  if (v.contains("bytesValue")) return 5;
  if (v.contains("referenceValue")) return 6;
  if (v.contains("geoPointValue")) return 7;
  if (v.contains("arrayValue")) return 8;
  // Every other value ranks 9, and compareValues treats that rank as a map.
  return 9;
}

// v must hold a normalized integerValue text or a doubleValue. The texts Infinity and -Infinity
// map to infinities, and any other text gives NaN.
double asDouble(const Json& v) {
  if (v.contains("integerValue"))
    return static_cast<double>(*parseInt64(v["integerValue"].get<std::string>()));
  const Json& d = v["doubleValue"];
  if (d.is_number()) return d.get<double>();
  const std::string s = d.get<std::string>();
  if (s == "Infinity") return INFINITY;
  if (s == "-Infinity") return -INFINITY;
  return NAN;
}

template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Json& a, const Json& b) {
  // Two integers compare exactly as int64, so 9007199254740992 and 9007199254740993 differ even
  // though both round to the same double.
  if (a.contains("integerValue") && b.contains("integerValue")) {
    return cmp(*parseInt64(a["integerValue"].get<std::string>()),
               *parseInt64(b["integerValue"].get<std::string>()));
  }
  const double x = asDouble(a), y = asDouble(b);
  // NaN sorts below every other number and ties with itself, giving sorting a consistent order;
  // valuesEqual handles NaN equality separately.
  if (std::isnan(x)) return std::isnan(y) ? 0 : -1;
  if (std::isnan(y)) return 1;
  return cmp(x, y);
}

const Json& arrayValues(const Json& v) {
  static const Json kEmpty = Json::array();
  auto it = v["arrayValue"].find("values");
  return it == v["arrayValue"].end() ? kEmpty : *it;
}

const Json& mapFields(const Json& v) {
  static const Json kEmpty = Json::object();
  auto it = v["mapValue"].find("fields");
  return it == v["mapValue"].end() ? kEmpty : *it;
}

}  // namespace

// Compares segment by segment rather than bytewise, so "a/b" sorts before "a-b": the first
// segments are "a" and "a-b", and the prefix sorts first.
int comparePaths(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i <= a.size() && j <= b.size()) {
    // A path that has run out of segments sorts first; both ending together are equal.
    if (i == a.size() || j == b.size()) return cmp(i == a.size() ? 0 : 1, j == b.size() ? 0 : 1);
    std::size_t ei = a.find('/', i), ej = b.find('/', j);
    if (ei == std::string::npos) ei = a.size();
    if (ej == std::string::npos) ej = b.size();
    if (int c = a.compare(i, ei - i, b, j, ej - j); c != 0) return c < 0 ? -1 : 1;
    i = ei == a.size() ? ei : ei + 1;
    j = ej == b.size() ? ej : ej + 1;
    // After the last segment of either path, the shorter path sorts first, so "a" sorts before
    // "a/b".
    if (ei == a.size() || ej == b.size())
      return cmp(ei == a.size() ? 0 : 1, ej == b.size() ? 0 : 1);
  }
  return 0;
}

std::string formatTimestamp(std::int64_t micros) {
  // Division truncates toward zero, so -1 microsecond gives seconds 0 and fraction -1. The
  // adjustment makes that seconds -1 and fraction 999999.
  std::int64_t seconds = micros / 1000000;
  std::int64_t fraction = micros % 1000000;
  if (fraction < 0) {
    fraction += 1000000;
    --seconds;
  }
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  // Always six fraction digits and a Z suffix, so equal instants share one text form.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<long long>(fraction));
  return buf;
}

std::optional<std::int64_t> parseTimestamp(const std::string& text) {
  int year, month, day, hour, minute, second;
  int consumed = 0;
  // %n counts the characters read; requiring 19 means every part was read at its full digit width.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &consumed) != 6 ||
      consumed != 19) {
    return std::nullopt;
  }
  // Seconds may reach 60 to allow a leap second.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t pos = 19;
  std::int64_t micros = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
      // Only the first six fraction digits count, so ".1234567" gives 123456 microseconds, and
      // ".5" is scaled up to 500000.
      if (digits < 6) micros = micros * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0 || digits > 9) return std::nullopt;
    for (int d = digits; d < 6; ++d) micros *= 10;
  }
  std::int64_t offsetSeconds = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos + 6 == text.size() && (text[pos] == '+' || text[pos] == '-') &&
             text[pos + 3] == ':') {
    int oh = 0, om = 0;
    if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
    offsetSeconds = (oh * 3600 + om * 60) * (text[pos] == '+' ? 1 : -1);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads tm as UTC, so the result is seconds since the epoch before the offset is applied.
  const std::int64_t seconds = static_cast<std::int64_t>(timegm(&tm)) - offsetSeconds;
  // The platform's range: years 1 to 9999.
  if (year < 1 || year > 9999) return std::nullopt;
  return seconds * 1000000 + micros;
}

Result<Json> normalizeValue(const Json& value, const std::string& where, int depth) {
  // Arrays pass depth + 1 to their items, and maps pass depth + 1 to their fields through
  // normalizeFields.
  if (depth > kMaxValueDepth) {
    return invalid(
        where, "maps and arrays nest more than " + std::to_string(kMaxValueDepth) + " levels deep");
  }
  if (!value.is_object() || value.size() != 1) {
    return invalid(where, "a value must be an object with exactly one kind");
  }
  const std::string kind = value.begin().key();
  const Json& v = value.begin().value();
  if (kind == "nullValue") {
    // Both JSON null and the text "NULL_VALUE" normalize to JSON null.
    if (!v.is_null() && v != "NULL_VALUE") return invalid(where, "nullValue must be null");
    return Json{{"nullValue", nullptr}};
  }
  if (kind == "booleanValue") {
    if (!v.is_boolean()) return invalid(where, "booleanValue must be true or false");
    return value;
  }
  if (kind == "integerValue") {
    // Integers are stored as decimal text; "007" reads as 7 and is written back as "7", so equal
    // integers share one text.
    if (v.is_number_integer()) return Json{{"integerValue", std::to_string(v.get<std::int64_t>())}};
    if (v.is_string() && parseInt64(v.get<std::string>())) {
      return Json{{"integerValue", std::to_string(*parseInt64(v.get<std::string>()))}};
    }
    return invalid(where, "integerValue must be a 64-bit integer");
  }
  if (kind == "doubleValue") {
    // doubleValue turns non-finite numbers into the texts NaN, Infinity or -Infinity.
    if (v.is_number()) return doubleValue(v.get<double>());  // 1e999 reads as an infinity
    if (v == "NaN" || v == "Infinity" || v == "-Infinity") return value;
    return invalid(where, "doubleValue must be a number");
  }
  if (kind == "timestampValue") {
    if (!v.is_string()) return invalid(where, "timestampValue must be text");
    auto micros = parseTimestamp(v.get<std::string>());
    if (!micros) return invalid(where, "malformed timestamp");
    return Json{{"timestampValue", formatTimestamp(*micros)}};
  }
  if (kind == "stringValue") {
    if (!v.is_string()) return invalid(where, "stringValue must be text");
    return value;
  }
  if (kind == "bytesValue") {
    if (!v.is_string() || !isBase64(v.get<std::string>()))
      return invalid(where, "bytesValue must be base64");
    return value;
  }
  if (kind == "referenceValue") {
    if (!v.is_string()) return invalid(where, "referenceValue must be text");
    return value;
  }
  if (kind == "geoPointValue") {
    if (!v.is_object()) return invalid(where, "geoPointValue must be an object");
    double lat = 0, lng = 0;
    for (const auto& [k, n] : v.items()) {
      if (!n.is_number()) return invalid(where, "latitude and longitude must be numbers");
      if (k == "latitude")
        lat = n.get<double>();
      else if (k == "longitude")
        lng = n.get<double>();
      else
        return invalid(where, "unknown geoPointValue field " + k);
    }
    // A missing latitude or longitude stays 0 and is stored as 0.
    if (lat < -90 || lat > 90 || lng < -180 || lng > 180)
      return invalid(where, "geo point out of range");
    return Json{{"geoPointValue", {{"latitude", lat}, {"longitude", lng}}}};
  }
  if (kind == "arrayValue") {
    if (!v.is_object()) return invalid(where, "arrayValue must be an object");
    Json values = Json::array();
    for (const auto& [k, list] : v.items()) {
      if (k != "values") return invalid(where, "unknown arrayValue field " + k);
      if (!list.is_array()) return invalid(where, "arrayValue.values must be a list");
      for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        // Only an array directly inside an array is refused; an array inside a map inside an array
        // passes.
        if (list[i].is_object() && list[i].contains("arrayValue")) {
          return invalid(at, "an array cannot directly contain an array");
        }
        auto item = normalizeValue(list[i], at, depth + 1);
        if (!item) return item.error();
        values.push_back(std::move(*item));
      }
    }
    Json out = {{"arrayValue", Json::object()}};
    // An empty array drops its values key, so {"arrayValue":{}} and {"arrayValue":{"values":[]}}
    // normalize alike.
    if (!values.empty()) out["arrayValue"]["values"] = std::move(values);
    return out;
  }
  if (kind == "mapValue") {
    if (!v.is_object()) return invalid(where, "mapValue must be an object");
    Json fields = Json::object();
    for (const auto& [k, f] : v.items()) {
      if (k != "fields") return invalid(where, "unknown mapValue field " + k);
      auto normalized = normalizeFields(f, where, depth + 1);
      if (!normalized) return normalized.error();
      fields = std::move(*normalized);
    }
    Json out = {{"mapValue", Json::object()}};
    if (!fields.empty()) out["mapValue"]["fields"] = std::move(fields);
    return out;
  }
  return invalid(where, "unknown value kind '" + kind + "'");
}

Result<Json> normalizeFields(const Json& fields, const std::string& where, int depth) {
  // Null fields read as an empty set of fields.
  if (fields.is_null()) return Json::object();
  if (!fields.is_object()) return invalid(where, "fields must be an object");
  Json out = Json::object();
  for (const auto& [name, value] : fields.items()) {
    if (name.empty()) return invalid(where, "empty field name");
    if (auto s = checkFieldName(name); !s) return invalid(where, s.error().message);
    // The location grows as dotted names and [i] indexes, such as "a.b[2]", for error messages.
    const std::string at = where.empty() ? name : where + "." + name;
    auto normalized = normalizeValue(value, at, depth);
    if (!normalized) return normalized.error();
    out[name] = std::move(*normalized);
  }
  return out;
}

int compareValues(const Json& a, const Json& b) {
  const int ra = rank(a), rb = rank(b);
  // Different kinds order by rank alone, so null sorts first and any number sorts before any
  // string.
  if (ra != rb) return cmp(ra, rb);
  switch (ra) {
    case 0:
      return 0;
    case 1:
      return cmp(a["booleanValue"].get<bool>(), b["booleanValue"].get<bool>());
    case 2:
      return compareNumbers(a, b);
    case 3:
      // A timestamp that does not parse compares as 0, the epoch.
      return cmp(parseTimestamp(a["timestampValue"].get<std::string>()).value_or(0),
                 parseTimestamp(b["timestampValue"].get<std::string>()).value_or(0));
    case 4:
      return cmp(a["stringValue"].get<std::string>(), b["stringValue"].get<std::string>());
    case 5:
      return cmp(a["bytesValue"].get<std::string>(), b["bytesValue"].get<std::string>());
    case 6:
      return comparePaths(a["referenceValue"].get<std::string>(),
                          b["referenceValue"].get<std::string>());
    case 7: {
      const Json& x = a["geoPointValue"];
      const Json& y = b["geoPointValue"];
      int c = cmp(x.value("latitude", 0.0), y.value("latitude", 0.0));
      return c != 0 ? c : cmp(x.value("longitude", 0.0), y.value("longitude", 0.0));
    }
    case 8: {
      const Json& x = arrayValues(a);
      const Json& y = arrayValues(b);
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (int c = compareValues(x[i], y[i]); c != 0) return c;
      }
      // Elements compare pairwise, then the shorter array sorts first: [1] < [1,0] < [2].
      return cmp(x.size(), y.size());
    }
    default: {
      // nlohmann's object keeps keys sorted, which is the order maps compare in.
      const Json& x = mapFields(a);
      const Json& y = mapFields(b);
      auto i = x.begin();
      auto j = y.begin();
      for (; i != x.end() && j != y.end(); ++i, ++j) {
        if (int c = cmp(i.key(), j.key()); c != 0) return c;
        if (int c = compareValues(i.value(), j.value()); c != 0) return c;
      }
      return cmp(x.size(), y.size());
    }
  }
}

bool valuesEqual(const Json& a, const Json& b) {
  // NaN is unequal to everything, itself included, even though compareValues gives 0 for two NaNs.
  auto isNan = [](const Json& v) { return v.contains("doubleValue") && std::isnan(asDouble(v)); };
  if (isNan(a) || isNan(b)) return false;
  return compareValues(a, b) == 0;
}

Status checkFieldName(const std::string& name) {
  if (name.size() > kMaxFieldPathBytes) {
    return makeError(
        ErrorCode::kInvalidArgument,
        "A field name is longer than " + std::to_string(kMaxFieldPathBytes) + " bytes.");
  }
  if (!isValidUtf8(name))
    return makeError(ErrorCode::kInvalidArgument, "A field name is not valid UTF-8.");
  return Status::Ok();
}

// Splits on dots outside backquotes; inside backquotes, a backslash takes the next character
// literally. "a.`b.c`" gives {"a","b.c"}, "``" gives one empty segment, and "a..b", ".a" or "a."
// fail.
Result<std::vector<std::string>> parseFieldPath(const std::string& text) {
  if (text.size() > kMaxFieldPathBytes) {
    return makeError(
        ErrorCode::kInvalidArgument,
        "A field path is longer than " + std::to_string(kMaxFieldPathBytes) + " bytes.");
  }
  if (!isValidUtf8(text))
    return makeError(ErrorCode::kInvalidArgument, "A field path is not valid UTF-8.");
  std::vector<std::string> segments;
  std::string current;
  bool quoted = false;
  bool wasQuoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '`') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '`') {
      quoted = true;
      wasQuoted = true;
    } else if (c == '.') {
      // Breaking on an empty unquoted segment leaves current empty, which the check after the loop
      // turns into an error.
      if (current.empty() && !wasQuoted) break;
      segments.push_back(std::move(current));
      current.clear();
      wasQuoted = false;
    } else {
      current += c;
    }
  }
  if (quoted) return makeError(ErrorCode::kInvalidArgument, "Invalid field path: " + text);
  if (current.empty() && !wasQuoted) {
    return makeError(ErrorCode::kInvalidArgument, "Invalid field path: '" + text + "'");
  }
  segments.push_back(std::move(current));
  if (segments.size() > kMaxFieldPathSegments) {
    return makeError(
        ErrorCode::kInvalidArgument,
        "A field path has more than " + std::to_string(kMaxFieldPathSegments) + " segments.");
  }
  return segments;
}

// Each segment but the last must lead into a mapValue with fields; a missing step or a non-map
// value on the way gives nullptr, as does an empty path.
const Json* fieldAt(const Json& fields, const std::vector<std::string>& path) {
  const Json* level = &fields;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto it = level->find(path[i]);
    if (it == level->end()) return nullptr;
    if (i + 1 == path.size()) return &*it;
    auto map = it->find("mapValue");
    if (map == it->end()) return nullptr;
    auto inner = map->find("fields");
    if (inner == map->end()) return nullptr;
    level = &*inner;
  }
  return nullptr;
}

void setFieldAt(Json& fields, const std::vector<std::string>& path, Json value) {
  Json* level = &fields;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    Json& slot = (*level)[path[i]];
    // An intermediate that is not a map is replaced by an empty map, so setting a.b where a is a
    // string leaves a as a map holding only b.
    if (!slot.is_object() || !slot.contains("mapValue")) slot = {{"mapValue", Json::object()}};
    Json& map = slot["mapValue"];
    if (!map.contains("fields")) map["fields"] = Json::object();
    level = &map["fields"];
  }
  (*level)[path.back()] = std::move(value);
}

void removeFieldAt(Json& fields, const std::vector<std::string>& path) {
  Json* level = &fields;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    auto it = level->find(path[i]);
    // A missing step or a non-map on the way leaves fields unchanged.
    if (it == level->end() || !it->contains("mapValue")) return;
    Json& map = (*it)["mapValue"];
    if (!map.contains("fields")) return;
    level = &map["fields"];
  }
  level->erase(path.back());
}

int fieldsDepth(const Json& fields) {
  // Iterative: a stored document may predate the bounds and nest without limit.
  int deepest = 0;
  std::vector<std::pair<const Json*, int>> pending;  // a value and its depth
  auto pushChildren = [&pending](const Json& container, const char* key, int depth) {
    auto children = container.find(key);
    if (children == container.end() || !children->is_structured()) return;
    for (const Json& child : *children) pending.push_back({&child, depth});
  };
  if (fields.is_object()) {
    // Top-level values sit at depth 0, and each map or array level adds one. A map field holding
    // an integer therefore gives 1, while scalar-only fields or no fields give 0.
    for (const Json& value : fields) pending.push_back({&value, 0});
  }
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (!value->is_object()) continue;
    if (auto map = value->find("mapValue"); map != value->end() && map->is_object()) {
      pushChildren(*map, "fields", depth + 1);
    } else if (auto array = value->find("arrayValue");
               array != value->end() && array->is_object()) {
      pushChildren(*array, "values", depth + 1);
    }
  }
  return deepest;
}

bool isNumberValue(const Json* v) {
  return v && (v->contains("integerValue") || v->contains("doubleValue"));
}

double numberAsDouble(const Json& v) { return asDouble(v); }

// JSON has no numbers for NaN or the infinities, so they become texts that asDouble reads back.
Json doubleValue(double number) {
  if (std::isnan(number)) return {{"doubleValue", "NaN"}};
  if (std::isinf(number)) return {{"doubleValue", number > 0 ? "Infinity" : "-Infinity"}};
  return {{"doubleValue", number}};
}

}  // namespace troka::cloud
