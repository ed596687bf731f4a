/*
 * Converts the match records (players, opponents, actions, lineup stints, defence segments and the
 * whole ongoing match) to and from JSON. Each reader accepts missing or wrongly typed fields and
 * falls back to a default instead of failing, and it gathers every field it does not read into an
 * `extra` object. The matching writer starts from that object, so unknown fields survive a read
 * and write round trip. Integers are read through storedInt, which also accepts floats, booleans
 * and digit strings. Structs made only of ints are handled by name-to-member tables, and
 * matchStateText builds the match text while reusing cached text for unchanged play-by-play
 * records.
 */
#include "match/match_json.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

namespace troka::match {
namespace {

// Pairs a JSON field name with a pointer to an int member of T, so one table drives both the
// writer and the reader of that struct.
template <typename T>
using IntField = std::pair<const char*, int T::*>;

// Stat-line fields of one of our players; the same table also supplies the known names that
// matchPlayerFromJson leaves out of statsExtra.
const std::initializer_list<IntField<StatLine>> kStatFields = {
    {"pts", &StatLine::pts},   {"pm2", &StatLine::pm2},   {"pa2", &StatLine::pa2},
    {"pm3", &StatLine::pm3},   {"pa3", &StatLine::pa3},   {"ftm", &StatLine::ftm},
    {"fta", &StatLine::fta},   {"ast", &StatLine::ast},   {"oreb", &StatLine::oreb},
    {"dreb", &StatLine::dreb}, {"tov", &StatLine::tov},   {"stl", &StatLine::stl},
    {"blk", &StatLine::blk},   {"pf", &StatLine::pf},     {"fd", &StatLine::fd},
    {"pm", &StatLine::pm},     {"timePlayed", &StatLine::timePlayed}, {"min", &StatLine::min}};

// Team-total fields, used for the film totals and for each opponent player's stats.
const std::initializer_list<IntField<TeamTotals>> kTotalsFields = {
    {"pts", &TeamTotals::pts},   {"pm2", &TeamTotals::pm2}, {"pa2", &TeamTotals::pa2},
    {"pm3", &TeamTotals::pm3},   {"pa3", &TeamTotals::pa3}, {"ftm", &TeamTotals::ftm},
    {"fta", &TeamTotals::fta},   {"oreb", &TeamTotals::oreb}, {"dreb", &TeamTotals::dreb},
    {"ast", &TeamTotals::ast},   {"stl", &TeamTotals::stl}, {"blk", &TeamTotals::blk},
    {"tov", &TeamTotals::tov},   {"pf", &TeamTotals::pf},   {"fd", &TeamTotals::fd}};

const std::initializer_list<IntField<TeamCounters>> kCounterFields = {
    {"oreb", &TeamCounters::oreb}, {"dreb", &TeamCounters::dreb},
    {"tov", &TeamCounters::tov}, {"techCoach", &TeamCounters::techCoach}};

// Writes every listed member, zeros included, so the output always carries every name in the
// table.
template <typename T>
Json intsToJson(const T& value, std::initializer_list<IntField<T>> fields) {
  Json out = Json::object();
  for (const auto& [name, member] : fields) out[name] = value.*member;
  return out;
}

// Starts from a value-initialised T: an absent field keeps that value, and a present field that
// storedInt cannot read becomes 0. Example: {"pts":"7","ast":true,"tov":"x"} gives pts 7, ast 1,
// tov 0.
template <typename T>
T intsFromJson(const Json& value, std::initializer_list<IntField<T>> fields) {
  T out{};
  // A non-object (null, array, number) yields the default struct rather than an error.
  if (!value.is_object()) return out;
  for (const auto& [name, member] : fields) {
    if (auto v = value.find(name); v != value.end()) out.*member = storedInt(*v).value_or(0);
  }
  return out;
}

// The fields of `value` whose names are not in `known`.
Json unknownFields(const Json& value, const std::set<std::string_view>& known) {
  // Values are copied unchanged; a non-object input has no fields, so the result is an empty
  // object.
  Json out = Json::object();
  if (!value.is_object()) return out;
  for (const auto& [key, field] : value.items()) {
    if (!known.count(key)) out[key] = field;
  }
  return out;
}

// Built anew on each call; readers pass the result to unknownFields so that table names are not
// kept in the extras.
template <typename T>
std::set<std::string_view> namesOf(std::initializer_list<IntField<T>> fields) {
  std::set<std::string_view> names;
  for (const auto& field : fields) names.insert(field.first);
  return names;
}

// Writers begin from the stored extras so unknown fields are written back; named fields set
// afterwards replace any same-named key. A null or non-object extra gives an empty object.
Json startFrom(const Json& extra) { return extra.is_object() ? extra : Json::object(); }

// Strings come back as they are and numbers as their JSON text (12 gives "12", 1.5 gives "1.5");
// absent, null, boolean, array or object gives an empty string.
std::string text(const Json& value, const char* field) {
  auto v = value.find(field);
  if (v == value.end()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return "";
}

// Like text, except absent, null or other types give nullopt, so a writer using putOpt can leave
// the field out again.
std::optional<std::string> optText(const Json& value, const char* field) {
  auto v = value.find(field);
  if (v == value.end() || v->is_null()) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return std::nullopt;
}

// Absent gives nullopt; a present value goes through storedInt, which also returns nullopt for
// null or unreadable values.
std::optional<int> optInt(const Json& value, const char* field) {
  auto v = value.find(field);
  return v == value.end() ? std::nullopt : storedInt(*v);
}

// Truthiness rules: a number is true when non-zero and a string when non-empty, so 0 reads false
// but "0" and "false" read true.
std::optional<bool> optBool(const Json& value, const char* field) {
  auto v = value.find(field);
  if (v == value.end() || v->is_null()) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) return !v->get<std::string>().empty();
  return std::nullopt;
}

// Items storedInt cannot read are dropped rather than zeroed: [4,"7","x",2.6] gives [4,7,3]. A
// non-array gives an empty list.
std::vector<int> intList(const Json& value) {
  std::vector<int> out;
  if (!value.is_array()) return out;
  for (const Json& item : value) {
    if (auto id = storedInt(item)) out.push_back(*id);
  }
  return out;
}

// An unset optional writes nothing, so readers see the field as absent.
template <typename T>
void putOpt(Json& out, const char* field, const std::optional<T>& value) {
  if (value) out[field] = *value;
}

// Stats are split into the known team totals and statsExtra, which keeps any other stat names.
OppPlayer oppPlayerFromJson(const Json& value) {
  OppPlayer p;
  p.id = optInt(value, "id").value_or(0);
  p.status = text(value, "status");
  const Json stats = value.value("stats", Json::object());
  p.stats = teamTotalsFromJson(stats);
  p.statsExtra = unknownFields(stats, namesOf(kTotalsFields));
  p.extra = unknownFields(value, {"id", "status", "stats"});
  return p;
}

Json oppPlayerToJson(const OppPlayer& p) {
  Json out = startFrom(p.extra);
  out["id"] = p.id;
  out["status"] = p.status;
  // Extras go in first and update() then writes the known totals over them, so a known name always
  // carries the struct's value.
  Json stats = startFrom(p.statsExtra);
  stats.update(teamTotalsToJson(p.stats));
  out["stats"] = stats;
  return out;
}

}  // namespace

// Accepted forms: integers, finite floats rounded half away from zero (2.5 gives 3, -2.5 gives
// -3), booleans as 1 or 0, and strings of an optional leading minus followed by digits only, at
// most 10 characters in all. Anything else, including "", "-", "+5", " 5" and "5.0", gives
// nullopt.
std::optional<int> storedInt(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    return std::isfinite(d) ? std::optional<int>(static_cast<int>(std::lround(d))) : std::nullopt;
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    // A lone "-" fails here; the length limit keeps the string to at most ten characters, so
    // "-123456789" still passes.
    if (i == s.size() || s.size() > 10) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
    }
    return std::stoi(s);
  }
  return std::nullopt;
}

