#pragma once
// The values a text lookup fills into "{name}" placeholders: a small ordered map name → text or
// number. A numeric "n" also selects the plural form of the text.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json.h"

namespace troka::i18n {

class ParamValue {
 public:
  ParamValue(std::string text) : value_(std::move(text)) {}  // NOLINT: implicit for {{"name", x}}
  ParamValue(std::string_view text) : value_(std::string(text)) {}  // NOLINT
  ParamValue(const char* text) : value_(std::string(text)) {}       // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, bool>) ParamValue(T number)
      : value_(static_cast<std::int64_t>(number)) {}  // NOLINT
  template <std::floating_point T>
  ParamValue(T number) : value_(static_cast<double>(number)) {}  // NOLINT

  bool isNumber() const { return !std::holds_alternative<std::string>(value_); }
  // The numeric value (0 for a text).
  double number() const;
  // The value as it is written into a text: integers without decimals ("3", not "3.0"), other
  // numbers in their shortest exact form ("2.5"), texts unchanged.
  std::string text() const;

 private:
  std::variant<std::string, std::int64_t, double> value_;
};

class Params {
 public:
  Params() = default;
  Params(std::initializer_list<std::pair<std::string_view, ParamValue>> values);  // NOLINT

  // Sets `name`, replacing an earlier value of the same name.
  Params& set(std::string_view name, ParamValue value);
  // The value of `name`; nullptr when absent.
  const ParamValue* find(std::string_view name) const;
  bool empty() const { return values_.empty(); }

 private:
  std::vector<std::pair<std::string, ParamValue>> values_;
};

// The members of a JSON object as parameters: texts and numbers as they are, true/false as
// "true"/"false", null members left out (their placeholders stay), arrays and objects as JSON.
// Anything but an object gives no parameters.
Params paramsFromJson(const Json& object);

// Replaces every "{name}" of `text` (name: ASCII letters, digits, underscore) whose value is in
// `params`; other braces are left as written. Inserted values are not scanned again.
std::string fillPlaceholders(std::string_view text, const Params& params);

}  // namespace troka::i18n
