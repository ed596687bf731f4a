/*
 * Tests opponent name normalisation, logo lookup, the federation match key and selector options.
 * They use the built-in "zolt" and "demo" clubs' opponent lists and small hand-made lists.
 */
#include "core/club/opponents.h"

#include <gtest/gtest.h>

#include "core/club/builtin_clubs.h"

namespace troka {
namespace {

const std::vector<OpponentEntry>& zoltTeams() { return builtinClub("zolt")->teams; }
const std::vector<OpponentEntry>& demoTeams() { return builtinClub("demo")->teams; }

TEST(NormalizeTeamNameTest, FindsTheCanonicalName) {
  const struct {
    const std::vector<OpponentEntry>* teams;
    const char* input;
    const char* expected;
  } kCases[] = {
      {&zoltTeams(), "ncb - match retour", "NORTH CITY BASKET"},
      {&zoltTeams(), "NCBX", "NCBX"},  // the alias is not a whole word there
      {&zoltTeams(), "  north city basket  ", "NORTH CITY BASKET"},
      {&zoltTeams(), "North City Basket Association", "NORTH CITY BASKET"},  // federation name
      {&zoltTeams(), "2-NCB", "NORTH CITY BASKET"},
      {&zoltTeams(), "autre...", "AUTRE..."},  // "autre" is never matched, only upper-cased
      {&zoltTeams(), "", "Adversaire"},
      {&zoltTeams(), "   ", "Adversaire"},
      {&demoTeams(), "grèce", "GRÈCE"},
      {&demoTeams(), "états-unis", "USA"},
      {&demoTeams(), "Team USA B", "USA"},
  };
  // In "NCBX" the alias is followed by a word byte and fails, while in "2-NCB" the dash is a
  // boundary and it matches; "grèce" keeps its accent because only upper-casing is applied.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(normalizeTeamName(*c.teams, c.input), c.expected);
  }
}

TEST(TeamLogoTest, TakesTheFirstSourceThatKnowsTheTeam) {
  // The "bcm" entry carries only the default picture, so its logo must come from the federation
  // map.
  const std::vector<OpponentEntry> teams = {
      {"ncb", "NORTH CITY BASKET", "", {"NCB"}, "assets/logos/ncb.png"},
      {"bcm", "BC MARSANNE", "", {}, kDefaultLogo},
      otherOpponent()};
  const Json ffbb = {{"BC MARSANNE", "https://logos.example/bcm.png"},
                     {"ÉTOILE DE ROCHE - 2", "https://logos.example/edr.png"}};
  TeamLogoSources sources{&teams, &ffbb, [](std::string_view name) {
                            return name == "Vallon" ? std::string("clubs-logos/vallon.png") : "";
                          }};

  EXPECT_EQ(getTeamLogo(sources, "north city basket"), "assets/logos/ncb.png");
  // Spaces collapse before the direct map lookup, so "bc   marsanne" reads as "BC MARSANNE".
  EXPECT_EQ(getTeamLogo(sources, "bc   marsanne"), "https://logos.example/bcm.png");
  // No direct key exists; ffbbLogoMatchKey folds both sides to "ETOILEDEROCHE", dropping the
  // accent and the "- 2" team number.
  EXPECT_EQ(getTeamLogo(sources, "Etoile de Roche"), "https://logos.example/edr.png");
  // Neither the entries nor the map know "Vallon", so the directory callback answers.
  EXPECT_EQ(getTeamLogo(sources, "Vallon"), "clubs-logos/vallon.png");
  EXPECT_EQ(getTeamLogo(sources, "ncb - retour"), "assets/logos/ncb.png");  // by its alias
  // Nothing knows "Inconnus", so kDefaultLogo comes back; an empty TeamLogoSources gives the same.
  EXPECT_EQ(getTeamLogo(sources, "Inconnus"), "assets/logos/default.png");
  EXPECT_EQ(getTeamLogo(TeamLogoSources{}, "X"), "assets/logos/default.png");
}

TEST(TeamLogoTest, MatchKeyDropsAccentsTeamNumberAndPunctuation) {
  EXPECT_EQ(ffbbLogoMatchKey("Étoile de Roche - 2"), "ETOILEDEROCHE");
  // The number goes even without spaces around the dash, and the dots are dropped as non-word
  // bytes.
  EXPECT_EQ(ffbbLogoMatchKey("U.S. Noirval-3"), "USNOIRVAL");
  // With no dash before them, the trailing digits stay part of the key.
  EXPECT_EQ(ffbbLogoMatchKey("Basket 2000"), "BASKET2000");
}

TEST(TeamsDropdownTest, PromptPendingSortedNamesThenOther) {
  const std::vector<OpponentEntry> teams = {{"z", "ZÉNITH", "", {}, kDefaultLogo},
                                            {"e", "ÉTOILE", "", {}, kDefaultLogo},
                                            {"a", "ASTRE", "", {}, kDefaultLogo},
                                            otherOpponent()};
  TROKA_I18N i18n;

  // The pending name is not an entry, so it is inserted right after the prompt and before the
  // sorted names.
  const std::vector<SelectOption> options = initTeamsDropdowns(i18n, teams, "Tournoi de Noël");

  std::vector<std::string> values;
  for (const SelectOption& o : options) values.push_back(o.value);
  // Expected order: prompt, pending name, collated entry names, then "Autre"; the "autre" entry
  // itself never appears.
  EXPECT_EQ(values, (std::vector<std::string>{"", "Tournoi de Noël", "ASTRE", "ÉTOILE", "ZÉNITH",
                                              "Autre"}));
  EXPECT_EQ(options.front().label, "-- CHOISIR L'ADVERSAIRE --");
  EXPECT_EQ(options.back().label, "Autre...");
  // Prompt, three names and "Autre" make five, since "ASTRE" is already listed.
  EXPECT_EQ(initTeamsDropdowns(i18n, teams, "ASTRE").size(), 5u);  // a listed one is not repeated
}

}  // namespace
}  // namespace troka
