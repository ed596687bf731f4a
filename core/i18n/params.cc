/*
 * Implements parameter values, a vector-backed ordered map of them, conversion from a JSON object,
 * and "{name}" substitution. fillPlaceholders scans left to right, writing each matched value
 * through ParamValue::text, which prints doubles with formatDouble. Params keeps insertion order
 * and finds names by linear search.
 */
#include "core/i18n/params.h"

#include <charconv>
#include <cmath>

namespace troka::i18n {
namespace {

// ASCII-only and locale-independent, so letters such as "é" end a name.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Below 2^53, every whole double converts to int64 exactly, so 3.0 prints "3" and -0.0 prints "0".
// Other finite values use to_chars' shortest round-trip form, which may be scientific (1e300 gives
// "1e+300").
std::string formatDouble(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Whole numbers within the exactly representable range print without a decimal part, -0 as 0.
  if (x == std::trunc(x) && std::fabs(x) < 9007199254740992.0) {
    return std::to_string(static_cast<std::int64_t>(x));
  }
  // 64 bytes is more than any shortest double representation needs.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

}  // namespace

double ParamValue::number() const {
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value_)) return *d;
  return 0;
}

std::string ParamValue::text() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&value_)) return std::to_string(*i);
  return formatDouble(std::get<double>(value_));
}

// Goes through set, so a repeated name keeps its first position with the last value.
Params::Params(std::initializer_list<std::pair<std::string_view, ParamValue>> values) {
  for (const auto& [name, value] : values) set(name, value);
}

// Replacing an existing name keeps its position; new names are appended.
Params& Params::set(std::string_view name, ParamValue value) {
  for (auto& [existing, old] : values_) {
    if (existing == name) {
      old = std::move(value);
      return *this;
    }
  }
  values_.emplace_back(std::string(name), std::move(value));
  return *this;
}

const ParamValue* Params::find(std::string_view name) const {
  for (const auto& [existing, value] : values_) {
    if (existing == name) return &value;
  }
  return nullptr;
}

// Booleans, arrays and objects all go through dump(), which yields "true"/"false" or JSON text.
Params paramsFromJson(const Json& object) {
  Params params;
  if (!object.is_object()) return params;
  for (const auto& [name, value] : object.items()) {
    if (value.is_string()) {
      params.set(name, value.get_ref<const std::string&>());
    } else if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
      params.set(name, value.get<double>());
    } else if (value.is_number_integer()) {
      params.set(name, value.get<std::int64_t>());
    } else if (value.is_number()) {
      params.set(name, value.get<double>());
    } else if (!value.is_null()) {
      params.set(name, value.dump());
    }
  }
  return params;
}

std::string fillPlaceholders(std::string_view text, const Params& params) {
  // With no parameters, the text is copied without being scanned.
  if (params.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    std::size_t close = open + 1;
    while (close < text.size() && isNameChar(text[close])) ++close;
    // A '{' that does not start a valid placeholder is copied alone, and scanning resumes just
    // after it. With n=3, "{{n}}" copies the first '{', replaces "{n}" with "3" and copies the
    // last '}', giving "{3}".
    if (close == open + 1 || close >= text.size() || text[close] != '}') {
      out.append(text.substr(i, open + 1 - i));
      i = open + 1;
      continue;
    }
    out.append(text.substr(i, open - i));
    if (const ParamValue* value = params.find(text.substr(open + 1, close - open - 1))) {
      out += value->text();
    } else {
      // Unknown names are kept with their braces, so a missing parameter stays visible.
      out.append(text.substr(open, close + 1 - open));
    }
    // Scanning resumes after the closing brace in the source text, so inserted values are never
    // searched for placeholders.
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace troka::i18n