Json statLineToJson(const StatLine& line) { return intsToJson(line, kStatFields); }
StatLine statLineFromJson(const Json& value) { return intsFromJson<StatLine>(value, kStatFields); }

Json teamTotalsToJson(const TeamTotals& totals) { return intsToJson(totals, kTotalsFields); }
TeamTotals teamTotalsFromJson(const Json& value) {
  return intsFromJson<TeamTotals>(value, kTotalsFields);
}

Json teamCountersToJson(const TeamCounters& counters) {
  return intsToJson(counters, kCounterFields);
}
TeamCounters teamCountersFromJson(const Json& value) {
  return intsFromJson<TeamCounters>(value, kCounterFields);
}

Json oppCoverageToJson(const OppCoverage& c) {
  return {{"shots", c.shots}, {"ft", c.ft}, {"reb", c.reb}, {"tov", c.tov}};
}

// Each flag is false unless optBool reads it as true; a non-object leaves all four false.
OppCoverage oppCoverageFromJson(const Json& value) {
  OppCoverage c;
  if (!value.is_object()) return c;
  c.shots = optBool(value, "shots").value_or(false);
  c.ft = optBool(value, "ft").value_or(false);
  c.reb = optBool(value, "reb").value_or(false);
  c.tov = optBool(value, "tov").value_or(false);
  return c;
}

