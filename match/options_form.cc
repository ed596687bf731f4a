/*
 * Converts stored match options into the editable form and back again. optionsFormFrom builds the
 * text fields and the system and label chips, the toggle and add functions edit the form as the
 * coach acts, and optionsFromForm turns the form back into options over the current ones. Chips
 * are matched by exact name when toggled and by folded case when typed in, so typing "horns"
 * switches on "Horns" rather than adding a second chip. The final round trip through
 * matchOptsToJson and applyMatchOpts applies the stored-record rules.
 */
#include "match/options_form.h"

#include <algorithm>

#include "base/strings.h"

namespace troka::match {
namespace {

// Lower case for comparing names typed by a coach: ASCII and the accented capitals of French
// (À..Þ, two bytes in UTF-8), so "écran" and "ÉCRAN" are the same system.
std::string foldCase(std::string_view text) {
  std::string out = asciiLower(text);
  // Each fold reads a byte pair, so the loop stops one byte before the end; a lone lead byte in
  // the last position is left as it is.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    const auto next = static_cast<unsigned char>(out[i + 1]);
    // The capitals' second bytes are shifted by 0x20 to their lower-case forms, for example É (C3
    // 89) becomes é (C3 A9).
    if (lead == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
      out[i + 1] = static_cast<char>(next + 0x20);
      // Skips the continuation byte just folded so that it is not read as a lead byte.
      ++i;
    }
  }
  return out;
}

SystemChip* chipNamed(OptionsForm& form, std::string_view name, bool ignoreCase) {
  const std::string wanted = ignoreCase ? foldCase(name) : std::string(name);
  for (SystemChip& chip : form.systemChips) {
    // Both sides are folded for each chip, and the first chip that matches is returned.
    if ((ignoreCase ? foldCase(chip.name) : chip.name) == wanted) return &chip;
  }
  return nullptr;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

OptionsForm optionsFormFrom(const MatchOpts& opts, const std::vector<std::string>& offensivePlays) {
  OptionsForm form;
  // Any stored value other than 2 shows as 4, and likewise foulLimit shows as 5 and bonusReset as
  // "quarter", so each segment always holds one of its choices.
  form.quarters = opts.quarters == 2 ? 2 : 4;
  form.minutes = std::to_string(opts.minutes);
  form.otMinutes = std::to_string(opts.otMinutes);
  form.foulLimit = opts.foulLimit == 6 ? 6 : 5;
  form.bonusReset = opts.bonusReset == "half" ? "half" : "quarter";
  form.defMan = opts.defSystems.man;
  form.defZone = opts.defSystems.zone;
  form.defPress = opts.defSystems.press;
  form.chronoPause = opts.chronoPause;
  form.console = opts.console;
  const auto addChip = [&](const std::string& name, bool custom) {
    if (name.empty()) return;
    // Duplicates are detected by exact name here. A play "Flex" and a custom "Flex" make one chip
    // marked custom, while "flex" and "Flex" make two chips.
    if (SystemChip* existing = chipNamed(form, name, false)) {
      existing->custom = existing->custom || custom;
      return;
    }
    // A chip starts on only when its exact name is in typology.systems.
    form.systemChips.push_back({name, contains(opts.typology.systems, name), custom});
  };
  for (const std::string& play : offensivePlays) addChip(play, false);
  for (const std::string& system : opts.typology.customSystems) addChip(system, true);

  form.typologyEnabled = opts.typology.enabled;
  form.typologyOpponent = opts.typology.opponent;
  form.typologyActions = opts.typology.actions;
  for (const char* key : kLabelRowKeys) {
    const std::vector<std::string> active = labelList(opts, key);
    const std::vector<std::string>& standard = typoDefaultLists().at(key);
    auto& row = form.labelChips[key];
    // The label order comes from allLabels. A chip is custom only when its label is not in the
    // row's standard list, so a custom label equal to a standard one shows as standard.
    for (const std::string& label : allLabels(opts, key))
      row.push_back({label, contains(active, label), !contains(standard, label)});
  }
  return form;
}

bool toggleLabelChip(OptionsForm& form, std::string_view key, std::string_view label) {
  const auto row = form.labelChips.find(std::string(key));
  // Rows exist only for the keys in kLabelRowKeys, which optionsFormFrom creates; an unknown key
  // creates no row.
  if (row == form.labelChips.end()) return false;
  for (LabelChip& chip : row->second) {
    if (chip.label == label) {
      chip.on = !chip.on;
      return true;
    }
  }
  return false;
}

bool addLabelChip(OptionsForm& form, std::string_view key, std::string_view label, size_t* index) {
  const std::string clean = trim(label);
  const auto row = form.labelChips.find(std::string(key));
  if (clean.empty() || row == form.labelChips.end()) return false;
  std::vector<LabelChip>& chips = row->second;
  const std::string wanted = foldCase(clean);
  for (size_t i = 0; i < chips.size(); ++i) {
    // The existing chip keeps its own spelling: "  bad PASS " switches on "Bad pass" and adds no
    // chip.
    if (foldCase(chips[i].label) == wanted) {
      chips[i].on = true;
      if (index) *index = i;
      return true;
    }
  }
  chips.push_back({clean, true, true});
  if (index) *index = chips.size() - 1;
  return true;
}

void chooseProfile(OptionsForm& form, std::string_view profile) {
  form.console.profile = std::string(profile);
  // An unknown profile is still kept as its name, and the layout fields are left as they were.
  if (const auto layout = profileLayout(profile)) {
    form.console.usEntry = layout->usEntry;
    form.console.rightPanel = layout->rightPanel;
    form.console.systems = layout->systems;
  }
}

bool toggleSystemChip(OptionsForm& form, std::string_view name) {
  // Exact name only: "pick & roll" does not find "Pick & roll".
  SystemChip* chip = chipNamed(form, name, false);
  if (!chip) return false;
  chip->on = !chip->on;
  return true;
}

bool addSystemChip(OptionsForm& form, std::string_view name) {
  const std::string clean = trim(name);
  if (clean.empty()) return false;
  if (SystemChip* existing = chipNamed(form, clean, true)) {
    existing->on = true;
    return true;
  }
  form.systemChips.push_back({clean, true, true});
  return true;
}

MatchOpts optionsFromForm(const MatchOpts& current, const OptionsForm& form, bool filmMode) {
  MatchOpts opts = current;
  // Values are clamped again here because the form's fields can be set directly, not only through
  // the view's segment choices.
  opts.quarters = form.quarters == 2 ? 2 : 4;
  opts.minutes = minutesFromField(form.minutes);
  opts.otMinutes = otMinutesFromField(form.otMinutes);
  opts.foulLimit = form.foulLimit == 6 ? 6 : 5;
  opts.bonusReset = form.bonusReset == "half" ? "half" : "quarter";
  opts.defSystems.man = defSystemFromField("man", form.defMan);
  opts.defSystems.zone = defSystemFromField("zone", form.defZone);
  opts.defSystems.press = defSystemFromField("press", form.defPress);
  opts.chronoPause = form.chronoPause;
  // The order matters: in film mode the console is not copied, and then oppEntry is copied in both
  // modes, so in film mode oppEntry is the only console field the form changes.
  if (!filmMode) opts.console = form.console;
  opts.console.oppEntry = form.console.oppEntry;
  if (filmMode) {
    Typology& t = opts.typology;
    t.enabled = form.typologyEnabled;
    t.opponent = form.typologyOpponent;
    t.actions = form.typologyActions;
    for (const auto& [key, chips] : form.labelChips) {
      std::vector<std::string> active, custom;
      for (const LabelChip& chip : chips) {
        if (chip.on) active.push_back(chip.label);
        if (chip.custom) custom.push_back(chip.label);
      }
      // A row with nothing chosen asks the standard labels rather than nothing.
      t.lists[key] = active.empty() ? typoDefaultLists().at(key) : active;
      // The custom list includes chips that are off, so a custom label the coach switched off is
      // still offered next time.
      t.custom[key] = custom;
    }
  }
  // In both modes the system lists are rebuilt from the chips, in chip order.
  opts.typology.systems.clear();
  opts.typology.customSystems.clear();
  for (const SystemChip& chip : form.systemChips) {
    if (chip.on) opts.typology.systems.push_back(chip.name);
    if (chip.custom) opts.typology.customSystems.push_back(chip.name);
  }
  // Read back through the stored-record rules, so the saved options are exactly what a later
  // load gives (a profile or a layout value the readers would not keep is dropped here already).
  return applyMatchOpts(matchOptsToJson(opts));
}

}  // namespace troka::match
