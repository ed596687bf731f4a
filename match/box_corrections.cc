/*
 * Takes a coach's typed corrections, keyed by row id and field, and writes them into the stats of
 * a JSON array of box-score rows. applyCorrections walks the rows and picks each row's corrections
 * from the ordered map. It filters them through isCorrectableField, then turns the text into a
 * number: wholeNumber for counters, correctedSeconds for the time on court.
 */
#include "match/box_corrections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace troka::match {
namespace {

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Spaces are trimmed at both ends. More than four digits, a sign or any other character gives 0,
// so the result is never negative and std::stoi cannot overflow.
int wholeNumber(const std::string& typed) {
  std::string s = typed;
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  if (!allDigits(s) || s.size() > 4) return 0;
  return std::stoi(s);
}

}  // namespace

bool isCorrectableField(const std::string& field) {
  static const std::set<std::string> kFields = {"pts", "ast", "stl", "blk", "tov", "pf", "fd", "pm2", "pa2",
                                                "pm3", "pa3", "ftm", "fta", "oreb", "dreb", "time"};
  return kFields.count(field) > 0;
}

int correctedSeconds(const std::string& typed) {
  std::string s = typed;
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  const std::size_t colon = s.find(':');
  // Without a colon the text is whole minutes of up to three digits: "7" gives 420.
  if (colon == std::string::npos) return allDigits(s) && s.size() <= 3 ? std::stoi(s) * 60 : 0;
  const std::string m = s.substr(0, colon), sec = s.substr(colon + 1);
  if (!allDigits(m) || m.size() > 3 || !allDigits(sec) || sec.size() > 2) return 0;
  return std::stoi(m) * 60 + std::min(std::stoi(sec), 59);
}

int applyCorrections(Json& rows, const Corrections& corrections) {
  if (!rows.is_array()) return 0;
  int written = 0;
  for (Json& row : rows) {
    if (!row.is_object() || !row.value("id", Json()).is_number()) continue;
    const int id = static_cast<int>(row["id"].get<double>());
    // The empty string sorts before any field, so lower_bound lands on this id's first correction,
    // and the loop stops at the next id.
    for (auto it = corrections.lower_bound({id, ""}); it != corrections.end() && it->first.first == id; ++it) {
      const std::string& field = it->first.second;
      if (!isCorrectableField(field)) continue;
      Json& line = row["stats"];
      if (!line.is_object()) line = Json::object();
      if (field == "time") {
        const int seconds = correctedSeconds(it->second);
        line["timePlayed"] = seconds;
        // Rounded to the nearest minute: 779 seconds are 12.98 minutes and give 13.
        line["min"] = static_cast<int>(std::lround(seconds / 60.0));
      } else {
        line[field] = wholeNumber(it->second);
      }
      ++written;
    }
  }
  return written;
}

}  // namespace troka::match
