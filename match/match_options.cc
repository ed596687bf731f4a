/*
 * Reads, merges and writes the match options, and derives the values the console needs from them.
 * Every stored record passes through applyMatchOpts, which starts from defaultMatchOpts and
 * overlays each known field through small forgiving readers, so a missing or senseless value keeps
 * its default. Unknown top-level fields are kept in `extra`, and matchOptsToJson writes them back
 * under the known ones. loadMatchOpts and assignMatchOpts both end in applyMatchOpts, so a saved
 * partial goes through the same checks as a stored record.
 */
#include "match/match_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace troka::match {
namespace {

// A whole number stored as a number or as text; nullopt for anything else.
std::optional<int> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Only finite whole values under 1e9 pass: 3.0 gives 3, while 2.5 and NaN give nullopt.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<int>(d);
    return std::nullopt;
  }
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    // At most nine characters, so even "999999999" fits an int and stoi cannot overflow.
    if (s.empty() || s.size() > 9) return std::nullopt;
    size_t i = (s[0] == '-') ? 1 : 0;
    // A lone "-" has no digits. A leading "+" or a space fails the digit loop below.
    if (i == s.size()) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
    }
    return std::stoi(s);
  }
  return std::nullopt;
}

// A yes/no field: booleans as they are, numbers by their truth; anything else keeps `fallback`.
bool flag(const Json& record, const char* field, bool fallback) {
  if (!record.is_object() || !record.contains(field)) return fallback;
  const Json& v = record[field];
  if (v.is_boolean()) return v.get<bool>();
  // Any non-zero number is true, so 2 gives true. Text such as "true" keeps the fallback.
  if (v.is_number()) return v.get<double>() != 0;
  return fallback;
}

std::string textOr(const Json& record, const char* field, const std::string& fallback) {
  // An empty string is a string and is returned. That is how an emptied defence name reaches
  // defenceLabel.
  if (!record.is_object() || !record.contains(field) || !record[field].is_string()) return fallback;
  return record[field].get<std::string>();
}

std::string oneOf(const Json& record, const char* field, std::initializer_list<const char*> allowed,
                  const std::string& fallback) {
  // A missing or non-text field becomes "", which matches no allowed value and so gives the
  // fallback. Matching is case-sensitive.
  const std::string value = textOr(record, field, "");
  for (const char* a : allowed) {
    if (value == a) return value;
  }
  return fallback;
}

// A stored list as texts: strings as they are, numbers written out, other values dropped.
std::vector<std::string> texts(const Json& list, bool dropEmpty) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const Json& item : list) {
    std::string text;
    if (item.is_string()) {
      text = item.get<std::string>();
    } else if (item.is_number()) {
      // Numbers keep their JSON text: 3 gives "3" and 2.5 gives "2.5". Booleans, nulls and records
      // are dropped.
      text = item.dump();
    } else {
      continue;
    }
    // Only exactly empty text is dropped here; whitespace-only text stays.
    if (dropEmpty && text.empty()) continue;
    out.push_back(std::move(text));
  }
  return out;
}

// The four label keys whose custom list always exists, empty if nothing was stored.
const char* const kLabelKeys[] = {"shot2", "shot3", "reb", "tov"};

std::string trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// The first `n` characters (not bytes) of UTF-8 text.
std::string firstChars(std::string_view text, size_t n) {
  size_t count = 0, i = 0;
  while (i < text.size()) {
    // A byte that is not of the form 10xxxxxx starts a character. The loop stops at the start of
    // character n+1, so all bytes of the n-th are kept: "Défense" with n = 2 gives "Dé", three
    // bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
    ++i;
  }
  return std::string(text.substr(0, i));
}

