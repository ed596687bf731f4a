/*
 * Converts a loosely typed stored match record into the plain values of MatchFacts. field looks a
 * member up and returns a shared static null for a missing key or a non-object. Because of that,
 * chained lookups and every later reader see a null and fall back instead of failing. readScore
 * and readCoverageEntry interpret single values, and readMatch fills the facts one member at a
 * time. readMatch passes each object in the stats array through readRow.
 */
#include "stats/match_facts.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/strings.h"

namespace troka::stats {
namespace {

// The result is a reference to a function-local static, so callers can keep a const reference and
// nest calls such as field(field(m, "teamStats"), "us").
const Json& field(const Json& object, std::string_view name) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(name);
  return it == object.end() ? kNull : *it;
}

// A score: a number, or a text holding exactly one number. An empty text is no score.
std::optional<double> readScore(const Json& value) {
  // A number is taken as it is, so 20.0 counts the same as 20.
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  // from_chars does not skip spaces, so the text is trimmed first; " 0" then reads as 0.
  const std::string text = trim(value.get<std::string>());
  double number = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, number);
  // This rejects empty text, trailing characters ("0-" stops at '-', so ptr != end), and infinite
  // or NaN results.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(number))
    return std::nullopt;
  return number;
}

CoverageEntry readCoverageEntry(const Json& coverage, std::string_view family) {
  if (!coverage.is_object()) return CoverageEntry::Unset;
  const auto it = coverage.find(family);
  if (it == coverage.end()) return CoverageEntry::Unset;
  const Json& v = *it;
  // Only a boolean gives Yes or No. A present value of any other type, such as null or a text, is
  // Other, which stays distinct from a missing key (Unset).
  if (v.is_boolean()) return v.get<bool>() ? CoverageEntry::Yes : CoverageEntry::No;
  return CoverageEntry::Other;
}

}  // namespace

MatchRow readRow(const Json& row) {
  MatchRow r;
  const Json& status = field(row, "status");
  if (status.is_string()) r.status = status.get<std::string>();
  // A missing or unreadable stats member still yields a row, with default counters.
  r.stats = readCounters(field(row, "stats")).value_or(Counters{});
  return r;
}

MatchFacts readMatch(const Json& match) {
  MatchFacts m;
  const Json& us = field(match, "scoreUs");
  // scoreZOLT is used only when scoreUs is missing or null. {"scoreUs":12,"scoreZOLT":20} gives
  // 12, and a scoreUs of "" gives no score without falling back.
  m.scoreUs = readScore(us.is_null() ? field(match, "scoreZOLT") : us);
  m.scoreOpp = readScore(field(match, "scoreOpp"));

  const Json& rows = field(match, "stats");
  if (rows.is_array()) {
    for (const Json& row : rows) {
      // Entries that are not objects are dropped, so rows can be shorter than the stored array.
      if (row.is_object()) m.rows.push_back(readRow(row));
    }
  }
  const Json& pbp = field(match, "pbp");
  // Only the number of actions is kept.
  if (pbp.is_array()) m.pbpSize = pbp.size();

  const Json& ffbb = field(match, "ffbbImported");
  // Only a true boolean counts; 1 or "yes" leave the flag false.
  m.ffbbImported = ffbb.is_boolean() && ffbb.get<bool>();
  const Json& entry = field(match, "entry");
  if (entry.is_string()) m.entry = entry.get<std::string>();
  m.usTeam = readCounters(field(match, "usTeam"));
  m.opp = readCounters(field(match, "opp"));

  const Json& coverage = field(match, "oppCoverage");
  m.oppCoverage = {readCoverageEntry(coverage, "shots"), readCoverageEntry(coverage, "ft"),
                   readCoverageEntry(coverage, "reb"), readCoverageEntry(coverage, "tov")};

  // If teamStats or its "us" member is missing, the nested field calls pass a null down to every
  // readNumber.
  const Json& bucket = field(field(match, "teamStats"), "us");
  m.teamUs = {readNumber(field(bucket, "oreb")), readNumber(field(bucket, "dreb")),
              readNumber(field(bucket, "tov")), readNumber(field(bucket, "techCoach"))};

  const Json& possessions = field(match, "possessions");
  m.possessionsUs = readNumber(field(possessions, "us"));
  m.possessionsOpp = readNumber(field(possessions, "opp"));
  return m;
}

}  // namespace troka::stats
