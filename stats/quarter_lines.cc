/*
 * Rebuilds one period's stat lines from a match's play-by-play. readTimeTag reads the period and
 * the clock from each action's time text. quarterLines indexes the rows by id, then walks the
 * actions oldest first, tracking the current period, the clock and the set of players on court. It
 * credits elapsed seconds to that set while the chosen period runs and adds the counters of that
 * period's actions to the lines. Finally it writes every object row back with its rebuilt line.
 */
#include "stats/quarter_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace troka::stats {
namespace {

constexpr int kRegularPeriods = 4;  // the periods a line can be asked for

// Ids come as integers, as other numbers (truncated towards zero), or as digit strings of at most
// five characters, which keeps stoi far from overflow; a sign, a space or any other value gives no
// id.
std::optional<int> idOf(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_number()) return static_cast<int>(value.get<double>());
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (!s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::stoi(s);
  }
  return std::nullopt;
}

// The option is in minutes and is returned in seconds: 8 gives 480. A missing, non-numeric or
// non-positive value gives `fallback`, which callers pass in seconds.
int minutesOption(const Json& opts, const char* key, int fallback) {
  if (!opts.is_object()) return fallback;
  const Json v = opts.value(key, Json());
  return v.is_number() && v.get<double>() > 0 ? static_cast<int>(v.get<double>() * 60) : fallback;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The counters of a rebuilt line, in the order they are written out.
enum Counter { kPts, kAst, kOreb, kDreb, kStl, kBlk, kTov, kPm2, kPa2, kPm3, kPa3, kFtm, kFta, kMin, kPf, kFd,
               kTimePlayed, kPm, kCounters };
constexpr const char* kCounterNames[kCounters] = {"pts", "ast", "oreb", "dreb", "stl", "blk", "tov", "pm2", "pa2",
                                                  "pm3", "pa3", "ftm", "fta", "min", "pf", "fd", "timePlayed", "pm"};
using Line = std::array<int, kCounters>;

// What an action type adds to its actor's line; nullptr for a type that adds nothing.
const std::vector<std::pair<Counter, int>>* effectOf(const std::string& type) {
  // Built once, on the first call. Lookups match exactly, so callers must pass the type already
  // upper-cased, as quarterLines does.
  static const std::map<std::string, std::vector<std::pair<Counter, int>>, std::less<>> kEffects = [] {
    std::map<std::string, std::vector<std::pair<Counter, int>>, std::less<>> m;
    auto put = [&](std::initializer_list<const char*> names, std::vector<std::pair<Counter, int>> effect) {
      for (const char* n : names) m[n] = effect;
    };
    put({"2PM", "PM2", "MAKE2"}, {{kPts, 2}, {kPm2, 1}, {kPa2, 1}});
    put({"2PA", "PA2", "MISS2"}, {{kPa2, 1}});
    put({"3PM", "PM3", "MAKE3"}, {{kPts, 3}, {kPm3, 1}, {kPa3, 1}});
    put({"3PA", "PA3", "MISS3"}, {{kPa3, 1}});
    put({"FTM", "LFR"}, {{kPts, 1}, {kFtm, 1}, {kFta, 1}});
    put({"FTA", "LFA"}, {{kFta, 1}});
    put({"OREB", "REBO", "REB"}, {{kOreb, 1}});
    put({"DREB", "REBD"}, {{kDreb, 1}});
    put({"STL", "INT", "INTERCEPTION"}, {{kStl, 1}});
    put({"BLK", "CTR", "CONTRE"}, {{kBlk, 1}});
    put({"TOV", "BP", "TO", "PERTE DE BALLE"}, {{kTov, 1}});
    put({"PF", "FAULT", "FLT", "FAUTE"}, {{kPf, 1}});
    return m;
  }();
  const auto it = kEffects.find(type);
  return it == kEffects.end() ? nullptr : &it->second;
}

// A field of an object, or null.
const Json& fieldOf(const Json& object, const char* name) {
  // A static null lets callers keep the returned reference even when the field is missing.
  static const Json kNull;
  if (!object.is_object()) return kNull;
  const auto it = object.find(name);
  return it == object.end() ? kNull : *it;
}

bool isFoulType(const std::string& type) {
  return type == "PF" || type == "FAULT" || type == "FLT" || type == "FAUTE";
}

}  // namespace

