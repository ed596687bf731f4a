/*
 * Computes a team card's figures from stored JSON: the roster size, the win-loss record and the
 * next match. Every field is type-checked before use, so a missing or wrongly typed value counts
 * as absent.
 */
#include "club/team_summary.h"

namespace troka::club {
namespace {

// One hour in milliseconds: a match that started less than this long ago still counts as the next
// one.
constexpr std::int64_t kStartedMatchMillis = 3'600'000;

// A score field as a number; text and other values count as absent.
std::optional<double> score(const Json& doc, const char* field) {
  // Callers must pass an object; winLoss checks this before calling.
  const auto it = doc.find(field);
  if (it == doc.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string text(const Json& doc, const char* field) {
  const auto it = doc.find(field);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

int playerCount(const Json& rosterDoc) {
  if (!rosterDoc.is_object()) return 0;
  const auto players = rosterDoc.find("players");
  return players != rosterDoc.end() && players->is_array() ? static_cast<int>(players->size()) : 0;
}

WinLoss winLoss(const std::vector<Json>& matchDocs) {
  WinLoss record;
  for (const Json& match : matchDocs) {
    if (!match.is_object()) continue;
    // Nested value_or: scoreUs, else scoreZOLT, else 0. {scoreZOLT: 90, scoreOpp: 50} gives 90
    // against 50, a win.
    const double us = score(match, "scoreUs").value_or(score(match, "scoreZOLT").value_or(0));
    const double them = score(match, "scoreOpp").value_or(0);
    // Only a strictly higher score wins, so 65-65 goes to losses.
    if (us > them) {
      ++record.wins;
    } else {
      ++record.losses;
    }
  }
  return record;
}

std::optional<NextMatch> nextMatch(const Json& calendarDoc, std::int64_t nowMillis) {
  if (!calendarDoc.is_object()) return std::nullopt;
  const auto matches = calendarDoc.find("matches");
  if (matches == calendarDoc.end() || !matches->is_array()) return std::nullopt;
  std::optional<NextMatch> next;
  for (const Json& entry : *matches) {
    if (!entry.is_object()) continue;
    const auto stamp = entry.find("timestamp");
    if (stamp == entry.end() || !stamp->is_number()) continue;
    // The timestamp is read as a double and truncated to whole milliseconds.
    const auto timestamp = static_cast<std::int64_t>(stamp->get<double>());
    // A match at or before now minus one hour is over: one that started exactly an hour ago is
    // skipped.
    if (timestamp <= nowMillis - kStartedMatchMillis) continue;
    // Keeps the earliest match; on equal timestamps the first entry in the list stays.
    if (next && next->timestamp <= timestamp) continue;
    std::string date = text(entry, "date");
    // date is preferred; dateStr is used only when date is missing, not a string, or empty.
    if (date.empty()) date = text(entry, "dateStr");
    next = NextMatch{text(entry, "opponent"), date, timestamp};
  }
  return next;
}

}  // namespace troka::club