// Reads a leading whole number the way a number field's parseInt does (" 25min" → 25).
std::optional<int> leadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t start = i;
  long value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // The value is capped at 1,000,000 so a long run of digits cannot overflow: "99999999999"
    // gives 1000000.
    value = std::min<long>(value * 10 + (text[i] - '0'), 1000000);
    ++i;
  }
  // A sign or spaces with no digit after them give nullopt, so the caller uses its default.
  if (i == start) return std::nullopt;
  return static_cast<int>(negative ? -value : value);
}

Typology typologyFrom(const Json& storedTypology) {
  // A non-record typology is read as an empty record, which yields every default.
  const Json stored = storedTypology.is_object() ? storedTypology : Json::object();
  Typology t;
  // Only a stored false turns these off; a missing field leaves them on.
  t.enabled = !(stored.contains("enabled") && stored["enabled"] == false);
  t.opponent = !(stored.contains("opponent") && stored["opponent"] == false);
  const Json actions = stored.value("actions", Json::object());
  t.actions.shot = flag(actions, "shot", t.actions.shot);
  t.actions.reb = flag(actions, "reb", t.actions.reb);
  t.actions.stl = flag(actions, "stl", t.actions.stl);
  t.actions.blk = flag(actions, "blk", t.actions.blk);
  t.actions.tov = flag(actions, "tov", t.actions.tov);
  t.actions.system = flag(actions, "system", t.actions.system);
  // Lists start from the standard ones. A stored array replaces that key's list, even when it is
  // empty, and keys outside the four are kept. labelList later falls back to the standard list for
  // an empty one.
  t.lists = typoDefaultLists();
  if (stored.contains("lists") && stored["lists"].is_object()) {
    for (const auto& [key, list] : stored["lists"].items()) {
      if (list.is_array()) t.lists[key] = texts(list, false);
    }
  }
  const Json custom = stored.value("custom", Json::object());
  for (const char* key : kLabelKeys) {
    // Every one of the four keys gets a list, and stored custom keys outside them are dropped.
    t.custom[key] = custom.is_object() && custom.contains(key) ? texts(custom[key], true)
                                                               : std::vector<std::string>{};
  }
  // Empty system names are kept here but dropped from customSystems. proposedSystems drops blank
  // names from both anyway.
  t.systems = texts(stored.value("systems", Json::array()), false);
  t.customSystems = texts(stored.value("customSystems", Json::array()), true);
  return t;
}

Json typologyToJson(const Typology& t) {
  Json lists = Json::object();
  for (const auto& [key, list] : t.lists) lists[key] = list;
  Json custom = Json::object();
  for (const auto& [key, list] : t.custom) custom[key] = list;
  return {{"enabled", t.enabled},
          {"opponent", t.opponent},
          {"actions",
           {{"shot", t.actions.shot},
            {"reb", t.actions.reb},
            {"stl", t.actions.stl},
            {"blk", t.actions.blk},
            {"tov", t.actions.tov},
            {"system", t.actions.system}}},
          {"lists", lists},
          {"custom", custom},
          {"systems", t.systems},
          {"customSystems", t.customSystems}};
}

void appendUnique(std::vector<std::string>& out, const std::vector<std::string>& from,
                  bool dropEmpty) {
  for (const std::string& s : from) {
    // A blank entry is skipped when asked, but kept entries are not trimmed. Repeats are found by
    // exact comparison.
    if (dropEmpty && trim(s).empty()) continue;
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
}

}  // namespace

const LabelLists& typoDefaultLists() {
  static const LabelLists kLists = {
      {"shot2",
       {"Shoot", "Floater", "Fadeaway", "Turnaround", "Step back", "Pull up", "Catch & shoot",
        "Hook", "Alley-oop", "Tap-in", "Dunk", "Driving lay-up", "Lay-up", "Reverse lay-up",
        "Euro step", "Putback dunk"}},
      {"shot3",
       {"Shoot", "Floater", "Fadeaway", "Turnaround", "Step back", "Pull up", "Catch & shoot"}},
      {"reb", {"Contested", "Uncontested"}},
      {"tov",
       {"3 sec", "5 sec", "Traveling", "Double dribble", "Carrying", "Backcourt", "Bad pass",
        "Ball handling", "Steal", "Out of bounds", "Offensive goaltending"}},
  };
  return kLists;
}

