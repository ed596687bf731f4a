/*
 * Writes one match's box score as semicolon-separated text with a UTF-8 byte-order mark and CRLF
 * line ends, and a file name for it. Rows come from the record's "stats" list, keeping players who
 * did something or are on court, sorted by points with ties in record order. Names pass the
 * formula guard then quoting; counters go through formatNumber, playing time through
 * formatCourtTime.
 */
#include "stats/match_csv.h"

#include <algorithm>
#include <vector>

#include "stats/counters.h"
#include "stats/display.h"
#include "stats/evaluation.h"

namespace troka::stats {

namespace {

// A field as written: quoted when it holds a quote, the separator or a line end.
std::string field(const std::string& text) {
  // Text without a quote, a semicolon or a line end is written as is.
  if (text.find_first_of("\";\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // Quotes are doubled inside the quoted field: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Text a spreadsheet would take for a formula ("=", "+", "-", "@", or a tab or carriage return
// before one) gets a leading apostrophe: it is shown, not run.
std::string textField(const std::string& text) {
  // "-3" becomes "'-3", which then needs no quoting.
  const bool formula = !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos;
  return field(formula ? "'" + text : text);
}

// Every run of the characters below becomes "-", then every run of white space "_".
std::string cleanPart(const std::string& part) {
  // A run of forbidden characters gives one dash, then a run of white space one underscore: "a/:b
  // c" becomes "a-b_c".
  std::string dashed;
  bool inRun = false;
  for (char c : part) {
    const bool bad = std::string("\\/:*?\"<>|").find(c) != std::string::npos;
    if (bad && !inRun) dashed += '-';
    if (!bad) dashed += c;
    inRun = bad;
  }
  std::string out;
  inRun = false;
  for (char c : dashed) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if (space && !inRun) out += '_';
    if (!space) out += c;
    inRun = space;
  }
  return out;
}

struct Row {
  std::string name;
  Counters c;
};

}  // namespace

std::string matchCsv(const Json& record) {
  static const char* kHeader[] = {"Joueur", "MIN", "PTS", "2PM", "2PA", "3PM", "3PA", "FTM", "FTA", "REB",
                                  "OREB",   "DREB", "AST", "STL", "BLK", "TOV", "PF",  "FD",  "EVAL", "+/-"};
  std::vector<Row> rows;
  // `value` returns the default for a missing key; a "stats" that is not an array leaves no rows.
  const Json players = record.is_object() ? record.value("stats", Json::array()) : Json::array();
  if (players.is_array()) {
    for (const Json& p : players) {
      if (!p.is_object()) continue;
      const Counters c = readCounters(p.value("stats", Json())).value_or(Counters{});
      const bool onCourt = p.value("status", Json()) == "court";
      // A player with only defensive rebounds, steals or other counters, not on court and with no
      // time, is left out.
      if (!(c.pts > 0 || c.ast > 0 || c.oreb > 0 || c.pa2 > 0 || c.pa3 > 0 || c.timePlayed > 0 || onCourt)) continue;
      const Json name = p.value("name", Json());
      rows.push_back({name.is_string() ? name.get<std::string>() : "", c});
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.c.pts > b.c.pts; });

  std::string out = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < std::size(kHeader); ++i) out += (i ? ";" : "") + std::string(kHeader[i]);
  out += "\r\n";
  for (const Row& r : rows) {
    const Counters& c = r.c;
    out += textField(r.name) + ";" + formatCourtTime(c.timePlayed);
    // The order must match kHeader after MIN: PTS through FD, then EVAL and the plus-minus.
    for (double v : {c.pts, c.pm2, c.pa2, c.pm3, c.pa3, c.ftm, c.fta, c.rebounds(), c.oreb, c.dreb, c.ast, c.stl,
                     c.blk, c.tov, c.pf, c.fd, calcEVAL(c), c.pm})
      out += ";" + formatNumber(v);
    out += "\r\n";
  }
  return out;
}

std::string matchCsvFileName(const std::string& clubShortName, const Json& record) {
  const auto text = [&](const char* key) {
    const Json v = record.is_object() ? record.value(key, Json()) : Json();
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  // A missing or non-string opponent or date gives an empty part, as in "ABC_vs__.csv".
  return cleanPart(clubShortName) + "_vs_" + cleanPart(text("opponent")) + "_" + cleanPart(text("date")) + ".csv";
}

}  // namespace troka::stats
