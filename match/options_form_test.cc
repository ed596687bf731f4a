/*
 * Tests the round trip through the options form: reading typed numbers and defence names, how a
 * profile sets the console layout, the differences between film mode and live, and how system and
 * label chips are built, added and saved. Each test builds a form with optionsFormFrom, edits it
 * the way the view would, and checks what optionsFromForm returns.
 */
#include "match/options_form.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(OptionsFormTest, SavedNumbersAndNamesFollowTheFieldRules) {
  const struct {
    const char* minutes;
    const char* otMinutes;
    int savedMinutes, savedOt;
  } kCases[] = {{"25", "0", 20, 1}, {"abc", "", 10, 5}, {"12", "3", 12, 3}, {"-4", "11", 1, 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.minutes << " / " << c.otMinutes);
    // The form and the saved-over options both start from the defaults, so only the two typed
    // fields differ.
    OptionsForm form = optionsFormFrom(defaultMatchOpts(), {});
    form.minutes = c.minutes;
    form.otMinutes = c.otMinutes;

    const MatchOpts saved = optionsFromForm(defaultMatchOpts(), form, false);

    EXPECT_EQ(saved.minutes, c.savedMinutes);
    EXPECT_EQ(saved.otMinutes, c.savedOt);
  }

  OptionsForm form = optionsFormFrom(defaultMatchOpts(), {});
  // Surrounding spaces are trimmed and the accent is kept.
  form.defMan = "  Homme à homme  ";
  // A blank defence name is saved as the standard label "Zone".
  form.defZone = "   ";
  // The expected value keeps only the first 18 characters of this name.
  form.defPress = "Presse tout terrain très haute";  // 30 characters
  form.quarters = 2;
  form.foulLimit = 6;
  form.bonusReset = "half";
  form.chronoPause.action = true;
  form.chronoPause.foul = false;
  const MatchOpts saved = optionsFromForm(defaultMatchOpts(), form, false);
  EXPECT_EQ(saved.defSystems.man, "Homme à homme");
  EXPECT_EQ(saved.defSystems.zone, "Zone");
  EXPECT_EQ(saved.defSystems.press, "Presse tout terrai");
  EXPECT_EQ(saved.quarters, 2);
  // With two halves, the second half starts at period 2.
  EXPECT_EQ(firstPeriodOfSecondHalf(saved), 2);
  EXPECT_EQ(saved.foulLimit, 6);
  EXPECT_EQ(saved.bonusReset, "half");
  EXPECT_TRUE(saved.chronoPause.action);
  EXPECT_FALSE(saved.chronoPause.foul);
  // The substitution pause, which the form did not touch, keeps its default.
  EXPECT_TRUE(saved.chronoPause.sub);
}

TEST(OptionsFormTest, ProfileSetsTheLayoutWhichCanThenChangeAlone) {
  OptionsForm form = optionsFormFrom(defaultMatchOpts(), {});

  // "scout" sets all three layout fields at once.
  chooseProfile(form, "scout");
  EXPECT_EQ(form.console.usEntry, "individual");
  EXPECT_EQ(form.console.rightPanel, "oppButtons");
  EXPECT_EQ(form.console.systems, "on");
  form.console.systems = "off";
  // Choosing a profile overrides the layout edited by hand before it: systems goes back to "on".
  chooseProfile(form, "collectif");
  EXPECT_EQ(form.console.usEntry, "team");
  EXPECT_EQ(form.console.systems, "on");
  // A layout field changed after the profile is saved as is, and the profile name stays
  // "collectif".
  form.console.rightPanel = "shotchart";

  const MatchOpts saved = optionsFromForm(defaultMatchOpts(), form, false);
  EXPECT_EQ(saved.console.profile, "collectif");
  EXPECT_EQ(saved.console.usEntry, "team");
  EXPECT_EQ(saved.console.rightPanel, "shotchart");
  EXPECT_EQ(saved.console.systems, "on");
}

TEST(OptionsFormTest, FilmModeKeepsTheConsoleLayoutButTakesTheOpponentEntry) {
  MatchOpts current = defaultMatchOpts();
  current.console.rightPanel = "oppButtons";
  OptionsForm form = optionsFormFrom(current, {});
  form.console.rightPanel = "shotchart";
  form.console.oppEntry = "team";

  const MatchOpts film = optionsFromForm(current, form, true);
  const MatchOpts live = optionsFromForm(current, form, false);

  // Film mode keeps the current panel even though the form shows another one, yet it takes the
  // form's opponent entry.
  EXPECT_EQ(film.console.rightPanel, "oppButtons");
  EXPECT_EQ(film.console.oppEntry, "team");
  EXPECT_EQ(live.console.rightPanel, "shotchart");
}