MatchOpts defaultMatchOpts() {
  MatchOpts opts;
  opts.typology.lists = typoDefaultLists();
  // The four empty custom lists give the defaults the same shape typologyFrom produces, so
  // defaults written and read back compare equal.
  for (const char* key : kLabelKeys) opts.typology.custom[key] = {};
  return opts;
}

MatchOpts applyMatchOpts(const Json& stored) {
  MatchOpts opts = defaultMatchOpts();
  if (!stored.is_object()) return opts;
  // The fields rebuilt below; any other top-level field goes to `extra`.
  static const std::set<std::string> kKnown = {
      "quarters", "minutes",     "otMinutes", "foulLimit", "bonusReset",
      "defSystems", "chronoPause", "console",   "typology"};
  for (const auto& [key, value] : stored.items()) {
    if (!kKnown.count(key)) opts.extra[key] = value;
  }
  // A number of periods outside 1..6 and lengths that are not positive read as the standard
  // format, so that every derived duration stays meaningful.
  if (auto q = wholeNumber(stored.value("quarters", Json())); q && *q >= 1 && *q <= 6) {
    opts.quarters = *q;
  }
  // Minutes, overtime and foul limit accept only positive whole numbers, so "0" keeps the default.
  if (auto m = wholeNumber(stored.value("minutes", Json())); m && *m > 0) opts.minutes = *m;
  if (auto m = wholeNumber(stored.value("otMinutes", Json())); m && *m > 0) opts.otMinutes = *m;
  if (auto f = wholeNumber(stored.value("foulLimit", Json())); f && *f > 0) opts.foulLimit = *f;
  opts.bonusReset = oneOf(stored, "bonusReset", {"quarter", "half"}, opts.bonusReset);

  const Json def = stored.value("defSystems", Json::object());
  // textOr lets an empty name through; defenceLabel then shows the standard name.
  opts.defSystems.man = textOr(def, "man", opts.defSystems.man);
  opts.defSystems.zone = textOr(def, "zone", opts.defSystems.zone);
  opts.defSystems.press = textOr(def, "press", opts.defSystems.press);

  const Json pause = stored.value("chronoPause", Json::object());
  opts.chronoPause.action = flag(pause, "action", opts.chronoPause.action);
  opts.chronoPause.sub = flag(pause, "sub", opts.chronoPause.sub);
  opts.chronoPause.timeout = flag(pause, "timeout", opts.chronoPause.timeout);
  opts.chronoPause.foul = flag(pause, "foul", opts.chronoPause.foul);

  const Json console = stored.value("console", Json::object());
  ConsoleOpts& c = opts.console;
  c.usEntry = oneOf(console, "usEntry", {"individual", "team"}, c.usEntry);
  c.rightPanel = oneOf(console, "rightPanel", {"shotchart", "oppButtons"}, c.rightPanel);
  c.systems = oneOf(console, "systems", {"off", "on"}, c.systems);
  // Any non-empty profile is kept, even one profileLayout does not know.
  const std::string profile = textOr(console, "profile", "");
  if (!profile.empty()) c.profile = profile;
  c.oppEntry = oneOf(console, "oppEntry", {"individual", "team"}, c.oppEntry);

  // The typology is rebuilt from the stored record alone, using the same defaults as typologyFrom.
  opts.typology = typologyFrom(stored.value("typology", Json::object()));
  return opts;
}

MatchOpts loadMatchOpts(const std::optional<std::string>& teamText,
                        const std::optional<std::string>& deviceText) {
  // The team text wins whenever it exists. If it does not parse, the result is the defaults and
  // the device text is not tried.
  const std::optional<std::string>& text = teamText ? teamText : deviceText;
  if (!text) return defaultMatchOpts();
  // With exceptions off, bad text gives a discarded value instead of throwing.
  Json stored = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (stored.is_discarded()) return defaultMatchOpts();
  return applyMatchOpts(stored);
}