TimeTag readTimeTag(std::string_view tag) {
  TimeTag out;
  const std::size_t open = tag.find('[');
  if (open == std::string_view::npos) return out;
  std::string_view rest = tag.substr(open + 1);
  // Only one digit after Q is read.
  if (rest.size() >= 2 && rest[0] == 'Q' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    out.period = rest[1] - '0';
    rest.remove_prefix(2);
  } else if (rest.substr(0, 2) == "OT") {
    rest.remove_prefix(2);
    int n = 0;
    // The n < 100 test stops the loop after at most three digits, so a long run cannot overflow;
    // "[OT2 0:05]" reads period 6, and "[OT 3:10]" has no digits and reads period 5.
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])) && n < 100) {
      n = n * 10 + (rest[0] - '0');
      rest.remove_prefix(1);
    }
    out.period = kRegularPeriods + std::max(n, 1);
  } else {
    // A tag of neither form gives neither a period nor a clock.
    return out;
  }
  // " m:ss]"
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  const std::size_t colon = rest.find(':');
  // The minutes take one to three characters and two characters must follow the colon. A clock
  // that fails here keeps the period already read, with seconds −1.
  if (colon == std::string_view::npos || colon == 0 || colon > 3 || colon + 3 > rest.size()) return out;
  int minutes = 0, seconds = 0;
  for (char c : rest.substr(0, colon)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return out;
    minutes = minutes * 10 + (c - '0');
  }
  for (char c : rest.substr(colon + 1, 2)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return out;
    seconds = seconds * 10 + (c - '0');
  }
  // "[Q2 7:32]" gives 7 × 60 + 32 = 452.
  out.seconds = minutes * 60 + seconds;
  return out;
}

