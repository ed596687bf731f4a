/*
 * Tests the play-by-play labels through `pbpDisplay` and `pbpLabel`, giving them records built
 * from JSON action data and a translation that only fills the French placeholders, so each
 * expected string is the French text itself. One table checks a label for each action type and its
 * variants. Further cases check that records without data, or of a type without a label, fall back
 * to their stored text. An English translation shows that the keys and parameters reach
 * `Translate`, and the last test checks that `storedText` decodes entities only once.
 */
#include "match/pbp_labels.h"

#include <gtest/gtest.h>

#include "match/match_json.h"

namespace troka::match {
namespace {

// The French text with its "{name}" placeholders filled, as the page shows it without a table.
std::string french(const std::string&, const std::string& text, const Json& params) {
  std::string out = text;
  // Without an object of parameters the text comes back as it is, so labels that take no
  // parameters still read correctly.
  if (!params.is_object()) return out;
  for (const auto& [name, value] : params.items()) {
    const std::string tag = "{" + name + "}";
    // String values go in bare and every other value goes in as its JSON dump, so {"n", 3} fills
    // "{n}" with 3 and "Tom" is written without quotes.
    const std::string v = value.is_string() ? value.get<std::string>() : value.dump();
    // The search resumes after the inserted value, so a value that itself contains the tag is not
    // replaced again and the loop ends; every occurrence of the tag gets filled.
    for (auto at = out.find(tag); at != std::string::npos; at = out.find(tag, at + v.size()))
      out.replace(at, tag.size(), v);
  }
  return out;
}

// A null `data` leaves `actionData` empty, which is how the fallback cases model records without
// data; the stored `action` text is always set.
ActionRecord record(const Json& data, const std::string& action = "texte enregistré") {
  ActionRecord r;
  r.action = action;
  if (!data.is_null()) r.actionData = actionDataFromJson(data);
  return r;
}

TEST(PbpLabelsTest, EveryTypeHasItsLabel) {
  // Each case pairs action data with the label that the French translation must give. The cases
  // show that an assist needs both its id and its name, that the own-basket and team flags leave a
  // made basket's label unchanged, and that OPP_SCORE with val 1 reads as a free throw unless `ft`
  // is false.
  const struct {
    Json data;
    const char* label;
  } kCases[] = {
      {{{"type", "2PM"}, {"assistId", 7}, {"assistName", "Tom"}}, "2 PTS Marqué (Passe de #7 Tom)"},
      {{{"type", "3PM"}, {"andOne", true}}, "3 PTS Marqué (And One)"},
      {{{"type", "2PM"}, {"assistId", 7}}, "2 PTS Marqué"},  // no name: no assist text
      {{{"type", "2PM"}, {"val", 2}, {"ownBasket", true}, {"team", true}}, "2 PTS Marqué"},
      {{{"type", "3PA"}}, "3 PTS Raté"},
      {{{"type", "FTM"}, {"ftSeq", {{"n", 1}, {"total", 2}}}, {"assistId", 10}, {"assistName", "Sami"}},
       "LF 1/2 Marqué ✓ (Passe de #10 Sami)"},
      {{{"type", "FTM"}, {"team", true}, {"val", 1}}, "LF Marqué ✓"},
      {{{"type", "FTA"}, {"ftSeq", {{"n", 2}, {"total", 2}}}}, "LF 2/2 Raté ✗"},
      {{{"type", "OREB"}}, "Rebond Offensif"},
      {{{"type", "DREB"}}, "Rebond Défensif"},
      {{{"type", "STL"}}, "Interception"},
      {{{"type", "BLK"}}, "Contre"},
      {{{"type", "TOV"}}, "Balle Perdue"},
      {{{"type", "PF"}, {"foulType", "personnelle"}, {"foulContext", "hors_tir"}, {"quarterFoul", 5}},
       "Faute Personnelle hors tir (5e QT!)"},
      {{{"type", "PF"}, {"foulType", "antisportive"}, {"foulContext", "en_defense"}, {"quarterFoul", 4}},
       "Faute Antisportive"},
      {{{"type", "PF"}, {"foulType", "bizarre"}}, "Faute bizarre"},
      {{{"type", "OPP_FOUL"}, {"foulType", "personnelle"}, {"foulContext", "sur_tir_2"}},
       "Faute Personnelle sur tir 2pts (adv)"},
      {{{"type", "OPP_FOUL"}, {"foulType", "personnelle"}, {"foulContext", "and_one_3"}},
       "Faute Personnelle And One 3pts (adv)"},
      {{{"type", "SUB_OUT"}}, "Sort du terrain ↓"},
      {{{"type", "SUB_IN"}}, "Entre en jeu ↑"},
      {{{"type", "OPP_SUB_IN"}}, "Entre en jeu ↑ (adv)"},
      {{{"type", "TM_OPP"}}, "Temps Mort"},
      {{{"type", "JUMP"}, {"team", true}, {"arrow", "us"}}, "Entre-deux — ballon accordé"},
      {{{"type", "TIPOFF"}}, "Engagement gagné"},
      {{{"type", "ARROW"}}, "Flèche corrigée"},
      {{{"type", "TEAM_OREB"}, {"side", "us"}}, "Rebond offensif d'équipe"},
      {{{"type", "TEAM_DREB"}, {"side", "opp"}}, "Rebond défensif d'équipe (adv)"},
      {{{"type", "TEAM_TOV"}, {"side", "opp"}, {"tovKind", "24s"}},
       "Balle perdue d'équipe (24 secondes) (adv)"},
      {{{"type", "TEAM_TOV"}, {"side", "us"}, {"tovKind", "own_basket"}}, "Balle perdue d'équipe"},
      {{{"type", "COACH_FOUL"}, {"side", "us"}, {"foulType", "disqualifiante"}},
       "Faute disqualifiante — coach / banc"},
      {{{"type", "COACH_FOUL"}, {"side", "opp"}, {"foulType", "technique"}},
       "Faute technique — coach / banc (adv)"},
      {{{"type", "OPP_SCORE"}, {"val", 2}}, "+2 PTS (adv)"},
      {{{"type", "OPP_SCORE"}, {"val", 1}}, "LF Marqué ✓ (adv)"},
      {{{"type", "OPP_SCORE"}, {"val", 1}, {"ft", false}}, "+1 PTS (adv)"},
      {{{"type", "OPP_SCORE"}, {"val", 1}, {"ft", true}, {"ftSeq", {{"n", 1}, {"total", 3}}}},
       "LF 1/3 Marqué ✓ (adv)"},
      {{{"type", "OPP_SCORE"}, {"val", 3}, {"andOne", true}}, "And One +3 (adv)"},
      {{{"type", "OPP_MISS"}, {"val", 0}, {"is3", true}}, "3 PTS raté (adv)"},
      {{{"type", "OPP_MISS"}, {"val", 0}}, "2 PTS raté (adv)"},
      {{{"type", "OPP_MISS"}, {"val", 0}, {"ft", true}}, "LF Raté ✗ (adv)"},
      {{{"type", "OPP_FTM"}}, "LF Marqué ✓ (adv)"},
      {{{"type", "OPP_DREB"}}, "Rebond Défensif (adv)"},
      {{{"type", "OPP_BLK"}, {"oppPlayerId", 8}}, "Contre (adv)"},
  };
  for (const auto& c : kCases) {
    // The trace prints the case's JSON, so a failing expectation shows which case failed.
    SCOPED_TRACE(c.data.dump());
    EXPECT_EQ(pbpDisplay(record(c.data), french), c.label);
  }
}

TEST(PbpLabelsTest, RecordsWithoutALabelShowTheirStoredText) {
  // A record without data has no label at all, not an empty one.
  EXPECT_FALSE(pbpLabel(record(nullptr), french));
  EXPECT_EQ(pbpDisplay(record(nullptr, "Début du match"), french), "Début du match");
  // An unknown type, with or without the "OPP_" prefix, shows the stored text.
  EXPECT_EQ(pbpDisplay(record({{"type", "CUSTOM"}}, "Autre"), french), "Autre");
  EXPECT_EQ(pbpDisplay(record({{"type", "OPP_WHATEVER"}}, "x"), french), "x");
}

TEST(PbpLabelsTest, TheTranslationGetsTheKeyAndTheParameters) {
  // Only three keys are translated and every other key returns its French text. The opponent steal
  // therefore reads "Interception (opp)", which shows that the side suffix is a separate key added
  // after the type's label.
  const Translate english = [](const std::string& key, const std::string& text, const Json& p) {
    if (key == "pbp.made") return "Made " + p["n"].dump();
    if (key == "pbp.assistFrom") return "(Assist #" + p["id"].dump() + " " + p["name"].get<std::string>() + ")";
    if (key == "pbp.oppSuffix") return std::string("(opp)");
    return text;
  };
  // The made label receives the points as its parameter "n", and the assist text receives "id" and
  // "name".
  EXPECT_EQ(pbpDisplay(record({{"type", "3PM"}, {"assistId", 5}, {"assistName", "Noah"}}), english),
            "Made 3 (Assist #5 Noah)");
  EXPECT_EQ(pbpDisplay(record({{"type", "OPP_STL"}}), english), "Interception (opp)");
}

TEST(PbpLabelsTest, StoredActorTextsAreDecodedOnce) {
  // The doubled "&amp;amp;" becomes "&amp;", not "&", because decoding runs once; "&#39;" and
  // "&quot;" are decoded as well.
  EXPECT_EQ(storedText("#9 &lt;b&gt;Zoé&lt;/b&gt; &amp;amp; &#39;x&#39; &quot;"),
            "#9 <b>Zoé</b> &amp; 'x' \"");
  // A lone ampersand, an unknown entity and "&amp" without its semicolon are all left as they are.
  EXPECT_EQ(storedText("& &unknown; &amp"), "& &unknown; &amp");
}

}  // namespace
}  // namespace troka::match