MatchOpts assignMatchOpts(const MatchOpts& opts, const Json& partial) {
  Json merged = matchOptsToJson(opts);
  if (partial.is_object()) {
    // Whole top-level fields are replaced. For example, {"console": {"profile": "scout"}} drops
    // the other console fields, which then read as their defaults.
    for (const auto& [key, value] : partial.items()) merged[key] = value;
  }
  return applyMatchOpts(merged);
}

Json matchOptsToJson(const MatchOpts& opts) {
  // Known fields are written over a copy of `extra`, so they always win.
  Json out = opts.extra.is_object() ? opts.extra : Json::object();
  out["quarters"] = opts.quarters;
  out["minutes"] = opts.minutes;
  out["otMinutes"] = opts.otMinutes;
  out["foulLimit"] = opts.foulLimit;
  out["bonusReset"] = opts.bonusReset;
  out["defSystems"] = {
      {"man", opts.defSystems.man}, {"zone", opts.defSystems.zone}, {"press", opts.defSystems.press}};
  out["chronoPause"] = {{"action", opts.chronoPause.action},
                        {"sub", opts.chronoPause.sub},
                        {"timeout", opts.chronoPause.timeout},
                        {"foul", opts.chronoPause.foul}};
  out["console"] = {{"usEntry", opts.console.usEntry},
                    {"rightPanel", opts.console.rightPanel},
                    {"systems", opts.console.systems},
                    {"profile", opts.console.profile},
                    {"oppEntry", opts.console.oppEntry}};
  out["typology"] = typologyToJson(opts.typology);
  return out;
}

std::optional<ProfileLayout> profileLayout(std::string_view profile) {
  if (profile == "individuel") return ProfileLayout{"individual", "shotchart", "off"};
  if (profile == "collectif") return ProfileLayout{"team", "oppButtons", "on"};
  if (profile == "scout") return ProfileLayout{"individual", "oppButtons", "on"};
  return std::nullopt;
}

int minutesFromField(std::string_view text) {
  const auto value = leadingInt(text);
  // " 25min" gives 25, clamped to 20; "-3" gives 1; "abc" gives 10.
  return value ? std::clamp(*value, 1, 20) : 10;
}

int otMinutesFromField(std::string_view text) {
  const auto value = leadingInt(text);
  return value ? std::clamp(*value, 1, 10) : 5;
}

std::string defSystemFromField(std::string_view key, std::string_view text) {
  // Whitespace-only text trims to empty and gives the key's default label.
  std::string value = firstChars(trim(text), 18);
  if (!value.empty()) return value;
  return defenceLabel(defaultMatchOpts(), key);
}

int periodSeconds(const MatchOpts& opts) { return opts.minutes > 0 ? 60 * opts.minutes : 600; }

int overtimeSeconds(const MatchOpts& opts) {
  return opts.otMinutes > 0 ? 60 * opts.otMinutes : 300;
}

int numberOfPeriods(const MatchOpts& opts) {
  return opts.quarters >= 1 && opts.quarters <= 6 ? opts.quarters : 4;
}

// Four periods give 3 and five give 3, since the division rounds down.
int firstPeriodOfSecondHalf(const MatchOpts& opts) { return numberOfPeriods(opts) / 2 + 1; }

int gameMinutes(const MatchOpts& opts, bool inOvertime, int otCount) {
  // Example: four 10-minute quarters plus 5-minute overtimes, during the second overtime, give
  // 2400 + 600 seconds = 50 minutes. In overtime with otCount 0, one overtime is still counted,
  // giving 45.
  const int quarters = opts.quarters > 0 ? opts.quarters : 4;
  double seconds = quarters * periodSeconds(opts);
  if (inOvertime) seconds += std::max(otCount, 1) * overtimeSeconds(opts);
  return static_cast<int>(std::lround(seconds / 60));
}