// id, name and status are always written; firstName, lastName and uid only when non-empty, which
// reads back as the same empty string.
Json matchPlayerToJson(const MatchPlayer& p) {
  Json out = startFrom(p.extra);
  out["id"] = p.id;
  out["name"] = p.name;
  if (!p.firstName.empty()) out["firstName"] = p.firstName;
  if (!p.lastName.empty()) out["lastName"] = p.lastName;
  if (!p.uid.empty()) out["uid"] = p.uid;
  out["status"] = p.status;
  Json stats = startFrom(p.statsExtra);
  stats.update(statLineToJson(p.stats));
  out["stats"] = stats;
  return out;
}

// Absent name parts read as empty strings. Stats are split like an opponent player's: the known
// stat-line names go into stats and the rest into statsExtra.
MatchPlayer matchPlayerFromJson(const Json& value) {
  MatchPlayer p;
  if (!value.is_object()) return p;
  p.id = optInt(value, "id").value_or(0);
  p.name = text(value, "name");
  p.firstName = text(value, "firstName");
  p.lastName = text(value, "lastName");
  p.uid = text(value, "uid");
  p.status = text(value, "status");
  const Json stats = value.value("stats", Json::object());
  p.stats = statLineFromJson(stats);
  p.statsExtra = unknownFields(stats, namesOf(kStatFields));
  p.extra = unknownFields(value, {"id", "name", "firstName", "lastName", "uid", "status", "stats"});
  return p;
}

// "_starter" is always written, even when false; the name is written only when non-empty.
Json oppRosterEntryToJson(const OppRosterEntry& e) {
  Json out = startFrom(e.extra);
  out["id"] = e.id;
  out["_starter"] = e.starter;
  if (!e.name.empty()) out["name"] = e.name;
  return out;
}

OppRosterEntry oppRosterEntryFromJson(const Json& value) {
  OppRosterEntry e;
  if (!value.is_object()) return e;
  e.id = optInt(value, "id").value_or(0);
  e.starter = optBool(value, "_starter").value_or(false);
  e.name = text(value, "name");
  e.extra = unknownFields(value, {"id", "_starter", "name"});
  return e;
}

// x and y are always written; dotId only when non-empty and playerId only when set.
Json shotPositionToJson(const ShotPosition& position) {
  Json out = startFrom(position.extra);
  out["x"] = position.x;
  out["y"] = position.y;
  if (!position.dotId.empty()) out["dotId"] = position.dotId;
  putOpt(out, "playerId", position.playerId);
  return out;
}

// x and y are taken only when numeric; otherwise they keep ShotPosition's defaults.
ShotPosition shotPositionFromJson(const Json& value) {
  ShotPosition p;
  if (!value.is_object()) return p;
  if (auto x = value.find("x"); x != value.end() && x->is_number()) p.x = x->get<double>();
  if (auto y = value.find("y"); y != value.end() && y->is_number()) p.y = y->get<double>();
  p.dotId = text(value, "dotId");
  p.playerId = optInt(value, "playerId");
  p.extra = unknownFields(value, {"x", "y", "dotId", "playerId"});
  return p;
}

// type is always written; every other field appears only when set. coords nests a shot position
// and ftSeq becomes {"n","total"}.
Json actionDataToJson(const ActionData& d) {
  Json out = startFrom(d.extra);
  out["type"] = d.type;
  putOpt(out, "playerId", d.playerId);
  putOpt(out, "oppPlayerId", d.oppPlayerId);
  putOpt(out, "team", d.team);
  putOpt(out, "side", d.side);
  putOpt(out, "val", d.val);
  putOpt(out, "courtIds", d.courtIds);
  if (d.coords) out["coords"] = shotPositionToJson(*d.coords);
  putOpt(out, "andOne", d.andOne);
  putOpt(out, "assistId", d.assistId);
  putOpt(out, "assistName", d.assistName);
  putOpt(out, "oppAssist", d.oppAssist);
  putOpt(out, "ft", d.ft);
  putOpt(out, "is3", d.is3);
  if (d.ftSeq) out["ftSeq"] = {{"n", d.ftSeq->n}, {"total", d.ftSeq->total}};
  putOpt(out, "ownBasket", d.ownBasket);
  putOpt(out, "foulType", d.foulType);
  putOpt(out, "foulContext", d.foulContext);
  putOpt(out, "quarterFoul", d.quarterFoul);
  putOpt(out, "noVictim", d.noVictim);
  putOpt(out, "tovType", d.tovType);
  putOpt(out, "tovKind", d.tovKind);
  putOpt(out, "drawnById", d.drawnById);
  putOpt(out, "oppDrawnById", d.oppDrawnById);
  putOpt(out, "ftCount", d.ftCount);
  putOpt(out, "arrow", d.arrow);
  putOpt(out, "ourDef", d.ourDef);
  putOpt(out, "oppDef", d.oppDef);
  putOpt(out, "system", d.system);
  putOpt(out, "oppSystem", d.oppSystem);
  putOpt(out, "phase", d.phase);
  return out;
}

