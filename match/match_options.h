#pragma once
// The match options (`MATCH_OPTS`): game format, foul rules, defence names, automatic clock
// pauses, console layout and the context questions asked after actions. One record per team and a
// device default live in the local store as JSON text; a running match carries its own copy.
//
// Reading is forgiving on purpose: options come from older versions and other devices, so a
// stored record is merged over the defaults field by field and any value that makes no sense reads
// as its default. Pure: the caller reads and writes the store.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace troka::match {

// Local keys of the stored options: the team one goes through trokaTeamKey.
inline constexpr const char* kMatchOptionsTeamKeyName = "matchOptions";
inline constexpr const char* kMatchOptionsDeviceKey = "troka_matchOptions_default";

struct DefSystems {
  std::string man = "Indiv";
  std::string zone = "Zone";
  std::string press = "Press";
};

// Which events stop a running game clock.
struct ChronoPause {
  bool action = false;
  bool sub = true;
  bool timeout = true;
  bool foul = true;
};

struct ConsoleOpts {
  std::string usEntry = "individual";     // "individual" | "team"
  std::string rightPanel = "shotchart";   // "shotchart" | "oppButtons"
  std::string systems = "off";            // "off" | "on"
  std::string profile = "individuel";     // "individuel" | "collectif" | "scout" (others kept)
  std::string oppEntry = "individual";    // "individual" | "team"
};

// The action families that can be followed by context questions.
struct TypologyActions {
  bool shot = true;
  bool reb = true;
  bool stl = true;
  bool blk = true;
  bool tov = true;
  bool system = false;
};

// Label lists per key: "shot2", "shot3", "reb", "tov".
using LabelLists = std::map<std::string, std::vector<std::string>>;

struct Typology {
  bool enabled = true;
  bool opponent = true;
  TypologyActions actions;
  LabelLists lists;   // defaults: the standard lists
  LabelLists custom;  // the user's own labels per key, default empty
  std::vector<std::string> systems;
  std::vector<std::string> customSystems;
};

struct MatchOpts {
  int quarters = 4;
  int minutes = 10;
  int otMinutes = 5;
  int foulLimit = 5;
  std::string bonusReset = "quarter";  // "quarter" | "half"
  DefSystems defSystems;
  ChronoPause chronoPause;
  ConsoleOpts console;
  Typology typology;
  // Stored fields this version does not know, written back unchanged.
  Json extra = Json::object();
};

// The standard context labels (`TYPO_DEFAULT_LISTS`) in their order, keyed "shot2", "shot3",
// "reb", "tov".
const LabelLists& typoDefaultLists();

// `MATCH_OPTS_DEFAULT`.
MatchOpts defaultMatchOpts();

// Rebuilds the options from the defaults and a stored record (`_applyMatchOpts`): top-level fields
// replace the defaults, the records defSystems, chronoPause and console are overlaid field by
// field, the typology is rebuilt rule by rule. A value that is not a record gives the defaults.
MatchOpts applyMatchOpts(const Json& stored);

// `loadMatchOpts`: the team's stored text, else the device default, parsed and merged; text that
// does not parse gives the defaults.
MatchOpts loadMatchOpts(const std::optional<std::string>& teamText,
                        const std::optional<std::string>& deviceText);

// `saveMatchOpts(partial)`: the given top-level fields assigned over `opts` (a whole sub-record
// replaces the old one), read back through the same rules as a stored record.
MatchOpts assignMatchOpts(const MatchOpts& opts, const Json& partial);

// The whole record as stored.
Json matchOptsToJson(const MatchOpts& opts);

// The three console fields a profile sets at once; nullopt for an unknown profile.
struct ProfileLayout {
  std::string usEntry, rightPanel, systems;
};
std::optional<ProfileLayout> profileLayout(std::string_view profile);

// The number fields of the options view, read like the view does: a leading whole number, clamped
// to the field's range; text without one gives the default. Minutes 1..20 (default 10), overtime
// 1..10 (default 5).
int minutesFromField(std::string_view text);
int otMinutesFromField(std::string_view text);
// A defence name field: trimmed, cut to 18 characters; empty gives the default label of `key`.
std::string defSystemFromField(std::string_view key, std::string_view text);

// Derived values.
int periodSeconds(const MatchOpts& opts);    // 60 × minutes when positive, else 600
int overtimeSeconds(const MatchOpts& opts);  // 60 × otMinutes when positive, else 300
int numberOfPeriods(const MatchOpts& opts);  // quarters within 1..6, else 4
int firstPeriodOfSecondHalf(const MatchOpts& opts);
// Minutes of the game so far for scaling minutes played: all regular periods, plus the
// overtimes up to `otCount` (at least one) while in overtime.
int gameMinutes(const MatchOpts& opts, bool inOvertime, int otCount);
// The display name of a defence key ("man", "zone", "press"): the option, else the standard
// label, else the key.
std::string defenceLabel(const MatchOpts& opts, std::string_view key);

// Whether context questions follow an action of `family` ("shot", "reb", "stl", "blk", "tov",
// "system"), for our side or the opponent's.
bool typologyAsks(const MatchOpts& opts, std::string_view family, bool opponent);
// Whether a free throw asks for its context.
bool freeThrowContextAsked(const MatchOpts& opts, bool opponent);
// The active labels of a key: the stored list when non-empty, else the standard one.
std::vector<std::string> labelList(const MatchOpts& opts, std::string_view key);
// Every label of a key, for the chips: standard, then custom, then active, without repeats.
std::vector<std::string> allLabels(const MatchOpts& opts, std::string_view key);

// The system names offered during the match: the typology's systems (without empty names and
// repeats) when there are any, else the playbook's offensive plays followed by the custom
// systems. `offensivePlays` are the names of plays already filtered by the caller.
std::vector<std::string> proposedSystems(const MatchOpts& opts,
                                         const std::vector<std::string>& offensivePlays);
// Whether a play category names a defensive play: it contains "defense", "défense", "defensif"
// or "défensif", in any case ("Défense de zone" is defensive).
bool isDefensiveCategory(std::string_view category);

}  // namespace troka::match
