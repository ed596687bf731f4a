#pragma once
// JSON everywhere is nlohmann::json: stored documents, page messages, command arguments.

#include <nlohmann/json.hpp>

namespace troka {
using Json = nlohmann::json;
}  // namespace troka