// courtIds is set only from an array, coords only from an object and ftSeq only from an object,
// where a missing n or total becomes 0. A wrongly typed value leaves the member unset rather than
// empty.
ActionData actionDataFromJson(const Json& v) {
  ActionData d;
  if (!v.is_object()) return d;
  d.type = text(v, "type");
  d.playerId = optInt(v, "playerId");
  d.oppPlayerId = optInt(v, "oppPlayerId");
  d.team = optBool(v, "team");
  d.side = optText(v, "side");
  d.val = optInt(v, "val");
  if (auto ids = v.find("courtIds"); ids != v.end() && ids->is_array()) d.courtIds = intList(*ids);
  if (auto c = v.find("coords"); c != v.end() && c->is_object()) d.coords = shotPositionFromJson(*c);
  d.andOne = optBool(v, "andOne");
  d.assistId = optInt(v, "assistId");
  d.assistName = optText(v, "assistName");
  d.oppAssist = optInt(v, "oppAssist");
  d.ft = optBool(v, "ft");
  d.is3 = optBool(v, "is3");
  if (auto s = v.find("ftSeq"); s != v.end() && s->is_object()) {
    d.ftSeq = FtSeq{optInt(*s, "n").value_or(0), optInt(*s, "total").value_or(0)};
  }
  d.ownBasket = optBool(v, "ownBasket");
  d.foulType = optText(v, "foulType");
  d.foulContext = optText(v, "foulContext");
  d.quarterFoul = optInt(v, "quarterFoul");
  d.noVictim = optBool(v, "noVictim");
  d.tovType = optText(v, "tovType");
  d.tovKind = optText(v, "tovKind");
  d.drawnById = optInt(v, "drawnById");
  d.oppDrawnById = optInt(v, "oppDrawnById");
  d.ftCount = optInt(v, "ftCount");
  d.arrow = optText(v, "arrow");
  d.ourDef = optText(v, "ourDef");
  d.oppDef = optText(v, "oppDef");
  d.system = optText(v, "system");
  d.oppSystem = optText(v, "oppSystem");
  d.phase = optText(v, "phase");
  // This list must name every key read above: a key read but left off would also stay in extra,
  // and the writer would put that stale value back whenever the member is unset.
  d.extra = unknownFields(
      v, {"type",       "playerId",   "oppPlayerId", "team",      "side",        "val",
          "courtIds",   "coords",     "andOne",      "assistId",  "assistName",  "oppAssist",
          "ft",         "is3",        "ftSeq",       "ownBasket", "foulType",    "foulContext",
          "quarterFoul", "noVictim",  "tovType",     "tovKind",   "drawnById",   "oppDrawnById",
          "ftCount",    "arrow",      "ourDef",      "oppDef",    "system",      "oppSystem",
          "phase"});
  return d;
}

// Every field is always written, with actionData as null when the record has none.
Json actionRecordToJson(const ActionRecord& r) {
  Json out = startFrom(r.extra);
  out["id"] = r.id;
  out["player"] = r.player;
  out["action"] = r.action;
  out["time"] = r.time;
  out["actionData"] = r.actionData ? actionDataToJson(*r.actionData) : Json();
  out["scoreUs"] = r.scoreUs;
  out["scoreOpp"] = r.scoreOpp;
  return out;
}

