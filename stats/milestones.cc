/*
 * Finds the records and threshold crossings that one new match record gives each of its players.
 * milestonesOf first gathers each player's earlier stat lines with addLines: the current season
 * goes into one map, then a copy of it receives the archived seasons to form the career. Each
 * qualifying row of the new record is then compared with that history. Match records set the row's
 * value against the player's best line. Thresholds set totals before and after adding the row.
 * blocks::isDetailed decides which matches are detailed. milestoneEventToJson then shapes an event
 * for storage.
 */
#include "stats/milestones.h"

#include <algorithm>
#include <map>
#include <set>

#include "stats/counters.h"
#include "stats/evaluation.h"
#include "stats/match_classification.h"
#include "stats/match_facts.h"
#include "stats/rounding.h"

namespace troka::stats {

namespace {

// Steps are ascending per stat; "games" has career steps only.
struct Threshold {
  const char* stat;
  std::vector<double> season, career;
};

const std::vector<Threshold>& thresholds() {
  static const std::vector<Threshold> table = {
      {"pts", {50, 100, 150, 200, 300, 400, 500}, {100, 250, 500, 750, 1000, 1500, 2000}},
      {"reb", {20, 40, 60, 100, 150}, {50, 100, 200, 350, 500}},
      {"ast", {15, 30, 50, 75, 100}, {30, 75, 150, 250, 400}},
      {"stl", {10, 20, 35, 50}, {25, 50, 100, 200}},
      {"blk", {5, 10, 20, 35}, {15, 30, 75, 150}},
      {"pm3", {10, 20, 30, 50}, {25, 50, 100, 200}},
      {"eff", {50, 100, 150, 200}, {100, 250, 500, 750, 1000}},
      {"games", {}, {10, 25, 50, 75, 100, 150}},
  };
  return table;
}

// An integer 4 and the text "4" give the same key, so both forms of an id merge. Ids of any other
// type give "" and are skipped.
std::string idText(const Json& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number_integer()) return std::to_string(id.get<long long>());
  if (id.is_number()) return id.dump();
  return "";
}

// A statistic of one line; the figures beyond points and threes count only in detailed matches.
double statOf(const std::string& stat, const Counters& c) {
  if (stat == "pts") return c.pts;
  if (stat == "reb") return c.rebounds();
  if (stat == "ast") return c.ast;
  if (stat == "stl") return c.stl;
  if (stat == "blk") return c.blk;
  if (stat == "pm3") return c.pm3;
  if (stat == "eff") return calcEVAL(c);
  return 0;
}

// Points and made threes count from every match; the other statistics count only from detailed
// ones.
bool countsOnlyWhenDetailed(const std::string& stat) { return stat != "pts" && stat != "pm3"; }

struct Line {
  Counters stats;
  bool detailed = false;
};

using LinesByPlayer = std::map<std::string, std::vector<Line>>;

// Every player's lines in a list of match records, each match read once.
void addLines(const Json& matches, LinesByPlayer& out) {
  if (!matches.is_array()) return;
  for (const Json& match : matches) {
    if (!match.is_object()) continue;
    // value falls back to an empty array when stats is missing, but a stats that is present and
    // not an array skips the match.
    const Json rows = match.value("stats", Json::array());
    if (!rows.is_array()) continue;
    const bool detailed = blocks::isDetailed(readMatch(match));
    // If a player's id appears twice in one match, only the first row counts, so a match adds at
    // most one line and one game per player.
    std::set<std::string> seen;  // a player's first row in a match is his
    for (const Json& row : rows) {
      if (!row.is_object()) continue;
      const std::string id = idText(row.value("id", Json()));
      if (id.empty() || !seen.insert(id).second) continue;
      // A row whose stats cannot be read adds no line, so that match also does not count as a
      // game.
      if (const std::optional<Counters> c = readCounters(row.value("stats", Json()))) out[id].push_back({*c, detailed});
    }
  }
}

double total(const std::vector<Line>& lines, const std::string& stat) {
  double sum = 0;
  for (const Line& l : lines)
    if (l.detailed || !countsOnlyWhenDetailed(stat)) sum += statOf(stat, l.stats);
  return sum;
}

// One event is emitted for each step with before < step <= after, so a single match can cross
// several steps. For example, 48 → 103 crosses 50 and 100 but not 150. previous holds the new
// total to one decimal, and only career events are broadcast.
void crossings(const std::string& type, const std::string& stat, const std::vector<double>& steps, double before,
               double after, MilestoneEvent base, std::vector<MilestoneEvent>& out) {
  for (double step : steps) {
    if (after < step || before >= step) continue;
    base.type = type;
    base.stat = stat;
    base.value = step;
    base.previous = roundHalfUp(after, 1);
    base.broadcast = type == "career_milestone";
    out.push_back(base);
  }
}

}  // namespace

