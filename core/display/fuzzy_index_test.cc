/*
 * Exercises FuzzyIndex and foldForSearch: tolerance of typos, case and accents,
 * exact-before-approximate ranking, threshold and minimum-length limits, key weights, location
 * cost, result limits and missing values, queries longer than one 64-bit piece, and the folding
 * rules. Most cases use paletteOptions, which ignore location and require runs of two query
 * letters.
 */
#include "core/display/fuzzy_index.h"

#include <gtest/gtest.h>

namespace troka::display {
namespace {

// The roster the command palette searches: the player's name weighs more than the jersey text.
FuzzyIndex roster(FuzzyOptions options) {
  // The weights normalize to 2/3 for the name and 1/3 for the number.
  FuzzyIndex index({{"name", 2}, {"number", 1}}, options);
  index.add({"Jean Dupont", "#4"});
  index.add({"Éric Lefèvre", "#7"});
  index.add({"Sami Durand", "#10"});
  index.add({"Chloé Bœuf", "#12"});
  return index;
}

FuzzyOptions paletteOptions() {
  FuzzyOptions options;
  options.threshold = 0.4;
  options.ignoreLocation = true;
  options.minMatchCharLength = 2;
  return options;
}

TEST(FuzzyIndexTest, FindsThroughTyposCaseAndAccents) {
  const FuzzyIndex index = roster(paletteOptions());
  const struct {
    const char* query;
    int expected;  // entry found first, −1 for none
  } kCases[] = {
      {"Dupnot", 0},                     // two letters swapped: two edits out of six
      {"dupont", 0},       {"eric", 1},  // "Éric"
      {"ERIC LEFEVRE", 1}, {"lefèvre", 1}, {"Duran", 2}, {"boeuf", 3},  // "œ" spelled out
      {"chloe", 3},        {"xqzw", -1},   {"Dpnt", -1},  // two edits out of four is over 0.4
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    const std::vector<FuzzyMatch> found = index.search(c.query);
    if (c.expected < 0) {
      // The message reads found[0] only when the expectation fails, that is, when found is
      // non-empty.
      EXPECT_TRUE(found.empty()) << "found entry " << found[0].entry;
      continue;
    }
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].entry, static_cast<size_t>(c.expected));
    EXPECT_EQ(found[0].key, "name");
  }
}

TEST(FuzzyIndexTest, ScoresExactBeforeApproximate) {
  const FuzzyIndex index = roster(paletteOptions());

  // "dupont" is not equal to the folded "jean dupont", so it is an exact match inside the text:
  // 0.001, giving 0.001^(2/3) = 0.01.
  const std::vector<FuzzyMatch> exact = index.search("Dupont");
  const std::vector<FuzzyMatch> typo = index.search("Dupnot");

  ASSERT_EQ(exact.size(), 1u);
  ASSERT_FALSE(typo.empty());
  EXPECT_LT(exact[0].score, typo[0].score);
  EXPECT_GT(typo[0].score, 0);
  EXPECT_LE(typo[0].score, 1);
}

TEST(FuzzyIndexTest, ThresholdZeroFindsExactTextOnly) {
  FuzzyOptions options = paletteOptions();
  options.threshold = 0;
  const FuzzyIndex index = roster(options);

  EXPECT_EQ(index.search("dupont").size(), 1u);
  // With threshold 0 only errorless occurrences qualify, and they may lie anywhere because
  // location is ignored.
  EXPECT_EQ(index.search("upon").size(), 1u);  // exact, inside the name
  EXPECT_TRUE(index.search("Dupnot").empty());
  // "Dupond" is one substitution away, 1/6 ≈ 0.17, above a threshold of 0.
  EXPECT_TRUE(index.search("Dupond").empty());
}

TEST(FuzzyIndexTest, MinMatchCharLengthRefusesShortMatches) {
  FuzzyOptions options = paletteOptions();
  options.minMatchCharLength = 3;
  options.threshold = 1;  // would otherwise accept nearly anything
  const FuzzyIndex index = roster(options);

  // "du" is rejected before any text is read: its two code points are fewer than 3.
  EXPECT_TRUE(index.search("du").empty());  // shorter than 3
  EXPECT_FALSE(index.search("dur").empty());
  // "dxx" is two edits from "dup", but no name holds three of its letters in a row.
  EXPECT_TRUE(index.search("dxx").empty());
  options.minMatchCharLength = 1;
  EXPECT_FALSE(roster(options).search("du").empty());
  // With threshold 1 and no run requirement, even "dxx" finds a name.
  EXPECT_FALSE(roster(options).search("dxx").empty());
}