ActionRecord actionRecordFromJson(const Json& v) {
  ActionRecord r;
  if (!v.is_object()) return r;
  r.id = text(v, "id");
  r.player = text(v, "player");
  r.action = text(v, "action");
  r.time = text(v, "time");
  if (auto d = v.find("actionData"); d != v.end() && d->is_object()) {
    r.actionData = actionDataFromJson(*d);
  }
  // scoreUs falls back to the older "scoreZOLT" key when "scoreUs" is absent or unreadable.
  // Example: {"scoreZOLT":10} reads as 10 and is written back only as "scoreUs":10, since both
  // keys are listed as known below.
  r.scoreUs = optInt(v, "scoreUs").value_or(optInt(v, "scoreZOLT").value_or(0));
  r.scoreOpp = optInt(v, "scoreOpp").value_or(0);
  r.extra = unknownFields(v, {"id", "player", "action", "time", "actionData", "scoreUs",
                              "scoreZOLT", "scoreOpp"});
  return r;
}

// Overtime is stored as the string "OT" without its number, so any overtime reads back as
// Period{1, true}.
Json periodToJson(const Period& period) {
  return period.overtime ? Json("OT") : Json(period.quarter);
}

// Numbers below 1 and unreadable values give nullopt.
std::optional<Period> periodFromJson(const Json& value) {
  if (value.is_string() && value.get<std::string>() == "OT") return Period{1, true};
  if (auto n = storedInt(value); n && *n >= 1) return Period{*n, false};
  return std::nullopt;
}

// Optional bounds are written only when set, so an open stint lacks its end fields.
Json stintToJson(const Stint& stint) {
  Json out = startFrom(stint.extra);
  out["players"] = stint.players;
  out["duration"] = stint.duration;
  out["pm"] = stint.pm;
  if (stint.startQ) out["startQ"] = periodToJson(*stint.startQ);
  if (stint.startTime) out["startTime"] = *stint.startTime;
  if (stint.endQ) out["endQ"] = periodToJson(*stint.endQ);
  if (stint.endTime) out["endTime"] = *stint.endTime;
  if (stint.startOt) out["startOt"] = *stint.startOt;
  if (stint.endOt) out["endOt"] = *stint.endOt;
  return out;
}

Stint stintFromJson(const Json& value) {
  Stint stint;
  if (!value.is_object()) return stint;
  stint.players = intList(value.value("players", Json()));
  // A negative or unreadable duration becomes 0.
  stint.duration = std::max(0, optInt(value, "duration").value_or(0));
  stint.pm = optInt(value, "pm").value_or(0);
  // startQ and endQ stay unset when the key is absent and also when periodFromJson rejects the
  // value.
  if (auto q = value.find("startQ"); q != value.end()) stint.startQ = periodFromJson(*q);
  if (auto q = value.find("endQ"); q != value.end()) stint.endQ = periodFromJson(*q);
  stint.startTime = optInt(value, "startTime");
  stint.endTime = optInt(value, "endTime");
  stint.startOt = optInt(value, "startOt");
  stint.endOt = optInt(value, "endOt");
  stint.extra = unknownFields(value, {"players", "duration", "pm", "startQ", "startTime", "endQ",
                                      "endTime", "startOt", "endOt"});
  return stint;
}

namespace {

// A stored scheme other than the three known ones reads as man-to-man.
std::string defenceScheme(const Json& value, const char* field) {
  // An absent or non-string field reads as an empty text and so also falls back to "man".
  const std::string scheme = text(value, field);
  return scheme == "zone" || scheme == "press" ? scheme : "man";
}

}  // namespace

// q and the start values are always written; the end values only when set.
Json defSegmentToJson(const DefSegment& segment) {
  Json out = startFrom(segment.extra);
  out["ourDef"] = segment.ourDef;
  out["oppDef"] = segment.oppDef;
  out["q"] = periodToJson(segment.q);
  out["usStart"] = segment.usStart;
  out["oppStart"] = segment.oppStart;
  out["clockStart"] = segment.clockStart;
  if (segment.usEnd) out["usEnd"] = *segment.usEnd;
  if (segment.oppEnd) out["oppEnd"] = *segment.oppEnd;
  if (segment.clockEnd) out["clockEnd"] = *segment.clockEnd;
  return out;
}

DefSegment defSegmentFromJson(const Json& value) {
  DefSegment segment;
  if (!value.is_object()) return segment;
  segment.ourDef = defenceScheme(value, "ourDef");
  segment.oppDef = defenceScheme(value, "oppDef");
  // A missing or invalid q leaves the segment at DefSegment's default period.
  if (auto q = value.find("q"); q != value.end())
    if (auto period = periodFromJson(*q)) segment.q = *period;
  segment.usStart = optInt(value, "usStart").value_or(0);
  segment.oppStart = optInt(value, "oppStart").value_or(0);
  segment.clockStart = optInt(value, "clockStart").value_or(0);
  segment.usEnd = optInt(value, "usEnd");
  segment.oppEnd = optInt(value, "oppEnd");
  segment.clockEnd = optInt(value, "clockEnd");
  segment.extra = unknownFields(value, {"ourDef", "oppDef", "q", "usStart", "oppStart", "clockStart",
                                        "usEnd", "oppEnd", "clockEnd"});
  return segment;
}