std::vector<MilestoneEvent> milestonesOf(const Json& record, const Json& seasonBefore, const Json& archivedBefore) {
  std::vector<MilestoneEvent> out;
  if (!record.is_object()) return out;
  const bool detailed = blocks::isDetailed(readMatch(record));
  const Json rows = record.value("stats", Json::array());
  if (!rows.is_array()) return out;
  static const char* kRecordStats[] = {"pts", "reb", "ast", "stl", "blk", "pm3", "eff"};
  LinesByPlayer seasonLines, allLines;
  addLines(seasonBefore, seasonLines);
  // The career map starts as a copy of the season, so career totals include this season's earlier
  // matches.
  allLines = seasonLines;
  addLines(archivedBefore, allLines);
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    const std::optional<Counters> now = readCounters(row.value("stats", Json()));
    const std::string id = idText(row.value("id", Json()));
    if (!now || id.empty()) continue;
    // A row qualifies with points, minutes, time played or court status; a bench row with none of
    // these gets no events.
    if (!(now->pts > 0 || now->min > 0 || now->timePlayed > 0 || row.value("status", "") == "court")) continue;
    MilestoneEvent base;
    base.playerId = id;
    base.playerName = row.value("name", std::string());
    // operator[] creates empty histories for a first-time player, who is then compared against 0.
    const std::vector<Line>& season = seasonLines[id];
    const std::vector<Line>& all = allLines[id];

    // Match records: the best over every match (the evaluation over detailed ones only).
    for (const std::string stat : kRecordStats) {
      if (stat == "eff" && !detailed) continue;
      // The -99 start lets a negative evaluation in the history count as the best. If no detailed
      // line exists, best is still -99 and becomes 0.
      double best = stat == "eff" ? -99 : 0;
      for (const Line& l : all)
        if (stat != "eff" || l.detailed) best = std::max(best, statOf(stat, l.stats));
      if (best == -99) best = 0;
      const double value = statOf(stat, *now);
      // A zero or negative value never sets a record, even against an empty history.
      if (value > 0 && value > best) {
        MilestoneEvent e = base;
        e.type = "match_record";
        e.stat = stat;
        e.value = roundHalfUp(value, 1);
        e.previous = roundHalfUp(best, 1);
        out.push_back(e);
      }
    }
    // Season and career totals crossing a threshold.
    for (const Threshold& t : thresholds()) {
      const std::string stat = t.stat;
      if (stat == "games") {
        // The history size counts earlier games, so 9 lines become 10 with this match and cross
        // the 10 step.
        crossings("career_milestone", stat, t.career, static_cast<double>(all.size()),
                  static_cast<double>(all.size() + 1), base, out);
        continue;
      }
      // On a score sheet, the detailed-only statistics add 0, so they cannot cross a threshold.
      const double mine = detailed || !countsOnlyWhenDetailed(stat) ? statOf(stat, *now) : 0;
      const double seasonBeforeTotal = total(season, stat), careerBeforeTotal = total(all, stat);
      crossings("season_milestone", stat, t.season, seasonBeforeTotal, seasonBeforeTotal + mine, base, out);
      crossings("career_milestone", stat, t.career, careerBeforeTotal, careerBeforeTotal + mine, base, out);
    }
  }
  return out;
}

Json milestoneEventToJson(const MilestoneEvent& e, const std::string& opponent, const std::string& createdAt) {
  Json out = {{"type", e.type},   {"playerId", e.playerId}, {"playerName", e.playerName},
              {"stat", e.stat},   {"value", e.value},       {"opponent", opponent},
              {"broadcast", e.broadcast}, {"createdAt", createdAt}, {"processed", false}};
  // previous goes under oldRecord for a match record, and under currentTotal for either milestone.
  out[e.type == "match_record" ? "oldRecord" : "currentTotal"] = e.previous;
  return out;
}

}  // namespace troka::stats
