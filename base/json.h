#pragma once
// JSON everywhere is nlohmann::json: stored documents, page messages, command arguments.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace troka {
using Json = nlohmann::json;

// Parses text that comes from outside (a request body, a socket message, a token). nullopt when
// the text is malformed or nests arrays and objects more than `maxDepth` levels deep. The depth
// is counted on the raw text before parsing, so no deeply nested value is ever built: copying,
// comparing or printing one would recurse once per level.
std::optional<Json> parseJsonWithin(std::string_view text, int maxDepth);

// The nesting depth of arrays and objects in JSON text (0 for a scalar), counted outside
// strings; stops counting and returns `limit` + 1 as soon as the text goes deeper than `limit`.
int jsonTextDepth(std::string_view text, int limit);

}  // namespace troka