// Every field of the ongoing record but the play-by-play.
Json matchStateHead(const MatchState& s) {
  Json out = startFrom(s.extra);
  // Removing the key keeps any play-by-play copy carried in extra out of the head; matchStateText
  // appends the play-by-play itself and would otherwise emit the key twice.
  out.erase("currentMatchPbP");
  Json roster = Json::array();
  for (const MatchPlayer& p : s.roster) roster.push_back(matchPlayerToJson(p));
  out["roster"] = roster;
  out["selectedStarters"] = s.selectedStarters;
  out["matchSquad"] = s.matchSquad;
  out["opponentName"] = s.opponentName;
  out["matchType"] = s.matchType;
  out["matchLocation"] = s.matchLocation;
  Json oppRoster = Json::array();
  for (const OppRosterEntry& e : s.oppRoster) oppRoster.push_back(oppRosterEntryToJson(e));
  out["oppRoster"] = oppRoster;

  out["scoreUs"] = s.scoreUs;
  out["scoreOpp"] = s.scoreOpp;
  out["foulsZOLT"] = s.foulsZOLT;
  out["foulsOpp"] = s.foulsOpp;
  out["quarterFoulsZOLT"] = s.quarterFoulsZOLT;
  out["quarterFoulsOpp"] = s.quarterFoulsOpp;
  out["timeoutsZOLT"] = s.timeoutsZOLT;
  out["timeoutsOpp"] = s.timeoutsOpp;

  // Same encoding as periodToJson: "OT" or the quarter number.
  out["currentQuarter"] =
      s.currentQuarter.overtime ? Json("OT") : Json(s.currentQuarter.quarter);
  out["otCount"] = s.otCount;
  out["timeInSeconds"] = s.timeInSeconds;
  out["courtOrder"] = s.courtOrder;

  Json duos = Json::object();
  // The duo keys are written as they are, each mapping to its count.
  for (const auto& [pair, count] : s.matchDuos) duos[pair] = count;
  out["matchDuos"] = duos;
  out["currentLineupStint"] = s.currentLineupStint ? stintToJson(*s.currentLineupStint) : Json();
  Json lineups = Json::array();
  for (const Stint& stint : s.matchLineups) lineups.push_back(stintToJson(stint));
  out["matchLineups"] = std::move(lineups);
  // Absent optionals here are written as null rather than left out, unlike the player and action
  // fields.
  out["_possArrow"] = s.possArrow ? Json(*s.possArrow) : Json();
  out["ourDefense"] = s.ourDefense;
  out["oppDefense"] = s.oppDefense;
  Json segments = Json::array();
  for (const DefSegment& segment : s.defSegments) segments.push_back(defSegmentToJson(segment));
  out["defSegments"] = std::move(segments);
  out["defSegOpen"] = s.defSegOpen ? defSegmentToJson(*s.defSegOpen) : Json();
  out["ourSystem"] = s.ourSystem ? Json(*s.ourSystem) : Json();
  out["oppSystem"] = s.oppSystem ? Json(*s.oppSystem) : Json();

  out["_matchOpts"] = matchOptsToJson(s.opts);
  if (!s.mode.empty()) out["mode"] = s.mode;
  if (!s.draftKey.empty()) out["_draftKey"] = s.draftKey;

  // Opponent players live on the match state itself, yet they are written under the film key
  // "_filmOppPlayers".
  const FilmState& f = s.filmState;
  out["_filmOpp"] = f.opp ? teamTotalsToJson(*f.opp) : Json();
  out["_usTeam"] = f.usTeam ? teamTotalsToJson(*f.usTeam) : Json();
  out["_teamUs"] = teamCountersToJson(f.teamUs);
  out["_teamOpp"] = teamCountersToJson(f.teamOpp);
  out["_oppCoverage"] = oppCoverageToJson(f.oppCoverage);
  out["_filmPossessions"] = f.possessions;
  out["_oppStarters"] = f.oppStarters;
  Json oppPlayers = Json::array();
  for (const OppPlayer& p : s.oppPlayers) oppPlayers.push_back(oppPlayerToJson(p));
  out["_filmOppPlayers"] = oppPlayers;
  // The source id is written only when it is not null, so matchStateFromJson reads it back as
  // null.
  if (!f.sourceMatchId.is_null()) out["_filmSourceId"] = f.sourceMatchId;
  return out;
}

