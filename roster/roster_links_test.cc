// Archive linking (licence link, identity links, engraving) and the trombinoscope's matching.
#include <gtest/gtest.h>

#include "roster/identity_links.h"
#include "roster/licence_link.h"
#include "roster/trombinoscope.h"
#include "roster/identity/identity.h"

namespace troka::roster {
namespace {

Json match(Json stats) { return {{"id", 1}, {"stats", std::move(stats)}}; }

TEST(LicenceLinkTest, StampsUnlicensedEntriesOfTheSameName) {
  Json archive = {
      {"history",
       {match({{{"id", 8}, {"name", "Jean-Luc Dupont"}},
               {{"id", 9}, {"name", "JEAN LUC DUPONT"}},
               {{"id", 8}, {"name", "Jean Luc Dupont"}, {"licenseNumber", "BC999"}},
               {{"id", 4}, {"name", "Paul Martin"}}})}},
      {"roster", {{{"id", 8}, {"name", "jean luc dupont"}}}},
      {"seasonName", "2023-2024"}};

  EXPECT_EQ(linkLicence(archive, "Jean Luc  Dupont", " BC123 "), 3);

  EXPECT_EQ(archive["history"][0]["stats"][0]["licenseNumber"], "BC123");
  EXPECT_EQ(archive["history"][0]["stats"][1]["licenseNumber"], "BC123");
  EXPECT_EQ(archive["history"][0]["stats"][2]["licenseNumber"], "BC999");  // another licence stays
  EXPECT_FALSE(archive["history"][0]["stats"][3].contains("licenseNumber"));
  EXPECT_EQ(archive["roster"][0]["licenseNumber"], "BC123");
  EXPECT_EQ(archive["seasonName"], "2023-2024");
  // An empty name must not reach the entries without a name.
  Json nameless = {{"roster", {{{"id", 3}, {"name", ""}}}}};
  EXPECT_EQ(linkLicence(nameless, " . ", "BC1"), 0);
}

// Two seasons: an engraved one and one where two current "Jean Dupont" clash over #8.
Json archives() {
  return {{"2022-2023",
           {{"seasonName", "2022-2023"},
            {"history", {match({{{"id", 5}, {"name", "Léo"}, {"uid", "p_leo"}},
                                {{"id", 11}, {"name", "Zed Ancien"}}})}},
            {"roster", {{{"id", 5}, {"name", "Léo"}, {"uid", "p_leo"}}}}}},
          {"2023-2024",
           {{"history", {match({{{"id", 8}, {"name", "Jean Dupont"}},
                                {{"id", 6}, {"name", "leo"}},
                                {{"id", 7}, {"name", "Sam"}}})}},
            {"roster", Json::array()}}}};
}

Json currentRoster() {
  return {{{"id", 4}, {"name", "Jean Dupont"}, {"uid", "p_j4"}},
          {{"id", 14}, {"name", "Jean Dupont"}, {"uid", "p_j14"}},
          {{"id", 10}, {"name", "Léo Martin"}, {"lastName", "Martin"}, {"uid", "p_leo"}},
          {{"id", 12}, {"name", "Sam Petit"}, {"lastName", "Petit"}, {"uid", "p_sam"}},
          {{"id", 13}, {"name", "Sam Grand"}, {"lastName", "Grand"}, {"uid", "p_sam2"}}};
}

TEST(IdentityLinksTest, GroupsLinksOrphansAndClashes) {
  const Json roster = currentRoster();

  const IdentityLinks links = buildIdentityLinks(archives(), roster, identity::ambiguousFirsts(roster));

  // Jean #4 and #14 both claim the archived #8: a clash, shown on both, excluded.
  ASSERT_EQ(links.clashes.size(), 1u);
  EXPECT_EQ(links.clashes[0].season, "2023-2024");
  EXPECT_EQ(links.clashes[0].entry["name"], "Jean Dupont");
  EXPECT_EQ(links.clashes[0].owners, (std::vector<std::string>{"Jean Dupont", "Jean Dupont"}));
  ASSERT_EQ(links.players[0].links.size(), 1u);
  EXPECT_TRUE(links.players[0].links[0].clashed);
  EXPECT_EQ(links.players[0].links[0].numbers, std::vector<std::string>{"8"});

  // Léo: engraved in 2022-2023 (uid), linked by first name in 2023-2024 (not engraved).
  const std::vector<SeasonLink>& leo = links.players[2].links;
  ASSERT_EQ(leo.size(), 2u);
  EXPECT_TRUE(leo[0].engraved);
  EXPECT_FALSE(leo[1].engraved);
  EXPECT_FALSE(leo[1].clashed);

  // "Sam" alone is ambiguous (two current Sams): he matches neither and is an orphan, like
  // "Zed Ancien".
  EXPECT_TRUE(links.players[3].links.empty());
  ASSERT_EQ(links.orphans.size(), 2u);
  EXPECT_EQ(links.orphans[0].entry["name"], "Zed Ancien");
  EXPECT_EQ(links.orphans[1].entry["name"], "Sam");
  EXPECT_EQ(links.linkedPlayers, 3);
}

TEST(IdentityLinksTest, FirstNameMatchesWhenOnlyOnePlayerHasIt) {
  Json roster = {{{"id", 12}, {"name", "Sam Petit"}, {"lastName", "Petit"}, {"uid", "p_sam"}}};

  const IdentityLinks links = buildIdentityLinks(archives(), roster, identity::ambiguousFirsts(roster));

  ASSERT_EQ(links.players[0].links.size(), 1u);
  EXPECT_EQ(links.players[0].links[0].numbers, std::vector<std::string>{"7"});
}

TEST(IdentityLinksTest, EngravingStampsOnlyCheckedUnclashedEntries) {
  const Json roster = currentRoster();
  const auto ambiguous = identity::ambiguousFirsts(roster);
  Json season = archives()["2023-2024"];
  season["roster"] = {{{"id", 6}, {"name", "Léo"}}};

  EXPECT_EQ(engraveArchive(season, {"p_j4", "p_j14", "p_leo", "p_sam"}, roster, ambiguous), 2);

  const Json& rows = season["history"][0]["stats"];
  EXPECT_FALSE(rows[0].contains("uid"));  // the clash over #8 is never engraved
  EXPECT_EQ(rows[1]["uid"], "p_leo");
  EXPECT_FALSE(rows[2].contains("uid"));  // ambiguous first name
  EXPECT_EQ(season["roster"][0]["uid"], "p_leo");
  // A second engraving finds nothing left to do.
  EXPECT_EQ(engraveArchive(season, {"p_leo"}, roster, ambiguous), 0);
  // A season not checked for a player is left alone.
  Json other = archives()["2023-2024"];
  EXPECT_EQ(engraveArchive(other, {"p_sam"}, roster, ambiguous), 0);
}

TEST(TrombinoLinkTest, MatchesByNumberThenByName) {
  Json roster = {
      {{"id", 4}, {"name", "Léo Martin"}, {"lastName", "Martin"}},
      {{"id", 5}, {"name", "Amadou"}},
      {{"id", 7}, {"name", "Noah Petit"}, {"licenseNumber", "VT111"}},
      {{"id", 9}, {"name", "Hugo"}},
      {{"id", 10}, {"name", "Hugo"}},
  };
  const Json entries = {
      // by number
      {{"number", "4"}, {"name", "Léo Martin"}, {"license", "VT444"}, {"birthdate", "01/02/2000"}},
      // full name already in the roster's name (no number on the sheet)
      {{"name", "NOAH PETIT"}, {"license", "VT111"}, {"category", "Senior"}},
      // first name of a legacy one-word name
      {{"name", "Amadou Keita"}, {"firstName", "Amadou"}, {"lastName", "Keita"}, {"number", "55"}},
      // two roster players named Hugo: ambiguous
      {{"name", "Hugo Blanc"}, {"firstName", "Hugo"}},
      // #7 wears another licence: neither the number nor the name may take him
      {{"number", 7}, {"name", "Noah Petit"}, {"license", "VT999"}},
      {{"number", 99}},
  };

  const TrombinoLinkReport report = linkTrombinoToRoster(roster, entries);

  EXPECT_EQ(report.enriched, 3);
  EXPECT_EQ(report.unmatched, (std::vector<std::string>{"Hugo Blanc", "Noah Petit", "#99"}));
  EXPECT_EQ(roster[0]["licenseNumber"], "VT444");
  EXPECT_EQ(roster[0]["birthdate"], "01/02/2000");
  EXPECT_EQ(roster[1]["lastName"], "Keita");
  EXPECT_EQ(roster[2]["licenseNumber"], "VT111");
  EXPECT_EQ(roster[2]["category"], "Senior");
  EXPECT_FALSE(roster[3].contains("lastName"));
}

TEST(TrombinoMatchTest, SquadFromConvocationElseStatLines) {
  const Json roster = {{{"id", 0}, {"name", "Zéro"}, {"lastName", "Z"}, {"licenseNumber", "L0"}},
                       {{"id", 4}, {"name", "Léo"}},
                       {{"id", 7}, {"name", "Noah"}, {"lastName", "Petit"}}};
  const Json upcoming = {{{"id", 100}, {"opponent", "ASVEL"}, {"date", "10/10/2025"}}};
  const Json history = {{{"id", 200}, {"opponent", "Nanterre"}, {"date", "01/10/2025 20:00"},
                         {"stats", {{{"id", 7}}, {{"id", 0}}, {{"id", 33}}}}}};
  const Json announcements = {
      {{"type", "convocation"}, {"matchInfo", {{"opponent", " asvel "}, {"joueurIds", {4, "0"}}}}}};

  const auto matches = trombinoMatches(upcoming, history);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].key, "up_100");
  EXPECT_EQ(matches[1].key, "hist_200");

  const MatchSquad planned = matchSquad("up_100", upcoming, history, announcements, roster);
  EXPECT_TRUE(planned.fromConvocation);
  ASSERT_EQ(planned.players.size(), 2u);
  EXPECT_EQ(planned.players[0]["id"], 0);  // roster order
  EXPECT_EQ(planned.incomplete, 1);

  const MatchSquad played = matchSquad("hist_200", upcoming, history, announcements, roster);
  EXPECT_FALSE(played.fromConvocation);
  ASSERT_EQ(played.players.size(), 2u);
  EXPECT_EQ(played.players[1]["id"], 7);
  EXPECT_EQ(played.incomplete, 1);

  EXPECT_FALSE(matchSquad("hist_999", upcoming, history, announcements, roster).found);
}

}  // namespace
}  // namespace troka::roster
