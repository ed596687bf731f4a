#pragma once
// The options view's form: what the coach has chosen so far, and the options it saves. The form
// starts from the stored options; segments hold exactly one of their choices, number and name
// fields hold the text as typed, and every rule of reading that text back (clamping, default
// names, the profile's layout) is applied here rather than in the view. Pure.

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
};

// The form as the view opens it on `opts`. The system chips are the playbook's offensive plays
// (`offensivePlays`, already filtered) then the custom systems, each once; a chip is on when its
// name is among the typology's systems.
OptionsForm optionsFormFrom(const MatchOpts& opts, const std::vector<std::string>& offensivePlays);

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
// (its tab is not shown) and only the opponent entry comes from the form. The typology stays the
// current one except for the systems: the proposed systems are the chips that are on and the
// custom systems all custom chips, on or off. Fields the form does not know are kept.
MatchOpts optionsFromForm(const MatchOpts& current, const OptionsForm& form, bool filmMode);

}  // namespace troka::match
