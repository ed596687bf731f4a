/*
 * Tests label lookups and humanised fallbacks, translation of stored words with an English
 * TROKA_I18N, and the order in which counters read their fields from JSON rows.
 */
#include "core/i18n/nom.h"

#include <gtest/gtest.h>

namespace troka::TROKA_NOM {
namespace {

// "écran_retard" checks upper-casing of a two-byte first letter, and "" reaches humanise's early
// return.
TEST(NomTest, LabelsFromTheTableElseHumanisedSlug) {
  const struct {
    std::string_view slug;
    std::string expected;
  } kCases[] = {
      {"pick_roll", "Pick & roll"},     {"zone_press", "Zone press"},
      {"phase_plac_e", "Half court"},   {"en_defense", "En défense"},
      {"écran_retard", "Écran retard"}, {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.slug);
    EXPECT_EQ(label(c.slug), c.expected);
  }
  EXPECT_EQ(canonicalSlug("placee"), "phase_placee");
  EXPECT_EQ(canonicalSlug("dunk"), "dunk");
}

// "Malade" is in no table and so comes back as stored. The final loop checks that every vocabulary
// key has a text in "fr", whatever the active language is.
TEST(NomTest, StoredWordsTranslatedWhenKnown) {
  TROKA_I18N i18n;
  ASSERT_TRUE(i18n.setLang("en", {.noReload = true}));

  EXPECT_EQ(statusLabel(i18n, "Blessé"), "Injured");
  EXPECT_EQ(statusLabel(i18n, "Malade"), "Malade");
  EXPECT_EQ(typeLabel(i18n, "Extérieur"), "Away");
  EXPECT_EQ(rankLabel(i18n, "Légendaire"), "Legendary");
  EXPECT_EQ(rankLabel(i18n, "bronze"), "bronze");  // stored words are exact

  // Every key of the vocabulary has a text.
  for (auto table : {STATUS_KEYS, TYPE_KEYS, RANK_KEYS}) {
    for (const auto& [word, key] : table) EXPECT_TRUE(i18n.has(key, "fr")) << key;
  }
}

// Row two: zeros under today's names fall through to the older fields. Row three: the text "4" is
// parsed. Row four: "n/a" is rejected and min 0 counts as absent, so all three counters are 0.
TEST(NomTest, CountersReadTodaysFieldThenTheOlderOne) {
  const struct {
    const char* row;
    double games, detailedGames, seconds;
  } kCases[] = {
      {R"({"games":12,"matchs":3,"detailedGames":4,"timePlayed":600,"time":5})", 12, 4, 600},
      {R"({"games":0,"matchs":3,"detailedMatchs":2,"timePlayed":0,"time":95})", 3, 2, 95},
      {R"({"matchs":"4","min":12.5})", 4, 0, 750},
      {R"({"games":"n/a","min":0})", 0, 0, 0},
      {"null", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const Json row = Json::parse(c.row);
    EXPECT_EQ(games(row), c.games);
    EXPECT_EQ(detailedGames(row), c.detailedGames);
    EXPECT_EQ(seconds(row), c.seconds);
  }
}

}  // namespace
}  // namespace troka::TROKA_NOM
