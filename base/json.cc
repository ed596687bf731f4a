/*
 * Guards JSON from outside: jsonTextDepth measures bracket nesting on the raw text, and
 * parseJsonWithin only parses when that depth is within the limit.
 */
#include "base/json.h"

namespace troka {

int jsonTextDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Returning here caps the scan, so a run of 100,000 '[' stops after limit+1 brackets.
      if (++depth > limit) return limit + 1;
      if (depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> parseJsonWithin(std::string_view text, int maxDepth) {
  if (jsonTextDepth(text, maxDepth) > maxDepth) return std::nullopt;
  // The false argument makes nlohmann return a discarded value instead of throwing on malformed
  // text.
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace troka
