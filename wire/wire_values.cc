/*
 * Converts between plain JSON and typed wire values in both directions. toWire and fromWire handle
 * one value and recurse into arrays; the two *Fields functions handle a document's fields object,
 * and each side calls the other for nested maps. Non-object input to the fields functions gives an
 * empty object rather than an error.
 */
#include "wire/wire_values.h"

#include "wire/value.h"

namespace troka::cloud {

Json toWire(const Json& plain) {
  if (plain.is_null()) return {{"nullValue", nullptr}};
  if (plain.is_boolean()) return {{"booleanValue", plain.get<bool>()}};
  if (plain.is_number_integer()) {
    // Unsigned and signed integers are read with their own types, so a value above the int64 range
    // keeps its exact digits in the text.
    return {{"integerValue", plain.is_number_unsigned()
                                 ? std::to_string(plain.get<std::uint64_t>())
                                 : std::to_string(plain.get<std::int64_t>())}};
  }
  if (plain.is_number()) return {{"doubleValue", plain.get<double>()}};
  if (plain.is_string()) return {{"stringValue", plain.get<std::string>()}};
  if (plain.is_array()) {
    Json values = Json::array();
    for (const Json& item : plain) values.push_back(toWire(item));
    Json array = Json::object();
    // An empty array becomes {"arrayValue": {}} with no "values" key, the same shape
    // applyTransform writes.
    if (!values.empty()) array["values"] = std::move(values);
    return {{"arrayValue", std::move(array)}};
  }
  // Whatever is left is treated as an object; toWireFields gives an empty fields object for
  // anything that is not one.
  return {{"mapValue", {{"fields", toWireFields(plain)}}}};
}

Json toWireFields(const Json& plainObject) {
  Json fields = Json::object();
  if (!plainObject.is_object()) return fields;
  for (const auto& [key, value] : plainObject.items()) fields[key] = toWire(value);
  return fields;
}

Json fromWire(const Json& value) {
  // Only the first key is read as the kind, and a value that is not an object or has no keys reads
  // as null.
  if (!value.is_object() || value.empty()) return nullptr;
  const auto first = value.begin();
  const std::string& kind = first.key();
  const Json& inner = first.value();
  if (kind == "integerValue") {
    try {
      // std::stoll throws on text with no leading digits or outside the int64 range, so an
      // unsigned value above the int64 maximum written by toWire reads back as null.
      return inner.is_string() ? Json(std::stoll(inner.get<std::string>())) : inner;
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  if (kind == "arrayValue") {
    Json out = Json::array();
    for (const Json& item : inner.value("values", Json::array())) out.push_back(fromWire(item));
    return out;
  }
  if (kind == "mapValue") return fromWireFields(inner.value("fields", Json::object()));
  if (kind == "nullValue") return nullptr;
  // Other kinds pass their inner value through unchanged, so a timestamp reads back as its text.
  return inner;  // stringValue, booleanValue, doubleValue, timestampValue, bytes, references…
}

Json fromWireFields(const Json& fields) {
  Json out = Json::object();
  if (!fields.is_object()) return out;
  for (const auto& [key, value] : fields.items()) out[key] = fromWire(value);
  return out;
}

Json timestampField(std::int64_t micros) { return {{"timestampValue", formatTimestamp(micros)}}; }

}  // namespace troka::cloud
