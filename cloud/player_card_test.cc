/*
 * Tests playerCardProjection on a roster of two players and five matches. The matches are chosen
 * so each figure rule shows: a numeric id and a text id, a line without play, a forfeit and an
 * older season. The test then checks that none of the other fields of the roster reach the card.
 * It also covers an empty match list and an unknown player.
 */
#include "cloud/player_card.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

// The id is numeric and the status is bench, so only the stats decide whether the line shows play.
Json line(int id, Json stats, const std::string& status = "bench") {
  return {{"id", id}, {"name", "x"}, {"status", status}, {"stats", std::move(stats)}};
}

TEST(PlayerCardTest, CarriesOnlyThePlayerAndHisFiguresOfTheNewestSeason) {
  const Json roster = {{"players",
                        {{{"id", 7},
                          {"name", "Léa Martin"},
                          {"position", "Meneuse"},
                          {"birthDate", "2008-02-01"},
                          {"ffbbLicense", "VT123"},
                          {"photo", "https://img.test/7.jpg"}},
                         {{"id", 9}, {"name", "Zoé Roux"}, {"photo", "javascript:alert(1)"}}}}};
  // Only the first two matches count. Points are 12+5 over 2 games and rebounds 3+2+1 = 6. Field
  // goals are (2+2)+(1+1) = 6 made of (4+3)+(5+2) = 14, giving 43. Threes are 3 of 5, giving 60,
  // and free throws 2 of 4, giving 50.
  const std::vector<Json> matches = {
      // 12 pts, 2/4 + 2/3 from three, 2/2 FT, 3+2 reb, 4 ast
      {{"season", "2025-2026"},
       {"scoreUs", 70},
       {"scoreOpp", 60},
       {"stats",
        {line(7, {{"pts", 12},
                  {"pm2", 2},
                  {"pa2", 4},
                  {"pm3", 2},
                  {"pa3", 3},
                  {"ftm", 2},
                  {"fta", 2},
                  {"oreb", 3},
                  {"dreb", 2},
                  {"ast", 4},
                  {"stl", 1}}),
         line(9, {{"pts", 30}})}}},
      // 5 pts, 1/5 + 1/2 from three, 0/2 FT, 1 reb; "10" as text: ids may be stored either way
      {{"season", "2025-2026"},
       {"scoreUs", 50},
       {"scoreOpp", 55},
       {"stats",
        {{{"id", "7"},
          {"status", "court"},
          {"stats",
           {{"pts", 5},
            {"pm2", 1},
            {"pa2", 5},
            {"pm3", 1},
            {"pa3", 2},
            {"fta", 2},
            {"dreb", 1},
            {"blk", 2}}}}}}},
      // on the sheet without playing: not a game
      {{"season", "2025-2026"},
       {"scoreUs", 61},
       {"scoreOpp", 40},
       {"stats", {line(7, {{"pts", 0}})}}},
      // a forfeit never counts
      {{"season", "2025-2026"},
       {"scoreUs", 20},
       {"scoreOpp", 0},
       {"stats", {line(7, {{"pts", 20}})}}},
      // an older season
      {{"season", "2024-2025"},
       {"scoreUs", 70},
       {"scoreOpp", 60},
       {"stats", {line(7, {{"pts", 40}})}}}};

  auto card = playerCardProjection(roster, matches, "7");

  ASSERT_TRUE(card.ok());
  // Birth date and licence are dropped from the player object, while position and the https photo
  // are kept.
  EXPECT_EQ((*card)["player"], Json({{"id", 7},
                                     {"name", "Léa Martin"},
                                     {"position", "Meneuse"},
                                     {"photo", "https://img.test/7.jpg"}}));
  EXPECT_EQ((*card)["season"], "2025-2026");
  EXPECT_EQ((*card)["figures"], Json({{"games", 2},
                                      {"pts", 17.0},
                                      {"reb", 6.0},
                                      {"ast", 4.0},
                                      {"stl", 1.0},
                                      {"blk", 2.0},
                                      {"ptsPerGame", 8.5},
                                      {"rebPerGame", 3.0},
                                      {"astPerGame", 2.0},
                                      {"fgPct", 43} /* 6/14 */,
                                      {"threePct", 60} /* 3/5 */,
                                      {"ftPct", 50}}));
  // Searching the whole dump catches a leak anywhere in the card. "30" is the other player's
  // points and "Zoé" her name.
  const std::string text = card->dump();
  for (const char* hidden : {"birthDate", "2008", "VT123", "Zoé", "30"}) {
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
  }

  // A photo that is no image address is left out; no match: no figures to average.
  auto other = playerCardProjection(roster, {}, "9");
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE((*other)["player"]["photo"].is_null());
  EXPECT_TRUE((*other)["season"].is_null());
  EXPECT_TRUE((*other)["figures"]["ptsPerGame"].is_null());
  EXPECT_TRUE((*other)["figures"]["fgPct"].is_null());

  // Jersey 8 is not in the roster, so the projection reports kNotFound.
  EXPECT_EQ(playerCardProjection(roster, matches, "8").error().code, ErrorCode::kNotFound);
}

}  // namespace
}  // namespace troka::cloud
