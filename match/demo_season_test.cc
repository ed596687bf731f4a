// The demonstration season: records whose figures add up as a real close's do, and a season that
// looks like one.
#include "match/demo_season.h"

#include <cstdio>
#include <set>

#include <gtest/gtest.h>

namespace troka::match {
namespace {

// Player-seconds a side fields in one match: five on court for forty minutes, 5 × 2400 = 12000,
// the sum of every player's playing time.
constexpr int kTeamSeconds = 5 * 40 * 60;

// Thirteen players, positions one to five in turn, as the demonstration club's roster.
Json roster() {
  // Each position carries its role as the digit in brackets, read by the season's role lookup; the
  // thirteen ids cycle through roles one to five, so roles 1 to 3 get three players and roles 4
  // and 5 two.
  const char* const kPositions[] = {"Meneur (1)", "Arrière (2)", "Ailier (3)", "Ailier Fort (4)",
                                    "Pivot (5)"};
  const int kIds[] = {1, 3, 5, 7, 8, 9, 10, 11, 12, 15, 17, 20, 24};
  Json players = Json::array();
  for (std::size_t i = 0; i < std::size(kIds); ++i) {
    players.push_back({{"id", kIds[i]},
                       {"name", "Joueur " + std::to_string(kIds[i])},
                       {"uid", "p_" + std::to_string(kIds[i])},
                       {"position", kPositions[i % 5]}});
  }
  return players;
}

// Built on first call and kept for the whole test binary, so the tests below share one season
// instead of replaying twelve matches each.
const std::vector<Json>& season() {
  static const std::vector<Json> kMatches = demoSeasonMatches(roster(), "FRA", "2025-2026");
  return kMatches;
}

// Points of one side in a play-by-play, from its scoring records.
int pbpPoints(const Json& pbp, bool ours) {
  // Our points come from made-shot records at their value (FTM 1, 2PM 2, 3PM 3); theirs only from
  // OPP_SCORE records, which carry the points in `val`.
  int points = 0;
  for (const Json& r : pbp) {
    const std::string type = r["actionData"].value("type", "");
    if (ours && (type == "2PM" || type == "3PM" || type == "FTM"))
      points += type == "FTM" ? 1 : type == "2PM" ? 2 : 3;
    if (!ours && type == "OPP_SCORE") points += r["actionData"].value("val", 0);
  }
  return points;
}

TEST(DemoSeasonTest, EveryRecordAddsUpLikeAClosedMatch) {
  ASSERT_EQ(season().size(), 12u);
  for (const Json& m : season()) {
    SCOPED_TRACE(m["date"].get<std::string>() + " " + m["opponent"].get<std::string>());
    int points = 0, played = 0, pm = 0, ast = 0;
    for (const Json& row : m["stats"]) {
      const Json& s = row["stats"];
      points += s["pts"].get<int>();
      played += s["timePlayed"].get<int>();
      pm += s["pm"].get<int>();
      ast += s["ast"].get<int>();
      EXPECT_LE(s["pm2"], s["pa2"]);
      EXPECT_LE(s["pm3"], s["pa3"]);
      EXPECT_LE(s["ftm"], s["fta"]);
      // Points must be rebuilt from made shots alone, so no other record may add to `pts`.
      EXPECT_EQ(s["pts"], 2 * s["pm2"].get<int>() + 3 * s["pm3"].get<int>() + s["ftm"].get<int>());
      EXPECT_LT(s["pf"], 6);
    }
    const int margin = m["scoreUs"].get<int>() - m["scoreOpp"].get<int>();
    EXPECT_EQ(points, m["scoreUs"]);
    EXPECT_EQ(pbpPoints(m["pbp"], true), m["scoreUs"]);
    EXPECT_EQ(pbpPoints(m["pbp"], false), m["scoreOpp"]);
    EXPECT_EQ(m["pbp"][0]["scoreUs"], m["scoreUs"]);  // newest first
    EXPECT_EQ(m["pbp"][0]["scoreOpp"], m["scoreOpp"]);
    EXPECT_EQ(m["opp"]["pts"], m["scoreOpp"]);
    // Every score change credits its margin to each of our five on court, so the players'
    // plus-minus sums to five times the final margin; for a 72–65 win, 5 × 7 = 35.
    EXPECT_EQ(pm, 5 * margin);
    int stintPm = 0, stintSeconds = 0;
    for (const Json& stint : m["lineups"]) {
      stintPm += stint["pm"].get<int>();
      stintSeconds += stint["duration"].get<int>();
    }
    // Lineup stints cover the match once, so their plus-minus adds up to the margin and their
    // durations to 2400 seconds.
    EXPECT_EQ(stintPm, margin);
    EXPECT_EQ(stintSeconds, 40 * 60);
    // The ten seconds allow for rounding when each player's time is stored in whole seconds.
    EXPECT_NEAR(played, kTeamSeconds, 10);
    int duos = 0;
    for (const auto& [pair, n] : m["duos"].items()) duos += n.get<int>();
    // Each assist is filed once under its passer–scorer pair, so the pair counts add up to the
    // team's assists.
    EXPECT_EQ(duos, ast);
    // Four periods run to their end, never level.
    EXPECT_EQ(m["quarter"], 4);
    EXPECT_EQ(m["clock"], 0);
    EXPECT_NE(margin, 0);
  }
}

TEST(DemoSeasonTest, LooksLikeASeasonOfAmateurSeniors) {
  std::set<std::string> opponents;
  int wins = 0, restingSeen = 0;
  std::int64_t previousId = 0;
  for (const Json& m : season()) {
    SCOPED_TRACE(m["date"].get<std::string>());
    EXPECT_GT(m["id"].get<std::int64_t>(), previousId);
    previousId = m["id"].get<std::int64_t>();
    EXPECT_EQ(m["season"], "2025-2026");
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    // Dates are written day/month/year hour:minute; all five fields must be read.
    ASSERT_EQ(std::sscanf(m["date"].get<std::string>().c_str(), "%2d/%2d/%4d %2d:%2d", &day, &month,
                          &year, &hour, &minute),
              5);
    EXPECT_TRUE(year == 2025 && month >= 9 && month <= 12) << month << "/" << year;
    opponents.insert(m["opponent"].get<std::string>());
    EXPECT_EQ(m["type"], "Championnat");

    EXPECT_GE(m["scoreUs"], 40);
    EXPECT_LE(m["scoreUs"], 95);
    EXPECT_GE(m["scoreOpp"], 40);
    EXPECT_LE(m["scoreOpp"], 95);
    if (m["scoreUs"] > m["scoreOpp"]) ++wins;
    // About sixty possessions a side, two or three records each, and the substitutions.
    EXPECT_GE(m["pbp"].size(), 200u);
    EXPECT_LE(m["pbp"].size(), 340u);

    // Eleven or twelve dressed, the bench plays, nobody the whole game.
    EXPECT_GE(m["stats"].size(), 11u);
    EXPECT_LE(m["stats"].size(), 12u);
    // A match with fewer than twelve listed shows someone rested that night; at least one such
    // match is expected over the season.
    if (m["stats"].size() < 12u) ++restingSeen;
    int playedSome = 0;
    for (const Json& row : m["stats"]) {
      const int seconds = row["stats"]["timePlayed"].get<int>();
      if (seconds > 0) ++playedSome;
      EXPECT_LT(seconds, 38 * 60);
    }
    EXPECT_GE(playedSome, 10);
  }
  EXPECT_EQ(opponents.size(), 12u);
  EXPECT_GE(wins, 3);
  EXPECT_LE(wins, 9);
  EXPECT_GE(restingSeen, 1);
}

TEST(DemoSeasonTest, TheSameInputGivesTheSameSeason) {
  // The whole records are compared, ids and dates included, since both come from the season label
  // and not from the wall clock.
  EXPECT_EQ(demoSeasonMatches(roster(), "FRA", "2025-2026"), season());
  const std::vector<Json> next = demoSeasonMatches(roster(), "FRA", "2026-2027");
  ASSERT_EQ(next.size(), 12u);
  // A new season's matches are new documents beside the old ones.
  EXPECT_GT(next.front()["id"].get<std::int64_t>(), season().back()["id"].get<std::int64_t>());
}

TEST(DemoSeasonTest, NothingWithoutASeasonOrFivePlayers) {
  Json four = Json::array();
  // Four players is one short of a starting five.
  for (int i = 0; i < 4; ++i) four.push_back(roster()[i]);
  EXPECT_TRUE(demoSeasonMatches(four, "FRA", "2025-2026").empty());
  EXPECT_TRUE(demoSeasonMatches(roster(), "FRA", "").empty());
  // The second year must follow the first directly, so a two-year gap is refused like an empty or
  // non-numeric label.
  EXPECT_TRUE(demoSeasonMatches(roster(), "FRA", "2025-2027").empty());
  EXPECT_TRUE(demoSeasonMatches(roster(), "FRA", "Inconnue").empty());
}

}  // namespace
}  // namespace troka::match