// The play-by-play goes in as a normal key, so its position follows the JSON object's own key
// order.
Json matchStateToJson(const MatchState& s) {
  Json out = matchStateHead(s);
  Json pbp = Json::array();
  for (const ActionRecord& r : s.currentMatchPbP) pbp.push_back(actionRecordToJson(r));
  out["currentMatchPbP"] = std::move(pbp);
  return out;
}

// Entries are keyed by record id; a record is serialised again only when it differs from the
// stored copy, so repeated calls for an unchanged record reuse its text. The returned reference
// points into the cache and must be used before that entry changes or is pruned.
const std::string& RecordTextCache::text(const ActionRecord& record) {
  auto [it, added] = entries_.try_emplace(record.id);
  Entry& entry = it->second;
  if (added || !(entry.record == record)) {
    entry.record = record;
    entry.text = actionRecordToJson(record).dump();
  }
  entry.seen = true;
  return entry.text;
}

// Drops every entry not requested since the previous prune and clears the flags of the rest. After
// each matchStateText, only the records of the current play-by-play remain cached.
void RecordTextCache::prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.seen) {
      it = entries_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

// Joins the head's text with the cached record texts instead of building one JSON tree. The head's
// dump loses its closing brace, gets a comma unless it was "{}", and then the play-by-play array
// is appended as the last key. Example: {"a":1} becomes {"a":1,"currentMatchPbP":[...]}.
std::string matchStateText(const MatchState& s, RecordTextCache& cache) {
  std::string out = matchStateHead(s).dump();
  out.pop_back();  // the head's closing brace
  if (out.size() > 1) out += ',';
  out += "\"currentMatchPbP\":[";
  bool first = true;
  for (const ActionRecord& r : s.currentMatchPbP) {
    if (!first) out += ',';
    first = false;
    out += cache.text(r);
  }
  out += "]}";
  // Pruning after the loop keeps exactly the records just written, so records removed from the
  // play-by-play leave the cache.
  cache.prune();
  return out;
}

MatchState matchStateFromJson(const Json& v) {
  MatchState s;
  if (!v.is_object()) return s;
  if (auto roster = v.find("roster"); roster != v.end() && roster->is_array()) {
    for (const Json& p : *roster) s.roster.push_back(matchPlayerFromJson(p));
  }
  s.selectedStarters = intList(v.value("selectedStarters", Json()));
  s.matchSquad = intList(v.value("matchSquad", Json()));
  if (auto name = optText(v, "opponentName")) s.opponentName = *name;
  s.matchType = text(v, "matchType");
  s.matchLocation = text(v, "matchLocation");
  if (auto opp = v.find("oppRoster"); opp != v.end() && opp->is_array()) {
    for (const Json& e : *opp) s.oppRoster.push_back(oppRosterEntryFromJson(e));
  }

  // The same "scoreZOLT" fallback as in actionRecordFromJson.
  s.scoreUs = optInt(v, "scoreUs").value_or(optInt(v, "scoreZOLT").value_or(0));
  s.scoreOpp = optInt(v, "scoreOpp").value_or(0);
  s.foulsZOLT = optInt(v, "foulsZOLT").value_or(0);
  s.foulsOpp = optInt(v, "foulsOpp").value_or(0);
  s.quarterFoulsZOLT = optInt(v, "quarterFoulsZOLT").value_or(0);
  s.quarterFoulsOpp = optInt(v, "quarterFoulsOpp").value_or(0);
  s.timeoutsZOLT = optInt(v, "timeoutsZOLT").value_or(0);
  s.timeoutsOpp = optInt(v, "timeoutsOpp").value_or(0);

  // An absent, invalid or below-1 quarter leaves the default currentQuarter in place.
  if (auto q = v.find("currentQuarter"); q != v.end()) {
    if (q->is_string() && q->get<std::string>() == "OT") {
      s.currentQuarter = Period{1, true};
    } else if (auto n = storedInt(*q); n && *n >= 1) {
      s.currentQuarter = Period{*n, false};
    }
  }
  // Defaults to 1 and never goes below 1; for example 0 or -3 read as 1.
  s.otCount = std::max(optInt(v, "otCount").value_or(1), 1);
  if (auto open = v.find("currentLineupStint"); open != v.end() && open->is_object())
    s.currentLineupStint = stintFromJson(*open);
  if (auto closed = v.find("matchLineups"); closed != v.end() && closed->is_array())
    for (const Json& stint : *closed) s.matchLineups.push_back(stintFromJson(stint));
  // Only a readable value replaces the default, and a negative one becomes 0.
  if (auto t = optInt(v, "timeInSeconds")) s.timeInSeconds = std::max(*t, 0);
  // Only "us" or "opp" are taken; any other value leaves the arrow unset, which the writer stores
  // as null.
  if (auto arrow = optText(v, "_possArrow"); arrow && (*arrow == "us" || *arrow == "opp"))
    s.possArrow = *arrow;
  s.ourDefense = defenceScheme(v, "ourDefense");
  s.oppDefense = defenceScheme(v, "oppDefense");
  if (auto closed = v.find("defSegments"); closed != v.end() && closed->is_array())
    for (const Json& segment : *closed) s.defSegments.push_back(defSegmentFromJson(segment));
  if (auto open = v.find("defSegOpen"); open != v.end() && open->is_object())
    s.defSegOpen = defSegmentFromJson(*open);
  // Empty system names are treated as unset.
  if (auto name = optText(v, "ourSystem"); name && !name->empty()) s.ourSystem = *name;
  if (auto name = optText(v, "oppSystem"); name && !name->empty()) s.oppSystem = *name;
  s.courtOrder = intList(v.value("courtOrder", Json()));

  if (auto pbp = v.find("currentMatchPbP"); pbp != v.end() && pbp->is_array()) {
    for (const Json& r : *pbp) s.currentMatchPbP.push_back(actionRecordFromJson(r));
  }
  if (auto duos = v.find("matchDuos"); duos != v.end() && duos->is_object()) {
    for (const auto& [pair, count] : duos->items()) s.matchDuos[pair] = storedInt(count).value_or(0);
  }

  // Whenever the key is present, even as null, its value goes through applyMatchOpts; only a
  // missing key uses defaultMatchOpts.
  s.opts = v.contains("_matchOpts") ? applyMatchOpts(v["_matchOpts"]) : defaultMatchOpts();
  s.mode = text(v, "mode");
  s.draftKey = text(v, "_draftKey");

  FilmState& f = s.filmState;
  if (auto o = v.find("_filmOpp"); o != v.end() && o->is_object()) f.opp = teamTotalsFromJson(*o);
  if (auto u = v.find("_usTeam"); u != v.end() && u->is_object()) {
    f.usTeam = teamTotalsFromJson(*u);
  }
  f.teamUs = teamCountersFromJson(v.value("_teamUs", Json()));
  f.teamOpp = teamCountersFromJson(v.value("_teamOpp", Json()));
  f.oppCoverage = oppCoverageFromJson(v.value("_oppCoverage", Json()));
  // Possessions are kept as raw JSON, and an absent key gives null.
  f.possessions = v.value("_filmPossessions", Json());
  f.oppStarters = intList(v.value("_oppStarters", Json()));
  if (auto players = v.find("_filmOppPlayers"); players != v.end() && players->is_array()) {
    for (const Json& p : *players) s.oppPlayers.push_back(oppPlayerFromJson(p));
  }
  f.sourceMatchId = v.value("_filmSourceId", Json());

  // Listing "scoreZOLT" drops the older key from the extras. Every key read above must appear
  // here, or a stale copy in extra would be written back for fields the writer emits only
  // conditionally, such as mode, _draftKey and _filmSourceId.
  s.extra = unknownFields(
      v, {"roster",           "selectedStarters", "matchSquad",      "opponentName",
          "matchType",        "matchLocation",    "oppRoster",       "scoreUs",
          "scoreZOLT",        "scoreOpp",         "foulsZOLT",       "foulsOpp",
          "quarterFoulsZOLT", "quarterFoulsOpp",  "timeoutsZOLT",    "timeoutsOpp",
          "currentQuarter",   "otCount",          "timeInSeconds",   "courtOrder",
          "currentMatchPbP",  "matchDuos",        "_matchOpts",      "mode",
          "_draftKey",        "_filmOpp",         "_usTeam",         "_teamUs",
          "_teamOpp",         "_oppCoverage",     "_filmPossessions", "_oppStarters",
          "_filmOppPlayers",  "_filmSourceId",    "currentLineupStint", "matchLineups",
          "_possArrow",       "ourDefense",       "oppDefense",      "defSegments",
          "defSegOpen",       "ourSystem",        "oppSystem"});
  return s;
}

}  // namespace troka::match
