#pragma once
// The options view's form: what the coach has chosen so far, and the options it saves. The form
// starts from the stored options; segments hold exactly one of their choices, number and name
// fields hold the text as typed, and every rule of reading that text back (clamping, default
// names, the profile's layout) is applied here rather than in the view. Pure.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "match/match_options.h"

namespace troka::match {

// One chip of the systems row: a name offered during the match, on when proposed.
struct SystemChip {
  std::string name;
  bool on = false;
  bool custom = false;  // added by hand, without a drawn play
};

// One chip of a context label row ("shot2", "shot3", "reb", "tov").
struct LabelChip {
  std::string label;
  bool on = false;
  bool custom = false;  // not one of the standard labels of its row
};

struct OptionsForm {
  int quarters = 4;
  std::string minutes = "10";
  std::string otMinutes = "5";
  int foulLimit = 5;
  std::string bonusReset = "quarter";
  std::string defMan, defZone, defPress;
  ChronoPause chronoPause;
  ConsoleOpts console;
  std::vector<SystemChip> systemChips;
  // The film room's context questions: the switches (their label lists are the chips below).
  bool typologyEnabled = true;
  bool typologyOpponent = true;
  TypologyActions typologyActions;
  // Per row key: every label of the row (standard, custom, then active, each once), on when it
  // is in the active list.
  std::map<std::string, std::vector<LabelChip>> labelChips;
};

// The keys of the label rows, in display order.
inline constexpr const char* kLabelRowKeys[] = {"shot2", "shot3", "reb", "tov"};

// The form as the view opens it on `opts`. The system chips are the playbook's offensive plays
// (`offensivePlays`, already filtered) then the custom systems, each once; a chip is on when its
// name is among the typology's systems.
OptionsForm optionsFormFrom(const MatchOpts& opts, const std::vector<std::string>& offensivePlays);

// Toggles the chip `label` of row `key`; false when there is none.
bool toggleLabelChip(OptionsForm& form, std::string_view key, std::string_view label);
// Adds a label typed by the coach to row `key`: trimmed, an empty one ignored (false); a chip
// with the same label in any case is switched on; otherwise a new custom chip, on, is appended.
// `index` receives the position of the chip in its row.
bool addLabelChip(OptionsForm& form, std::string_view key, std::string_view label,
                  size_t* index = nullptr);

// Chooses a console profile: the profile is kept as chosen and, when it is a known one, its three
// layout fields are set at once. Changing a layout field afterwards leaves the profile as it is.
void chooseProfile(OptionsForm& form, std::string_view profile);

// Toggles the chip named `name`; false when there is none.
bool toggleSystemChip(OptionsForm& form, std::string_view name);

// Adds a system typed by the coach. The name is trimmed; an empty one changes nothing (false).
// A chip with the same name in any case is switched on; otherwise a new custom chip, on, is
// appended.
bool addSystemChip(OptionsForm& form, std::string_view name);

// The options the form saves over `current`: numbers clamped to their fields' ranges (invalid
// text gives the standard length), empty defence names give the standard labels, the console
// layout and the clock pauses as chosen. In film mode the console layout is the current one
// (its tab is not shown) and only the opponent entry comes from the form; the context questions
// are then the form's: each active list is its chips that are on (the standard list when none is
// on, so a row is never left empty) and each custom list all custom chips of the row, on or off.
// Live, the typology stays the current one. In both, the proposed systems are the system chips
// that are on and the custom systems all custom system chips. Fields the form does not know are
// kept.
MatchOpts optionsFromForm(const MatchOpts& current, const OptionsForm& form, bool filmMode);

}  // namespace troka::match