TEST(FuzzyIndexTest, HeavierKeysRankFirst) {
  const auto ranking = [](double labelWeight, double haystackWeight) {
    FuzzyIndex index({{"label", labelWeight}, {"haystack", haystackWeight}}, paletteOptions());
    index.add({"Statistiques de la saison", "tableau joueurs"});
    index.add({"Tableau", "statistiques de la saison"});
    return index.search("statistiques");
  };

  // Entry 0 holds the word exactly in its label and entry 1 in its haystack, each scoring 0.001;
  // with weights 3 and 1 these become 0.001^0.75 ≈ 0.0056 against 0.001^0.25 ≈ 0.18.
  const std::vector<FuzzyMatch> labelFirst = ranking(3, 1);
  const std::vector<FuzzyMatch> haystackFirst = ranking(1, 3);

  ASSERT_EQ(labelFirst.size(), 2u);
  EXPECT_EQ(labelFirst[0].entry, 0u);
  EXPECT_EQ(labelFirst[0].key, "label");
  EXPECT_EQ(labelFirst[1].key, "haystack");
  ASSERT_EQ(haystackFirst.size(), 2u);
  EXPECT_EQ(haystackFirst[0].entry, 1u);
}

TEST(FuzzyIndexTest, LocationCountsUnlessIgnored) {
  const std::string far = std::string(50, '-') + "dupont";
  FuzzyOptions options;
  options.threshold = 0.4;

  // This index uses location 0 and the default distance of 100; the second ignores location.
  FuzzyIndex located({{"text"}}, options);
  located.add({"dupont au début"});
  located.add({far});
  options.ignoreLocation = true;
  FuzzyIndex anywhere({{"text"}}, options);
  anywhere.add({"dupont au début"});
  anywhere.add({far});

  // 50 characters away from the start costs 50 / 100 = 0.5, over the threshold.
  ASSERT_EQ(located.search("dupont").size(), 1u);
  EXPECT_EQ(located.search("dupont")[0].entry, 0u);
  EXPECT_EQ(anywhere.search("dupont").size(), 2u);
}

TEST(FuzzyIndexTest, LimitsEmptyQueriesAndMissingValues) {
  FuzzyIndex index({{"name"}, {"team"}}, paletteOptions());
  index.add({"Dupont"});  // no team
  index.add({"Durand", ""});
  index.add({"Dupuis", "Dupont Club"});

  EXPECT_EQ(index.size(), 3u);
  EXPECT_TRUE(index.search("").empty());
  // With limit 1 only the best of the matches is returned.
  EXPECT_EQ(index.search("Dup", 1).size(), 1u);
  EXPECT_EQ(index.search("Dupont").size(), 2u);
  // Entry 0's name equals the query and scores ε^(1/2), while entry 2's team holds it inside a
  // longer text and scores 0.001^(1/2) ≈ 0.032.
  EXPECT_EQ(index.search("Dupont")[0].entry, 0u);  // the whole name, not part of a team name
}

TEST(FuzzyIndexTest, QueriesLongerThanSixtyFourCharactersStillMatch) {
  // Folded, the sentence is 86 code points, searched as two pieces starting at 0 and 22.
  const std::string sentence =
      "Séance de tir : rotation sur cinq postes, deux ballons par joueur et retour en défense";
  FuzzyIndex index({{"text"}}, paletteOptions());
  index.add({sentence});
  index.add({"Séance de passes"});

  const std::vector<FuzzyMatch> found = index.search(sentence);
  std::string typo = sentence;
  // Byte 20 is an ASCII letter, so the typo keeps the UTF-8 valid; folded, it sits at position 19,
  // inside the first piece only.
  typo[20] = 'x';
  const std::vector<FuzzyMatch> approximate = index.search(typo);

  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].entry, 0u);
  ASSERT_FALSE(approximate.empty());
  EXPECT_EQ(approximate[0].entry, 0u);
}

TEST(FoldForSearchTest, FoldsCaseAccentsAndLigatures) {
  const struct {
    const char* text;
    std::u32string expected;
  } kCases[] = {
      {"Éric", U"eric"},
      {"LEFÈVRE", U"lefevre"},
      {"Chloé Bœuf", U"chloe boeuf"},
      {"ÆGIR", U"aegir"},
      {"l’équipe", U"l'equipe"},
      {"Ça déçoit", U"ca decoit"},
      {"Straße", U"strasse"},
      {"", U""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foldForSearch(c.text), c.expected);
  }
}

}  // namespace
}  // namespace troka::display
