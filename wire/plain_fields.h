#pragma once
// Forgiving readers of stored fields: a missing or mistyped field gives the default. Stored
// documents come from every device and every older version, so nothing here trusts a type. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka {

std::string textField(const Json& doc, const char* name);
bool boolField(const Json& doc, const char* name, bool fallback = false);
// A number, or a text holding one.
std::optional<std::int64_t> numberField(const Json& doc, const char* name);
// An id given as text or number, as text ("" otherwise).
std::string idText(const Json& value);
// The texts (and numbers, as text) of an array field.
std::vector<std::string> idList(const Json& doc, const char* name);

}  // namespace troka
