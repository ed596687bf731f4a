/*
 * Builds the figures of one stored match record. analyseMatch sums the player rows and the team
 * line into our totals, adds the entered opponent totals and the opponent team bucket, then
 * derives factors and ratings for each side; the opponent's factors and the net rating are
 * computed only when opponent figures exist. It then walks the play-by-play oldest first for
 * period points, the margin, phase points and located shots, ranks scorers, folds lineup stints
 * into lineup and on/off tables, and reads assist pairs. Every reader goes through `field`, so
 * missing or wrong-typed data yields empty or zero figures rather than failing.
 */
#include "stats/match_analysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "stats/match_facts.h"
#include "stats/possessions.h"
#include "stats/quarter_lines.h"
#include "stats/rates.h"
#include "stats/team_context.h"
#include "wire/plain_fields.h"

namespace troka::stats {
namespace {

// How many scorers are kept in `top` after sorting by points.
constexpr std::size_t kTopContributors = 6;
// Periods above this are overtimes: they get an "OT" label and are kept only when someone scored
// in them.
constexpr int kRegularPeriods = 4;

// Hands back a shared static null for a non-object or an absent key, so lookups chain, as in
// field(field(record, "teamStats"), "opp"), without checks between steps.
const Json& field(const Json& object, const char* key) {
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

// Any finite number within ±1e9 is truncated toward zero (2.9 gives 2, -2.9 gives -2); non-numbers
// and larger magnitudes give nullopt, so callers' value_or defaults apply.
std::optional<int> integer(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
  return static_cast<int>(v);
}

// Only the listed counters are summed; timePlayed and pm are not among them.
Counters& operator+=(Counters& a, const Counters& b) {
  addCounters(a, b, {&Counters::pts, &Counters::pm2, &Counters::pa2, &Counters::pm3, &Counters::pa3,
                     &Counters::ftm, &Counters::fta, &Counters::ast, &Counters::oreb, &Counters::dreb,
                     &Counters::tov, &Counters::stl, &Counters::blk, &Counters::pf, &Counters::fd,
                     &Counters::fga});
  return a;
}

// The offensive rebound rate needs the other side's defensive rebounds; with nullopt, which
// analyseMatch passes when the opponent is not tracked, orbPct gets no defensive rebound count.
void factors(SideFactors& side, const std::optional<double>& otherDreb) {
  const Counters& t = side.totals;
  side.efg = analytics::efgPct(t);
  side.tovPct = analytics::tovPct(t);
  side.orbPct = analytics::orbPct(t.oreb, otherDreb);
  side.ftRate = analytics::ftRate(t);
  side.possessions = analytics::estPossessions(t);
  side.rating = analytics::offRating(t, std::nullopt);
}

// The play-by-play oldest first (it is stored newest first).
std::vector<const Json*> chronological(const Json& record) {
  std::vector<const Json*> out;
  const Json& pbp = field(record, "pbp");
  if (!pbp.is_array()) return out;
  // Walking backwards gives oldest first; entries that are not objects are skipped. The pointers
  // point into `record` and are valid only while it lives.
  for (auto it = pbp.rbegin(); it != pbp.rend(); ++it)
    if (it->is_object()) out.push_back(&*it);
  return out;
}

// A shot is kept only with finite numeric x and y. Opponent entries come as OPP_SCORE or OPP_MISS,
// other OPP_ types are dropped; our entries need a 2P or 3P prefix, and a final 'M' marks a make,
// so "3PM" is a made three and "2PA" a missed two.
void readShot(MatchAnalysis& a, const Json& data) {
  const Json& coords = field(data, "coords");
  const Json& x = field(coords, "x");
  const Json& y = field(coords, "y");
  if (!x.is_number() || !y.is_number()) return;
  const std::string type = textField(data, "type");
  LocatedShot shot{x.get<double>(), y.get<double>(), false, false};
  if (!std::isfinite(shot.x) || !std::isfinite(shot.y)) return;
  // rfind at position 0 is a prefix test.
  if (type.rfind("OPP_", 0) == 0) {
    if (boolField(data, "ft")) return;
    const std::optional<int> val = integer(field(data, "val"));
    if (type == "OPP_SCORE") {
      // A one-point opponent score is a free throw even without the ft flag; an OPP_SCORE with no
      // readable val still counts as a made shot.
      if (val == 1) return;
      shot.made = true;
    } else if (type != "OPP_MISS") {
      return;
    }
    shot.three = boolField(data, "is3") || val == 3;
    a.oppShots.push_back(shot);
    return;
  }
  if (type.size() < 3 || (type.rfind("2P", 0) != 0 && type.rfind("3P", 0) != 0)) return;
  shot.three = type[0] == '3';
  shot.made = type.back() == 'M';
  a.usShots.push_back(shot);
}

// `us` and `opp` carry the running score, so an action without a score keeps the previous one, and
// `period` carries over when an action's time tag has none. Periods 1 to 4 are seeded so they are
// always reported, even at zero.
void readPlay(MatchAnalysis& a, const Json& record) {
  int us = 0, opp = 0, period = 1;
  std::map<int, PeriodPoints> periods;
  for (int n = 1; n <= kRegularPeriods; ++n) periods[n].period = n;
  for (const Json* action : chronological(record)) {
    const TimeTag tag = readTimeTag(textField(*action, "time"));
    if (tag.period > 0) period = tag.period;
    const int afterUs = integer(field(*action, "scoreUs")).value_or(us);
    const int afterOpp = integer(field(*action, "scoreOpp")).value_or(opp);
    PeriodPoints& p = periods[period];
    p.period = period;
    // Score corrections (an undone basket, an edit) may step back: only what was scored counts.
    p.us += std::max(0, afterUs - us);
    p.opp += std::max(0, afterOpp - opp);
    // The margin records every change, a correction stepping back included, while the period sums
    // above only take increases.
    if (afterUs != us || afterOpp != opp) a.margin.push_back(afterUs - afterOpp);
    us = afterUs, opp = afterOpp;
    const Json& data = field(*action, "actionData");
    if (!data.is_object()) continue;
    readShot(a, data);
    const std::string type = textField(data, "type");
    // Only exact three-letter shot types ("2PM", "3PA") are tallied by phase; an action with no
    // phase is left out of both buckets. A "contre_attaque" 3PM adds one attempt, one make and 3
    // points to fastBreak.
    if (type.rfind("OPP_", 0) != 0 && (type.rfind("2P", 0) == 0 || type.rfind("3P", 0) == 0) && type.size() == 3) {
      const std::string phase = textField(data, "phase");
      if (phase.empty()) continue;
      const bool fast = phase.find("contre") != std::string::npos || phase.find("transition") != std::string::npos ||
                        phase.find("fast") != std::string::npos;
      PhasePoints& bucket = fast ? a.fastBreak : a.halfCourt;
      ++bucket.attempts;
      if (type.back() == 'M') ++bucket.made, bucket.points += type[0] == '3' ? 3 : 2;
    }
  }
  // The map runs in ascending period order; an overtime where neither side scored is dropped.
  for (auto& [n, p] : periods)
    if (n <= kRegularPeriods || p.us || p.opp) a.periods.push_back(p);
}

// Player id to name from the stats rows; with a duplicate id the last row wins.
std::map<int, std::string> namesOf(const Json& record) {
  std::map<int, std::string> names;
  const Json& rows = field(record, "stats");
  if (!rows.is_array()) return names;
  for (const Json& row : rows)
    if (const std::optional<int> id = integer(field(row, "id"))) names[*id] = textField(row, "name");
  return names;
}

// Each stint's players are sorted and deduplicated into a key, so the same five listed in any
// order merge into one lineup. Off figures are the totals over every stint minus the player's own:
// on for 120 s at -3 out of 480 s at +4 gives 360 s off at +7.
void readStints(MatchAnalysis& a, const Json& record, const std::map<int, std::string>& names) {
  const Json& stints = field(record, "lineups");
  if (!stints.is_array()) return;
  std::map<std::vector<int>, LineupRow> lineups;
  std::map<int, OnOffRow> onOff;
  int totalSeconds = 0, totalPm = 0;
  for (const Json& stint : stints) {
    const Json& players = field(stint, "players");
    // Player lists longer than 15 entries are skipped; non-integer entries within a list are
    // dropped.
    if (!players.is_array() || players.size() > 15) continue;
    std::vector<int> five;
    for (const Json& p : players)
      if (const std::optional<int> id = integer(p)) five.push_back(*id);
    std::sort(five.begin(), five.end());
    five.erase(std::unique(five.begin(), five.end()), five.end());
    if (five.empty()) continue;
    // Negative durations count as 0; a missing pm counts as 0.
    const int seconds = std::max(0, integer(field(stint, "duration")).value_or(0));
    const int pm = integer(field(stint, "pm")).value_or(0);
    LineupRow& row = lineups[five];
    row.players = five;
    row.seconds += seconds, row.pm += pm, ++row.stints;
    totalSeconds += seconds, totalPm += pm;
    for (int id : five) {
      OnOffRow& o = onOff[id];
      o.id = id;
      o.onSeconds += seconds, o.onPm += pm;
    }
  }
  // Lineups with no time and no plus-minus are left out. The stable sort keeps the map's ascending
  // player order among equal times.
  for (auto& [five, row] : lineups)
    if (row.seconds > 0 || row.pm != 0) a.lineups.push_back(row);
  std::stable_sort(a.lineups.begin(), a.lineups.end(),
                   [](const LineupRow& l, const LineupRow& r) { return l.seconds > r.seconds; });
  // Rows come out in ascending id order; a player with no stats row gets an empty name.
  for (auto& [id, o] : onOff) {
    const auto name = names.find(id);
    o.name = name == names.end() ? "" : name->second;
    o.offSeconds = totalSeconds - o.onSeconds;
    o.offPm = totalPm - o.onPm;
    a.onOff.push_back(o);
  }
}

// Keys are "passer-scorer", split at the first dash; std::stoi throws on a part with no leading
// number, and that key is skipped, as is any count that is not a positive integer.
void readPairs(MatchAnalysis& a, const Json& record) {
  const Json& duos = field(record, "duos");
  if (!duos.is_object()) return;
  for (const auto& [key, count] : duos.items()) {
    const std::size_t dash = key.find('-');
    const std::optional<int> n = integer(count);
    if (dash == std::string::npos || !n || *n <= 0) continue;
    try {
      a.pairs.push_back({std::stoi(key.substr(0, dash)), std::stoi(key.substr(dash + 1)), *n});
    } catch (const std::exception&) {
      // not a pair of numbers: left out
    }
  }
  // Stable, so pairs with equal counts keep the JSON object's iteration order.
  std::stable_sort(a.pairs.begin(), a.pairs.end(),
                   [](const PairRow& l, const PairRow& r) { return l.baskets > r.baskets; });
}

}  // namespace

// 4 gives "Q4", 5 gives "OT1", 6 gives "OT2".
std::string periodLabel(int period) {
  return period <= kRegularPeriods ? "Q" + std::to_string(period) : "OT" + std::to_string(period - kRegularPeriods);
}

// Order matters: all totals are complete, and points replaced by the final scores when present,
// before `factors` runs, so the ratings use the scoreboard points.
MatchAnalysis analyseMatch(const Json& record) {
  MatchAnalysis a;
  const MatchFacts facts = readMatch(record);
  for (const MatchRow& row : facts.rows) a.us.totals += row.stats;
  if (facts.usTeam) a.us.totals += *facts.usTeam;
  analytics::addTeamStats(a.us.totals, facts);
  a.teamUs = facts.teamUs;
  if (facts.scoreUs) a.us.totals.pts = *facts.scoreUs;
  const Json& teamOpp = field(field(record, "teamStats"), "opp");
  // Opponent figures count as entered when readMatch found opponent totals or the record has a
  // non-empty opponent team bucket.
  a.oppTracked = facts.opp.has_value() || (teamOpp.is_object() && !teamOpp.empty());
  if (facts.opp) a.opp.totals = *facts.opp;
  if (const std::optional<Counters> bucket = readCounters(teamOpp))
    addCounters(a.opp.totals, *bucket, {&Counters::oreb, &Counters::dreb, &Counters::tov});
  if (facts.scoreOpp) a.opp.totals.pts = *facts.scoreOpp;
  factors(a.us, a.oppTracked ? std::optional<double>(a.opp.totals.dreb) : std::nullopt);
  if (a.oppTracked) {
    factors(a.opp, a.us.totals.dreb);
    a.netRating = analytics::netRating(a.us.rating, a.opp.rating);
  }
  readPlay(a, record);
  const std::map<int, std::string> names = namesOf(record);
  const Json& rows = field(record, "stats");
  if (rows.is_array()) {
    for (const Json& row : rows) {
      const std::optional<int> id = integer(field(row, "id"));
      // Ranking uses each row's own points, not the scoreboard; rows without an id or with no
      // points are left out, and ties keep row order through the stable sort.
      const int pts = integer(field(field(row, "stats"), "pts")).value_or(0);
      if (id && pts > 0) a.top.push_back({*id, textField(row, "name"), pts});
    }
  }
  std::stable_sort(a.top.begin(), a.top.end(), [](const Contributor& l, const Contributor& r) { return l.points > r.points; });
  if (a.top.size() > kTopContributors) a.top.resize(kTopContributors);
  readStints(a, record, names);
  readPairs(a, record);
  return a;
}

}  // namespace troka::stats