Json quarterLines(const Json& match, int period) {
  const Json& rows = fieldOf(match, "stats");
  if (!rows.is_array()) return Json::array();
  if (period == 0) return rows;

  std::vector<Line> lines;
  std::vector<const Json*> kept;
  std::map<int, std::size_t> byId;
  for (const Json& row : rows) {
    // Rows that are not objects are dropped from the output altogether.
    if (!row.is_object()) continue;
    // emplace keeps the first row of a duplicated id. A row without a readable id still gets an
    // output line, but no action can reach it.
    if (const auto id = idOf(fieldOf(row, "id"))) byId.emplace(*id, lines.size());
    kept.push_back(&row);
    lines.push_back(Line{});
  }
  const auto lineOf = [&](const std::optional<int>& id) -> Line* {
    if (!id) return nullptr;
    const auto it = byId.find(*id);
    return it == byId.end() ? nullptr : &lines[it->second];
  };

  const Json& opts = fieldOf(match, "matchOpts");
  // Defaults are 600 and 300 seconds.
  const int regularLength = minutesOption(opts, "minutes", 600);
  const int overtimeLength = minutesOption(opts, "otMinutes", 300);
  const auto lengthOf = [&](int p) { return p > kRegularPeriods ? overtimeLength : regularLength; };

  std::map<int, int> seconds;  // player → seconds on court in the chosen period
  std::set<int> court, seen;
  // The clock counts seconds left, starting at the beginning of period 1.
  int current = 1, clock = lengthOf(1);
  const auto credit = [&](int elapsed) {
    // Only the chosen period's time counts. A negative span, from a clock that went up, adds
    // nothing.
    if (elapsed <= 0 || current != period) return;
    for (int id : court) seconds[id] += elapsed;
  };

  // Read in place: a play-by-play holds hundreds of actions.
  const Json& pbp = fieldOf(match, "pbp");
  if (pbp.is_array()) {
    // Stored newest first.
    for (auto it = pbp.rbegin(); it != pbp.rend(); ++it) {
      const Json& record = *it;
      if (!record.is_object()) continue;
      static const Json kNull;
      const Json *dataField = &kNull, *timeField = &kNull;
      // One pass over the record finds both fields.
      for (auto field = record.begin(); field != record.end(); ++field) {
        if (field.key() == "actionData") dataField = &field.value();
        else if (field.key() == "time") timeField = &field.value();
      }
      const Json& data = *dataField;
      if (!data.is_object()) continue;
      // One pass over the action's fields rather than a lookup for each.
      const Json *typeField = &kNull, *actorField = &kNull, *passerField = &kNull, *drawnField = &kNull,
                 *tovTypeField = &kNull, *courtField = &kNull;
      for (auto field = data.begin(); field != data.end(); ++field) {
        const std::string& key = field.key();
        if (key == "type") typeField = &field.value();
        else if (key == "playerId") actorField = &field.value();
        else if (key == "assistId") passerField = &field.value();
        else if (key == "drawnById") drawnField = &field.value();
        else if (key == "tovType") tovTypeField = &field.value();
        else if (key == "courtIds") courtField = &field.value();
      }
      // Upper-casing lets the aliases match in any case; a non-string type becomes empty and
      // matches no effect.
      const std::string type = upper(typeField->is_string() ? typeField->get<std::string>() : "");
      const std::optional<int> actor = idOf(*actorField);
      const std::optional<int> passer = idOf(*passerField);
      // Who started: the first actor of anything but an entry, and the first passer.
      if (actor && !seen.count(*actor)) {
        seen.insert(*actor);
        if (type != "SUB_IN") court.insert(*actor);
      }
      if (passer && !seen.count(*passer)) {
        seen.insert(*passer);
        court.insert(*passer);
      }

      const Json& time = *timeField;
      const TimeTag tag = readTimeTag(time.is_string() ? time.get_ref<const std::string&>() : std::string_view());
      const int eventPeriod = tag.period ? tag.period : current;
      // Past the chosen period nothing more counts.
      if (eventPeriod > period) break;
      // On a new period, the old period's remaining clock runs out for those on court. The clock
      // then resets to the new period's length. An action with no period tag stays in the current
      // period.
      if (eventPeriod != current) {
        credit(clock);
        current = eventPeriod;
        clock = lengthOf(current);
      }
      // Crediting before the substitutions below gives the time up to this action to the lineup
      // that was on court during it.
      if (tag.seconds >= 0) {
        credit(clock - tag.seconds);
        clock = tag.seconds;
      }
      if (type == "SUB_IN" && actor) court.insert(*actor);
      if (type == "SUB_OUT" && actor) court.erase(*actor);
      // A courtIds list replaces the lineup whole.
      if (const Json& ids = *courtField; ids.is_array()) {
        court.clear();
        for (const Json& id : ids)
          if (const auto n = idOf(id)) court.insert(*n);
      }

      // Earlier periods still had to update the court and the clock above; only their counters are
      // skipped.
      if (eventPeriod != period) continue;
      // Assists and fouls drawn count even when the action's type adds nothing to its actor.
      if (Line* line = lineOf(passer)) ++(*line)[kAst];
      if (Line* line = lineOf(idOf(*drawnField))) ++(*line)[kFd];
      if (Line* line = lineOf(actor)) {
        if (const auto* effect = effectOf(type)) {
          for (const auto& [counter, n] : *effect) (*line)[counter] += n;
          // An offensive foul is a turnover as well.
          const Json& tovType = *tovTypeField;
          // Any tovType other than null or an empty string turns a foul into a turnover too.
          if (isFoulType(type) && !tovType.is_null() && !(tovType.is_string() && tovType.get_ref<const std::string&>().empty()))
            ++(*line)[kTov];
        }
      }
    }
  }
  // This credits the rest of the chosen period when the actions end or break inside it. If they
  // stopped in an earlier period, current differs and nothing is added.
  credit(clock);

  // Minutes round half up in integer arithmetic: 299 s gives 329 / 60 = 5, and 269 s gives 4.
  for (auto& [id, s] : seconds) {
    if (Line* line = lineOf(id)) {
      (*line)[kTimePlayed] = s;
      (*line)[kMin] = (s + 30) / 60;
    }
  }
  Json out = Json::array();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // The stored stats are replaced whole: every counter is written, and pm stays 0.
    Json line = Json::object();
    for (int c = 0; c < kCounters; ++c) line[kCounterNames[c]] = lines[i][c];
    out.push_back({{"id", fieldOf(*kept[i], "id")}, {"name", fieldOf(*kept[i], "name")},
                   {"status", fieldOf(*kept[i], "status")}, {"stats", std::move(line)}});
  }
  return out;
}

}  // namespace troka::stats