std::string defenceLabel(const MatchOpts& opts, std::string_view key) {
  const DefSystems standard;
  const std::string* chosen = nullptr;
  const std::string* fallback = nullptr;
  // Each key sets both pointers at once with the comma operator.
  if (key == "man") chosen = &opts.defSystems.man, fallback = &standard.man;
  if (key == "zone") chosen = &opts.defSystems.zone, fallback = &standard.zone;
  if (key == "press") chosen = &opts.defSystems.press, fallback = &standard.press;
  // An emptied option falls back to the standard name; an unknown key is returned as it is.
  if (chosen && !chosen->empty()) return *chosen;
  if (fallback) return *fallback;
  return std::string(key);
}

bool typologyAsks(const MatchOpts& opts, std::string_view family, bool opponent) {
  const Typology& t = opts.typology;
  // A disabled typology asks nothing. The opponent switch gates only the opponent's side, and an
  // unknown family asks nothing.
  if (!t.enabled) return false;
  if (opponent && !t.opponent) return false;
  if (family == "shot") return t.actions.shot;
  if (family == "reb") return t.actions.reb;
  if (family == "stl") return t.actions.stl;
  if (family == "blk") return t.actions.blk;
  if (family == "tov") return t.actions.tov;
  if (family == "system") return t.actions.system;
  return false;
}

bool freeThrowContextAsked(const MatchOpts& opts, bool opponent) {
  // Free throws ignore the action switches: only the two main switches decide.
  return opts.typology.enabled && (!opponent || opts.typology.opponent);
}

std::vector<std::string> labelList(const MatchOpts& opts, std::string_view key) {
  const auto stored = opts.typology.lists.find(std::string(key));
  // An empty stored list falls back to the standard one; an unknown key with neither gives an
  // empty list.
  if (stored != opts.typology.lists.end() && !stored->second.empty()) return stored->second;
  const auto standard = typoDefaultLists().find(std::string(key));
  return standard != typoDefaultLists().end() ? standard->second : std::vector<std::string>{};
}

std::vector<std::string> allLabels(const MatchOpts& opts, std::string_view key) {
  std::vector<std::string> out;
  const auto standard = typoDefaultLists().find(std::string(key));
  // The order is standard, then custom, then active labels, each added only if not already
  // present.
  if (standard != typoDefaultLists().end()) appendUnique(out, standard->second, false);
  const auto custom = opts.typology.custom.find(std::string(key));
  if (custom != opts.typology.custom.end()) appendUnique(out, custom->second, false);
  appendUnique(out, labelList(opts, key), false);
  return out;
}

std::vector<std::string> proposedSystems(const MatchOpts& opts,
                                         const std::vector<std::string>& offensivePlays) {
  std::vector<std::string> out;
  // Non-blank typology systems, when any remain, are offered alone, and the playbook is then
  // ignored.
  appendUnique(out, opts.typology.systems, true);
  if (!out.empty()) return out;
  appendUnique(out, offensivePlays, true);
  appendUnique(out, opts.typology.customSystems, true);
  return out;
}

bool isDefensiveCategory(std::string_view category) {
  std::string lower;
  for (size_t i = 0; i < category.size(); ++i) {
    const unsigned char c = category[i];
    // "É" is the only capital outside ASCII these four words can contain.
    if (c == 0xC3 && i + 1 < category.size() && static_cast<unsigned char>(category[i + 1]) == 0x89) {
      lower += "\xC3\xA9";
      ++i;
    } else {
      lower += static_cast<char>(std::tolower(c));
    }
  }
  // "defensif" and "défensif" contain no "defense", so all four words are looked for.
  for (const char* word : {"defense", "d\xC3\xA9" "fense", "defensif", "d\xC3\xA9" "fensif"}) {
    // A substring match: "Défense de zone" lowers to "défense de zone", which contains "défense".
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace troka::match
