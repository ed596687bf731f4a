#include "stats/quarter_lines.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace troka::stats {
namespace {

constexpr int kRegularPeriods = 4;  // the periods a line can be asked for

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

int minutesOption(const Json& opts, const char* key, int fallback) {
  if (!opts.is_object()) return fallback;
  const Json v = opts.value(key, Json());
  return v.is_number() && v.get<double>() > 0 ? static_cast<int>(v.get<double>() * 60) : fallback;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What an action type adds to its actor's line.
void countAction(Json& line, const std::string& type, bool turnoverFoul) {
  static const std::map<std::string, std::vector<std::pair<const char*, int>>> kEffects = [] {
    std::map<std::string, std::vector<std::pair<const char*, int>>> m;
    auto put = [&](std::initializer_list<const char*> names, std::vector<std::pair<const char*, int>> effect) {
      for (const char* n : names) m[n] = effect;
    };
    put({"2PM", "PM2", "MAKE2"}, {{"pts", 2}, {"pm2", 1}, {"pa2", 1}});
    put({"2PA", "PA2", "MISS2"}, {{"pa2", 1}});
    put({"3PM", "PM3", "MAKE3"}, {{"pts", 3}, {"pm3", 1}, {"pa3", 1}});
    put({"3PA", "PA3", "MISS3"}, {{"pa3", 1}});
    put({"FTM", "LFR"}, {{"pts", 1}, {"ftm", 1}, {"fta", 1}});
    put({"FTA", "LFA"}, {{"fta", 1}});
    put({"OREB", "REBO", "REB"}, {{"oreb", 1}});
    put({"DREB", "REBD"}, {{"dreb", 1}});
    put({"STL", "INT", "INTERCEPTION"}, {{"stl", 1}});
    put({"BLK", "CTR", "CONTRE"}, {{"blk", 1}});
    put({"TOV", "BP", "TO", "PERTE DE BALLE"}, {{"tov", 1}});
    put({"PF", "FAULT", "FLT", "FAUTE"}, {{"pf", 1}});
    return m;
  }();
  const auto it = kEffects.find(type);
  if (it == kEffects.end()) return;
  for (const auto& [counter, n] : it->second) line[counter] = line[counter].get<int>() + n;
  if (turnoverFoul) line["tov"] = line["tov"].get<int>() + 1;
}

// A field of an object, or null.
const Json& fieldOf(const Json& object, const char* name) {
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
  if (rest.size() >= 2 && rest[0] == 'Q' && std::isdigit(static_cast<unsigned char>(rest[1]))) {
    out.period = rest[1] - '0';
    rest.remove_prefix(2);
  } else if (rest.substr(0, 2) == "OT") {
    rest.remove_prefix(2);
    int n = 0;
    while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0])) && n < 100) {
      n = n * 10 + (rest[0] - '0');
      rest.remove_prefix(1);
    }
    out.period = kRegularPeriods + std::max(n, 1);
  } else {
    return out;
  }
  // " m:ss]"
  while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  const std::size_t colon = rest.find(':');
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
  out.seconds = minutes * 60 + seconds;
  return out;
}

Json quarterLines(const Json& match, int period) {
  const Json& rows = fieldOf(match, "stats");
  if (!rows.is_array()) return Json::array();
  if (period == 0) return rows;

  static const char* kZero[] = {"pts", "ast", "oreb", "dreb", "stl", "blk", "tov", "pm2", "pa2", "pm3",
                                "pa3", "ftm", "fta", "min", "pf", "fd", "timePlayed", "pm"};
  Json out = Json::array();
  std::map<int, std::size_t> byId;
  for (const Json& row : rows) {
    if (!row.is_object()) continue;
    Json line = Json::object();
    for (const char* k : kZero) line[k] = 0;
    Json copy = {{"id", row.value("id", Json())}, {"name", row.value("name", Json())},
                 {"status", row.value("status", Json())}, {"stats", std::move(line)}};
    if (const auto id = idOf(row.value("id", Json()))) byId.emplace(*id, out.size());
    out.push_back(std::move(copy));
  }
  const auto lineOf = [&](const std::optional<int>& id) -> Json* {
    if (!id) return nullptr;
    const auto it = byId.find(*id);
    return it == byId.end() ? nullptr : &out[it->second]["stats"];
  };

  const Json& opts = fieldOf(match, "matchOpts");
  const int regularLength = minutesOption(opts, "minutes", 600);
  const int overtimeLength = minutesOption(opts, "otMinutes", 300);
  const auto lengthOf = [&](int p) { return p > kRegularPeriods ? overtimeLength : regularLength; };

  std::map<int, int> seconds;  // player → seconds on court in the chosen period
  std::set<int> court, seen;
  int current = 1, clock = lengthOf(1);
  const auto credit = [&](int elapsed) {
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
      const Json& data = fieldOf(record, "actionData");
      if (!data.is_object()) continue;
      const Json& typeField = fieldOf(data, "type");
      const std::string type = upper(typeField.is_string() ? typeField.get<std::string>() : "");
      const std::optional<int> actor = idOf(data.value("playerId", Json()));
      const std::optional<int> passer = idOf(data.value("assistId", Json()));
      // Who started: the first actor of anything but an entry, and the first passer.
      if (actor && !seen.count(*actor)) {
        seen.insert(*actor);
        if (type != "SUB_IN") court.insert(*actor);
      }
      if (passer && !seen.count(*passer)) {
        seen.insert(*passer);
        court.insert(*passer);
      }

      const Json& time = fieldOf(record, "time");
      const TimeTag tag = readTimeTag(time.is_string() ? time.get_ref<const std::string&>() : std::string_view());
      const int eventPeriod = tag.period ? tag.period : current;
      if (eventPeriod != current) {
        credit(clock);
        current = eventPeriod;
        clock = lengthOf(current);
      }
      if (tag.seconds >= 0) {
        credit(clock - tag.seconds);
        clock = tag.seconds;
      }
      if (type == "SUB_IN" && actor) court.insert(*actor);
      if (type == "SUB_OUT" && actor) court.erase(*actor);
      if (const Json& ids = fieldOf(data, "courtIds"); ids.is_array()) {
        court.clear();
        for (const Json& id : ids)
          if (const auto n = idOf(id)) court.insert(*n);
      }

      if (eventPeriod != period) continue;
      if (Json* line = lineOf(passer)) (*line)["ast"] = (*line)["ast"].get<int>() + 1;
      if (Json* line = lineOf(idOf(data.value("drawnById", Json())))) (*line)["fd"] = (*line)["fd"].get<int>() + 1;
      if (Json* line = lineOf(actor)) {
        const Json& tovType = fieldOf(data, "tovType");
        const bool turnoverFoul = isFoulType(type) && !tovType.is_null() && !(tovType.is_string() && tovType.get<std::string>().empty());
        countAction(*line, type, turnoverFoul);
      }
    }
  }
  credit(clock);

  for (auto& [id, s] : seconds) {
    if (Json* line = lineOf(id)) {
      (*line)["timePlayed"] = s;
      (*line)["min"] = (s + 30) / 60;
    }
  }
  return out;
}

}  // namespace troka::stats
