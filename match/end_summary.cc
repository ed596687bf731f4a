/*
 * Turns a match record into the end summary's context line and score, treating a non-object record
 * as empty.
 */
#include "match/end_summary.h"

#include <vector>

namespace troka::match {

namespace {
std::string textOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : "";
}
int scoreOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  // Any number is accepted and truncated toward zero, so 12.9 gives 12; anything else gives 0.
  return it != record.end() && it->is_number() ? static_cast<int>(it->get<double>()) : 0;
}
}  // namespace

std::string summaryContextLine(const Json& record, const std::string& defaultType) {
  if (!record.is_object()) return defaultType;
  std::string type = textOf(record, "type");
  if (type.empty()) type = defaultType;
  std::string date = textOf(record, "date");
  // Keeps the part before the first space, or the whole string when there is none.
  date = date.substr(0, date.find(' '));
  std::string out;
  for (const std::string& part : std::vector<std::string>{type, date, textOf(record, "location")}) {
    if (part.empty()) continue;
    if (!out.empty()) out += "  ·  ";
    out += part;
  }
  return out;
}

// A draw gives "0" with no sign.
std::string MatchResult::marginText() const { return (margin() > 0 ? "+" : "") + std::to_string(margin()); }

MatchResult matchResult(const Json& record) {
  if (!record.is_object()) return {};
  return {scoreOf(record, "scoreUs"), scoreOf(record, "scoreOpp")};
}

}  // namespace troka::match