TEST(OptionsFormTest, SystemChipsFromPlaysAndCustomSystems) {
  MatchOpts current = defaultMatchOpts();
  current.typology.systems = {"Flex", "Pick & roll"};
  current.typology.customSystems = {"Pick & roll", "Écran retard"};
  current.typology.enabled = false;
  // A field the form does not know must survive the JSON round trip at the end of optionsFromForm.
  current.extra["futureField"] = 3;
  OptionsForm form = optionsFormFrom(current, {"Flex", "Horns"});
  // The chips are Flex and Horns from the plays, then Pick & roll and Écran retard from the custom
  // systems.
  ASSERT_EQ(form.systemChips.size(), 4u);
  EXPECT_EQ(form.systemChips[1].name, "Horns");
  EXPECT_FALSE(form.systemChips[1].on);
  EXPECT_TRUE(form.systemChips[2].custom);

  // The same name in another case switches the chip on; blanks add nothing.
  EXPECT_TRUE(addSystemChip(form, "  horns "));
  // É folds to é, so this switches on "Écran retard" instead of adding a chip.
  EXPECT_TRUE(addSystemChip(form, "écran RETARD"));
  EXPECT_FALSE(addSystemChip(form, "   "));
  EXPECT_TRUE(addSystemChip(form, "Box <1>"));
  // Turns Pick & roll off, so it leaves the saved systems but stays among the custom systems.
  EXPECT_TRUE(toggleSystemChip(form, "Pick & roll"));
  // Toggling matches exactly, so the lower-case name finds nothing.
  EXPECT_FALSE(toggleSystemChip(form, "pick & roll"));
  // Only "Box <1>" was appended.
  EXPECT_EQ(form.systemChips.size(), 5u);

  const MatchOpts saved = optionsFromForm(current, form, false);
  EXPECT_EQ(saved.typology.systems,
            (std::vector<std::string>{"Flex", "Horns", "Écran retard", "Box <1>"}));
  EXPECT_EQ(saved.typology.customSystems,
            (std::vector<std::string>{"Pick & roll", "Écran retard", "Box <1>"}));
  // The form's enabled switch was read as false from the current options.
  EXPECT_FALSE(saved.typology.enabled);
  EXPECT_EQ(matchOptsToJson(saved)["futureField"], 3);
}

TEST(OptionsFormTest, FilmTypologyFromTheLabelChips) {
  MatchOpts current = defaultMatchOpts();
  current.typology.lists["reb"] = {"Contested", "Boîte"};
  current.typology.custom["reb"] = {"Boîte", "Tip"};
  OptionsForm form = optionsFormFrom(current, {});
  // Standard labels, then custom ones, then active ones, each once.
  std::vector<std::string> reb;
  for (const LabelChip& chip : form.labelChips.at("reb")) reb.push_back(chip.label);
  // Boîte appears once even though it is in both the active and the custom lists.
  EXPECT_EQ(reb, (std::vector<std::string>{"Contested", "Uncontested", "Boîte", "Tip"}));
  // Uncontested is standard but not active, so it starts off.
  EXPECT_FALSE(form.labelChips.at("reb")[1].on);
  EXPECT_TRUE(form.labelChips.at("reb")[2].custom);

  // Every shot3 chip off, plus a custom label switched off again.
  for (const LabelChip& chip : std::vector<LabelChip>(form.labelChips.at("shot3")))
    toggleLabelChip(form, "shot3", chip.label);
  ASSERT_TRUE(addLabelChip(form, "shot3", "Mon tir"));
  // Every shot3 chip is now off, which makes the saved active list fall back to the defaults.
  toggleLabelChip(form, "shot3", "Mon tir");
  // A label differing only in case switches the existing chip on.
  size_t index = 99;
  ASSERT_TRUE(addLabelChip(form, "tov", "  bad PASS ", &index));
  EXPECT_EQ(form.labelChips.at("tov")[index].label, "Bad pass");
  EXPECT_EQ(form.labelChips.at("tov").size(), 11u);
  // Tip was custom but not active, so this switches it on.
  toggleLabelChip(form, "reb", "Tip");
  // A blank label and an unknown row key are both rejected.
  EXPECT_FALSE(addLabelChip(form, "reb", " "));
  EXPECT_FALSE(addLabelChip(form, "blk", "Contre"));
  form.typologyOpponent = false;
  form.typologyActions.system = true;

  const MatchOpts film = optionsFromForm(current, form, true);
  const MatchOpts live = optionsFromForm(current, form, false);

  EXPECT_EQ(film.typology.lists.at("shot3"), typoDefaultLists().at("shot3"));
  EXPECT_EQ(film.typology.custom.at("shot3"), std::vector<std::string>{"Mon tir"});
  // Only the chips that are on, in chip order.
  EXPECT_EQ(film.typology.lists.at("reb"), (std::vector<std::string>{"Contested", "Boîte", "Tip"}));
  EXPECT_EQ(film.typology.custom.at("reb"), (std::vector<std::string>{"Boîte", "Tip"}));
  EXPECT_EQ(film.typology.lists.at("tov"), typoDefaultLists().at("tov"));
  EXPECT_FALSE(film.typology.opponent);
  EXPECT_TRUE(film.typology.actions.system);
  // Live, the context questions are not on the view and stay as they were.
  EXPECT_EQ(live.typology.lists.at("reb"), current.typology.lists.at("reb"));
  EXPECT_TRUE(live.typology.opponent);
}

}  // namespace
}  // namespace troka::match
