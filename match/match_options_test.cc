/*
 * Checks how match options are built and read. A stored JSON record is merged over the defaults
 * field by field: bad values fall back and unknown fields are kept for the write-back. Loading
 * prefers the team record, falls back to the second record, then to the defaults. The tests then
 * cover the text-field parsers, the values derived from the options, the typology labels, the
 * proposed systems and the console profiles.
 */
#include "match/match_options.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(MatchOptsTest, StoredRecordMergesOverDefaultsFieldByField) {
  const Json stored = Json::parse(R"({
    "quarters": 9, "minutes": "x", "foulLimit": 6, "futureField": {"a": 1},
    "console": {"profile": "scout", "rightPanel": "bogus"},
    "chronoPause": {"action": true},
    "typology": {"enabled": false, "lists": {"shot3": ["Floater"]},
                 "custom": {"tov": ["Marcher", ""], "reb": "not a list"}}
  })");

  // Every field in the record is wrong in some way except foulLimit, profile, chronoPause.action
  // and typology.enabled.
  const MatchOpts opts = applyMatchOpts(stored);

  // Nine quarters and a non-numeric minutes value are both rejected, so the defaults give 4
  // periods of 10 minutes (600 s).
  EXPECT_EQ(numberOfPeriods(opts), 4);
  EXPECT_EQ(periodSeconds(opts), 600);
  EXPECT_EQ(opts.foulLimit, 6);
  EXPECT_EQ(opts.console.rightPanel, "shotchart");
  EXPECT_EQ(opts.console.profile, "scout");
  EXPECT_EQ(opts.console.usEntry, "individual");
  EXPECT_TRUE(opts.chronoPause.action);
  EXPECT_TRUE(opts.chronoPause.sub);
  EXPECT_FALSE(opts.typology.enabled);
  EXPECT_TRUE(opts.typology.opponent);
  EXPECT_EQ(opts.typology.lists.at("shot3"), std::vector<std::string>{"Floater"});
  EXPECT_EQ(opts.typology.lists.at("shot2"), typoDefaultLists().at("shot2"));
  EXPECT_EQ(opts.typology.lists.at("shot2").size(), 16u);
  // Blank custom labels are dropped, and a custom entry that is not an array reads as an empty
  // list.
  EXPECT_EQ(opts.typology.custom.at("tov"), std::vector<std::string>{"Marcher"});
  EXPECT_TRUE(opts.typology.custom.at("reb").empty());
  // Written back, the unknown field is still there and the record reads the same.
  const Json written = matchOptsToJson(opts);
  EXPECT_EQ(written["futureField"], stored["futureField"]);
  // Reading the written record back and writing it again gives the same JSON.
  EXPECT_EQ(matchOptsToJson(applyMatchOpts(written)), written);
}

TEST(MatchOptsTest, LoadPrefersTheTeamRecordAndFallsBackToDefaults) {
  // The first argument wins when both records parse; an unparseable or non-object record is
  // treated as absent.
  EXPECT_EQ(loadMatchOpts(R"({"minutes": 8})", R"({"minutes": 12})").minutes, 8);
  EXPECT_EQ(loadMatchOpts(std::nullopt, R"({"minutes": 12})").minutes, 12);
  EXPECT_EQ(matchOptsToJson(loadMatchOpts("{not json", std::nullopt)),
            matchOptsToJson(defaultMatchOpts()));
  EXPECT_EQ(matchOptsToJson(loadMatchOpts(R"([1, 2])", std::nullopt)),
            matchOptsToJson(defaultMatchOpts()));
}

TEST(MatchOptsTest, NumberFieldsClampLikeTheOptionsView) {
  const struct { const char* text; int minutes, otMinutes; } kCases[] = {
      {"25", 20, 10}, {"abc", 10, 5}, {"0", 1, 1}, {"", 10, 5}, {" 7", 7, 7}, {"-3", 1, 1},
      {"12min", 12, 10}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(minutesFromField(c.text), c.minutes);
    EXPECT_EQ(otMinutesFromField(c.text), c.otMinutes);
  }
  // A blank name falls back to the system's standard label; a long one is trimmed and cut to 18
  // characters.
  EXPECT_EQ(defSystemFromField("zone", "   "), "Zone");
  EXPECT_EQ(defSystemFromField("press", "  Tout terrain agressif 1-2-2  "), "Tout terrain agres");
}

