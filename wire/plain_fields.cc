/*
 * Reads named fields from a JSON object without trusting their types. Each reader looks up the
 * name only when the document is an object. When the field is absent or of another kind, it
 * returns an empty text, the given fallback, nullopt or an empty list. numberField also accepts
 * floats and digit texts, and idList gathers array ids through idText.
 */
#include "wire/plain_fields.h"

#include <cmath>

namespace troka {

std::string textField(const Json& doc, const char* name) {
  if (!doc.is_object()) return "";
  const auto it = doc.find(name);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool boolField(const Json& doc, const char* name, bool fallback) {
  if (!doc.is_object()) return fallback;
  const auto it = doc.find(name);
  return it != doc.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::optional<std::int64_t> numberField(const Json& doc, const char* name) {
  if (!doc.is_object()) return std::nullopt;
  const auto it = doc.find(name);
  if (it == doc.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // A float below 9.0e15 in magnitude is truncated toward zero, so 3.9 gives 3 and -3.9 gives
    // -3. Infinities, NaN and larger values give nullopt.
    if (std::isfinite(v) && std::fabs(v) < 9.0e15) return static_cast<std::int64_t>(v);
    return std::nullopt;
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    // An empty text is refused before stoll could throw. After parsing, "12ab" stops at two of
    // four characters and gives nullopt.
    if (s.empty() || s.size() > 18) return std::nullopt;
    std::size_t used = 0;
    try {
      const long long v = std::stoll(s, &used);
      if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

std::string idText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return "";
}

std::vector<std::string> idList(const Json& doc, const char* name) {
  std::vector<std::string> out;
  if (!doc.is_object()) return out;
  const auto it = doc.find(name);
  if (it == doc.end() || !it->is_array()) return out;
  for (const Json& v : *it) {
    std::string id = idText(v);
    if (!id.empty() && id != "null") out.push_back(std::move(id));
  }
  return out;
}

}  // namespace troka