TEST(MatchOptsTest, DerivedValues) {
  MatchOpts halves = defaultMatchOpts();
  halves.quarters = 2;
  // With two halves the second half starts at period 2; with four quarters it starts at 3.
  EXPECT_EQ(firstPeriodOfSecondHalf(halves), 2);
  EXPECT_EQ(firstPeriodOfSecondHalf(defaultMatchOpts()), 3);

  const MatchOpts standard = defaultMatchOpts();
  // Four 10-minute quarters are 2400 s, or 40 minutes, when overtime is left out.
  EXPECT_EQ(gameMinutes(standard, false, 1), 40);
  EXPECT_EQ(gameMinutes(standard, true, 2), 50);  // (2400 + 2 × 300) / 60

  MatchOpts named = defaultMatchOpts();
  named.defSystems.zone = "";
  named.defSystems.press = "Presse 1-2-2";
  // An emptied name shows the standard label, and an unknown key is returned as given.
  EXPECT_EQ(defenceLabel(named, "zone"), "Zone");
  EXPECT_EQ(defenceLabel(named, "press"), "Presse 1-2-2");
  EXPECT_EQ(defenceLabel(named, "box"), "box");
}

TEST(MatchOptsTest, TypologyQuestionsAndLabels) {
  MatchOpts opts = defaultMatchOpts();
  opts.typology.opponent = false;
  opts.typology.lists["reb"] = {};
  opts.typology.lists["tov"] = {"Steal", "Marcher"};
  opts.typology.custom["tov"] = {"Marcher", "Passe ratée"};

  EXPECT_TRUE(typologyAsks(opts, "shot", false));
  EXPECT_FALSE(typologyAsks(opts, "shot", true));
  EXPECT_FALSE(typologyAsks(opts, "system", false));
  EXPECT_TRUE(freeThrowContextAsked(opts, false));
  EXPECT_FALSE(freeThrowContextAsked(opts, true));
  // An emptied list reads as the standard one.
  EXPECT_EQ(labelList(opts, "reb"), typoDefaultLists().at("reb"));
  std::vector<std::string> all = allLabels(opts, "tov");
  // The first eleven labels come before the two custom ones, which keep their order.
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[10], "Offensive goaltending");
  EXPECT_EQ(all[11], "Marcher");
  EXPECT_EQ(all[12], "Passe ratée");
}

TEST(MatchOptsTest, ProposedSystemsAndProfiles) {
  MatchOpts opts = defaultMatchOpts();
  opts.typology.customSystems = {"Flex", "Horns"};
  // Custom systems follow the given ones, and Horns is not repeated.
  EXPECT_EQ(proposedSystems(opts, {"Horns", "Spain"}),
            (std::vector<std::string>{"Horns", "Spain", "Flex"}));
  opts.typology.systems = {"Box", "", "Box", "Flex"};
  // Once systems are set, they replace the given list, with blanks and repeats removed.
  EXPECT_EQ(proposedSystems(opts, {"Horns"}), (std::vector<std::string>{"Box", "Flex"}));
  EXPECT_TRUE(isDefensiveCategory("DÉFENSE de zone"));
  EXPECT_TRUE(isDefensiveCategory("Défensif"));
  EXPECT_FALSE(isDefensiveCategory("Attaque placée"));

  const auto scout = profileLayout("scout");
  ASSERT_TRUE(scout);
  EXPECT_EQ(scout->usEntry, "individual");
  EXPECT_EQ(scout->rightPanel, "oppButtons");
  EXPECT_EQ(scout->systems, "on");
  // Only named presets have a layout.
  EXPECT_FALSE(profileLayout("custom"));
  // A saved profile keeps its name when one of its fields is changed afterwards.
  const MatchOpts saved =
      assignMatchOpts(defaultMatchOpts(), {{"console", {{"profile", "scout"},
                                                        {"usEntry", "team"},
                                                        {"rightPanel", "oppButtons"},
                                                        {"systems", "on"}}}});
  // Fields missing from the assigned object, such as quarters, keep their current values.
  EXPECT_EQ(saved.console.profile, "scout");
  EXPECT_EQ(saved.console.usEntry, "team");
  EXPECT_EQ(saved.quarters, 4);
}

}  // namespace
}  // namespace troka::match
