/*
 * Builds matches as JSON the way storage holds them, aggregates them with aggregateSeasonRows and
 * checks the table's cells, headers, marks and total row in each mode. Score-sheet matches carry
 * lines only; recorded matches add a play-by-play entry and count as detailed here. Other cases
 * cover a player without detail, assists per turnover, plus/minus signs, identity matching across
 * jersey numbers, quarter scope, archived seasons and the mode toggles.
 */
#include "stats/season_table.h"

#include <gtest/gtest.h>

#include "stats/season_model.h"
#include "stats/season_rows.h"

namespace troka::stats {
namespace {

// A player's line in a match; status defaults to "bench".
Json line(int id, const char* name, Json stats, const char* status = "bench") {
  return {{"id", id}, {"name", name}, {"status", status}, {"stats", std::move(stats)}};
}

// A match from a score sheet: points and made shots only.
Json scoreSheet(Json lines) {
  // Every helper match ends 60 to 50, unlike the 20 to 0 match the archive test expects to be left
  // out.
  return {{"scoreUs", 60}, {"scoreOpp", 50}, {"stats", std::move(lines)}};
}

// A match recorded action by action.
Json recorded(Json lines) {
  // One play-by-play entry on top of the lines; such matches are counted as detailed in these
  // tests.
  Json m = scoreSheet(std::move(lines));
  m["pbp"] = Json::array({{{"time", "[Q1 9:40]"}, {"actionData", {{"type", "2PM"}}}}});
  return m;
}

// Holds addresses of the elements of `matches`, which must outlive the list.
MatchList viewsOf(const Json& matches) {
  MatchList out;
  for (const Json& m : matches) out.push_back(&m);
  return out;
}

// The text of a row's cell in the column named `key`; a missing column is a test failure and
// returns empty text.
std::string cell(const SeasonTable& table, std::size_t row, std::string_view key) {
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    if (table.columns[i].key == key) return table.rows.at(row).cells.at(i).text;
  ADD_FAILURE() << "no column " << key;
  return "";
}

bool hasColumn(const SeasonTable& table, std::string_view key) {
  for (const SeasonColumn& c : table.columns)
    if (c.key == key) return true;
  return false;
}

const char* modeName(SeasonMode mode) {
  return mode == SeasonMode::Average ? "average" : mode == SeasonMode::Total ? "total" : "per 30";
}

// Léa: three score-sheet matches (20 min, 10 pts, 5/5 two-pointers) and one detailed match.
class MixedDetailTest : public testing::Test {
 protected:
  Json roster = Json::array({{{"id", 4}, {"name", "Léa Martin"}}});
  Json sheetLine = line(4, "Léa Martin", {{"min", 20}, {"pts", 10}, {"pm2", 5}, {"pa2", 5}}, "court");
  Json matches = Json::array(
      {scoreSheet({sheetLine}), scoreSheet({sheetLine}), scoreSheet({sheetLine}),
       recorded({line(4, "Léa Martin",
                      {{"min", 25}, {"pts", 12}, {"pm2", 5}, {"pa2", 9}, {"pa3", 2}, {"ftm", 2},
                       {"fta", 2}, {"oreb", 2}, {"dreb", 6}, {"ast", 3}, {"tov", 2}})})});
  // Léa's sums, traced: points 3 × 10 + 12 = 42 and minutes 3 × 20 + 25 = 85 over all four
  // matches; two-pointers made 20 in all but 5 in the detailed match; attempts 9, the score
  // sheets' attempts being left out.
  SeasonRows season = aggregateSeasonRows(viewsOf(matches), roster);
};

TEST_F(MixedDetailTest, Sums) {
  ASSERT_EQ(season.rows.size(), 1u);
  const SeasonRow& lea = season.rows[0];
  EXPECT_EQ(lea.games, 4);
  EXPECT_EQ(lea.detailedGames, 1);
  EXPECT_EQ(lea.totals.pts, 42);
  EXPECT_EQ(lea.totals.pm2, 20) << "made shots of every match";
  EXPECT_EQ(lea.detailed.pm2, 5) << "made shots of detailed matches";
  EXPECT_EQ(lea.totals.pa2, 9) << "attempts of detailed matches only";
  // Classic evaluation of the detailed match: 12 points + 8 rebounds + 3 assists − 4 missed twos −
  // 2 missed threes − 2 turnovers = 15.
  EXPECT_EQ(lea.eval, 15);
  EXPECT_EQ(season.matchesCounted, 4);
  EXPECT_EQ(season.detailedMatches, 1);
}

TEST_F(MixedDetailTest, CellsInEachMode) {
  // Averages divide by 4 games (42 / 4 = 10.5, 85 / 4 = 21.25) or by the 1 detailed game (8
  // rebounds); fgpct is 5 of 11, 45 %; ts is 12 / (2 × (11 + 0.44 × 2)) = 50.5 %; per 30 divides
  // points by all minutes, 42 × 30 / 85 = 14.8, and detailed counts by detailed minutes, 8 × 30 /
  // 25 = 9.6.
  const struct {
    SeasonMode mode;
    const char* key;
    const char* expected;
  } kCases[] = {
      {SeasonMode::Average, "name", "#4 Léa"},   {SeasonMode::Average, "games", "4"},
      {SeasonMode::Average, "pts", "10.5"},      {SeasonMode::Average, "min", "21.3"},
      {SeasonMode::Average, "reb", "8.0"},       {SeasonMode::Average, "fg2", "5/9"},
      {SeasonMode::Average, "pct2", "56%"},      {SeasonMode::Average, "fgpct", "45%"},
      {SeasonMode::Average, "fg3", "0/2"},       {SeasonMode::Average, "pct3", "0%"},
      {SeasonMode::Average, "ft", "2/2"},        {SeasonMode::Average, "pctft", "100%"},
      {SeasonMode::Average, "eval", "15.0"},     {SeasonMode::Average, "ts", "50.5%"},
      {SeasonMode::Average, "astto", "1.5"},     {SeasonMode::Average, "pf", "0.0"},
      {SeasonMode::Average, "pm", "0.0"},
      {SeasonMode::Total, "pts", "42"},          {SeasonMode::Total, "min", "85"},
      {SeasonMode::Total, "reb", "8"},           {SeasonMode::Total, "eval", "15"},
      {SeasonMode::Total, "fg2", "5/9"},         {SeasonMode::Total, "pm", "0"},
      {SeasonMode::Per30, "pts", "14.8"},        // 42 points in 85 minutes
      {SeasonMode::Per30, "min", "21.3"},        {SeasonMode::Per30, "reb", "9.6"},  // 8 in 25 detailed minutes
      {SeasonMode::Per30, "ast", "3.6"},         {SeasonMode::Per30, "eval", "15.0"},
      {SeasonMode::Per30, "ts", "50.5%"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << modeName(c.mode) << " " << c.key);
    // A table per case; only the first row, Léa's, is read.
    EXPECT_EQ(cell(seasonTable(season, c.mode), 0, c.key), c.expected);
  }
}

TEST_F(MixedDetailTest, HeadersMarksAndTotalRow) {
  const SeasonTable average = seasonTable(season, SeasonMode::Average);
  const SeasonTable per30 = seasonTable(season, SeasonMode::Per30);

  EXPECT_FALSE(average.pointsMark);
  EXPECT_EQ(per30.pointsMark->fr, "per 30");
  EXPECT_EQ(seasonTable(season, SeasonMode::Total).pointsMark->fr, "total");
  // Column 0 is the name and 1 the games column, so points sit at 2.
  EXPECT_EQ(per30.columns[2].header.fr, "PTS/30");
  EXPECT_EQ(average.columns[1].header.fr, "Matchs");
  EXPECT_FALSE(hasColumn(average, "fd")) << "nobody drew a foul";

  ASSERT_EQ(average.rows.size(), 2u);
  EXPECT_EQ(average.rows[1].kind, "total");
  EXPECT_EQ(cell(average, 1, "name"), "TOTAL");
  EXPECT_EQ(cell(average, 1, "games"), "4");
  EXPECT_EQ(cell(average, 1, "pts"), "42") << "sums whatever the mode";
  EXPECT_EQ(cell(average, 1, "fg2"), "5/9");
  EXPECT_EQ(cell(average, 1, "eval"), "15.0");
  EXPECT_EQ(cell(average, 1, "pm"), "-");
}

// 5 assists and 0 turnovers give ∞; 0 and 0 give a dash; 7 / 4 = 1.75 rounds to 1.8; without a
// detailed game the ratio is a dash even with assists.
TEST(SeasonTableTest, AssistsPerTurnover) {
  const struct {
    double ast, tov;
    int detailedGames;
    const char* expected;
  } kCases[] = {{5, 0, 1, "∞"}, {0, 0, 1, "-"}, {7, 4, 1, "1.8"}, {5, 1, 0, "-"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.ast << "/" << c.tov << " over " << c.detailedGames);
    SeasonRow row;
    row.id = 8;
    row.games = 2;
    row.detailedGames = c.detailedGames;
    row.totals.ast = c.ast;
    row.totals.tov = c.tov;
    // SeasonRows built directly: the row, 2 matches counted and as many detailed matches as the
    // row has.
    EXPECT_EQ(cell(seasonTable({{row}, 2, c.detailedGames}, SeasonMode::Average), 0, "astto"),
              c.expected);
  }
}

// Inès played one score-sheet match: every column that needs detail is a dash on her row and on
// the total row, while points, minutes and fouls read per game.
TEST(SeasonTableTest, APlayerWithoutDetailedMatchShowsOnlyWhatScoreSheetsHold) {
  const Json roster = Json::array({{{"id", 5}, {"name", "Inès"}}});
  const Json matches = Json::array(
      {scoreSheet({line(5, "Inès", {{"min", 30}, {"pts", 9}, {"pm2", 3}, {"pa2", 3}, {"ftm", 3}, {"pf", 2}})})});
  const SeasonRows season = aggregateSeasonRows(viewsOf(matches), roster);

  for (SeasonMode mode : {SeasonMode::Average, SeasonMode::Total, SeasonMode::Per30}) {
    const SeasonTable table = seasonTable(season, mode);
    for (const char* key : {"fgpct", "fg2", "pct2", "fg3", "pct3", "ft", "pctft", "reb", "oreb",
                            "dreb", "ast", "stl", "blk", "tov", "eval", "ts", "astto", "pm"}) {
      SCOPED_TRACE(testing::Message() << modeName(mode) << " " << key);
      EXPECT_EQ(cell(table, 0, key), "-");
      EXPECT_EQ(cell(table, 1, key), "-") << "the total row, no counted match being detailed";
    }
  }
  const SeasonTable average = seasonTable(season, SeasonMode::Average);
  EXPECT_EQ(cell(average, 0, "pts"), "9.0");
  EXPECT_EQ(cell(average, 0, "min"), "30.0");
  EXPECT_EQ(cell(average, 0, "pf"), "2.0");
}

TEST(SeasonTableTest, PointsPer30WithoutMinutes) {
  SeasonRow row;
  row.games = 1;
  row.totals.pts = 6;

  // The sort gives this player 0 points per 30, but the cell shows a dash.
  EXPECT_EQ(cell(seasonTable({{row}, 1, 0}, SeasonMode::Per30), 0, "pts"), "-");
  EXPECT_EQ(cell(seasonTable({{row}, 1, 0}, SeasonMode::Average), 0, "pts"), "6.0");
}

// 7 over 2 detailed games averages +3.5; −3 in total mode keeps its sum; 0 is neither sign and
// reads muted.
TEST(SeasonTableTest, PlusMinusSignAndTone) {
  const struct {
    double pm;
    SeasonMode mode;
    const char* text;
    const char* tone;
  } kCases[] = {{7, SeasonMode::Average, "+3.5", "win"}, {-3, SeasonMode::Total, "-3", "loss"},
                {0, SeasonMode::Average, "0.0", "muted"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    SeasonRow row;
    row.games = row.detailedGames = 2;
    row.totals.pm = c.pm;
    const SeasonTable table = seasonTable({{row}, 2, 2}, c.mode);
    // Plus/minus is the last column.
    const std::size_t column = table.columns.size() - 1;
    ASSERT_EQ(std::string(table.columns[column].key), "pm");
    EXPECT_EQ(table.rows[0].cells[column].text, c.text);
    EXPECT_EQ(table.rows[0].cells[column].tone, c.tone);
  }
}

TEST(SeasonRowsTest, OnePersonOneRowWhateverTheNumber) {
  // Léa wore 7 and then 10; Zoé took the 7. An older row carries no uid, only Léa's name
  // written differently. #15 is a guest outside the roster.
  const Json roster = Json::array({{{"id", 10}, {"name", "Léa Martin"}, {"uid", "p_lea"}},
                                   {{"id", 7}, {"name", "Zoé Petit"}, {"uid", "p_zoe"}}});
  Json early = line(7, "Léa Martin", {{"pts", 4}});
  early["uid"] = "p_lea";
  Json zoe = line(7, "Zoé Petit", {{"pts", 2}});
  zoe["uid"] = "p_zoe";
  const Json matches = Json::array({
      scoreSheet({early}),
      scoreSheet({line(10, "LEA  martin", {{"pts", 6}}), zoe, line(15, "Invitée", {{"pts", 3}}),
                  line(12, "Absente", {{"pts", 0}})}),
  });

  // Léa's #7 line carries her uid and joins roster #10, so her row holds 4 + 6 = 10 points over 2
  // games and Zoé's #7 row only her own 2; guest #15 comes after the roster players.
  const SeasonRows season = aggregateSeasonRows(viewsOf(matches), roster);

  ASSERT_EQ(season.rows.size(), 3u) << "#12 never played";
  const struct {
    int id;
    const char* name;
    int games;
    double pts;
  } kExpected[] = {{10, "Léa Martin", 2, 10}, {7, "Zoé Petit", 1, 2}, {15, "Invitée", 1, 3}};
  for (std::size_t i = 0; i < season.rows.size(); ++i) {
    SCOPED_TRACE(kExpected[i].name);
    EXPECT_EQ(season.rows[i].id, kExpected[i].id);
    EXPECT_EQ(season.rows[i].name, kExpected[i].name);
    EXPECT_EQ(season.rows[i].games, kExpected[i].games);
    EXPECT_EQ(season.rows[i].totals.pts, kExpected[i].pts);
  }

  SeasonTableScope own;
  own.selfScopeId = 7;
  // Own scope 7 keeps the row numbered 7, Zoé's, not Léa's early #7 line, which belongs to row 10.
  const SeasonRows mine = aggregateSeasonRows(viewsOf(matches), roster, own);
  ASSERT_EQ(mine.rows.size(), 1u);
  EXPECT_EQ(mine.rows[0].name, "Zoé Petit");
}

TEST(SeasonRowsTest, AQuarterCountsOnlyMatchesWithAPlayByPlay) {
  const Json roster = Json::array({{{"id", 4}, {"name", "Léa"}}});
  const Json stored = line(4, "Léa", {{"pts", 10}, {"min", 20}, {"pm2", 5}, {"pa2", 5}});
  Json matches = Json::array();
  for (int i = 0; i < 10; ++i) matches.push_back(scoreSheet({stored}));
  Json withPbp = scoreSheet({stored});
  // Newest first, as stored: a basket in Q1, then a make and a miss in Q3.
  withPbp["pbp"] = Json::array({
      {{"time", "[Q3 7:00]"}, {"actionData", {{"type", "2PA"}, {"playerId", 4}}}},
      {{"time", "[Q3 8:00]"}, {"actionData", {{"type", "2PM"}, {"playerId", 4}}}},
      {{"time", "[Q1 9:00]"}, {"actionData", {{"type", "3PM"}, {"playerId", 4}}}},
  });
  matches.push_back(withPbp);
  matches.push_back(withPbp);
  SeasonTableScope q3;
  q3.period = 3;

  // Ten score sheets and two matches with a play-by-play; in Q3 only the latter two count, each
  // giving a made two-pointer and a missed one: 2 × 2 = 4 points and 2 of 4, 50 %.
  const SeasonRows season = aggregateSeasonRows(viewsOf(matches), roster, q3);

  EXPECT_EQ(season.matchesCounted, 2);
  ASSERT_EQ(season.rows.size(), 1u);
  EXPECT_EQ(season.rows[0].games, 2);
  EXPECT_EQ(season.rows[0].totals.pts, 4) << "the quarter's lines, not the stored ones";
  EXPECT_EQ(season.rows[0].totals.min, 20) << "on court the whole quarter";
  const SeasonTable table = seasonTable(season, SeasonMode::Average);
  // The total row's games read the 2 matches counted, not the 12 given.
  EXPECT_EQ(cell(table, 1, "games"), "2");
  EXPECT_EQ(cell(table, 0, "pct2"), "50%");
}

TEST(SeasonTableTest, TotalRowCountsMatchesAndSumsTheRowsShown) {
  const Json roster = Json::array({{{"id", 4}, {"name", "Léa"}}, {{"id", 5}, {"name", "Inès"}}});
  const Json both = recorded({line(4, "Léa", {{"pts", 4}, {"pm2", 2}, {"pa2", 3}, {"fd", 1}, {"pm", 5}}),
                              line(5, "Inès", {{"pts", 3}, {"pm3", 1}, {"pa3", 4}, {"dreb", 2}})});
  const Json matches = Json::array({both, both, scoreSheet({line(4, "Léa", {{"pts", 2}, {"pm2", 1}})})});

  // Léa's score-sheet basket counts in points (4 + 3 twice, + 2 = 16) but not in shooting: fg2 is
  // the detailed 4 of 6, fgpct (4 + 2) of (6 + 8) = 43 %. Evaluation per recorded match is Léa's 4
  // − 1 missed two = 3 plus Inès's 3 + 2 rebounds − 3 missed threes = 2, so 10 over two matches.
  const SeasonTable table = seasonTable(aggregateSeasonRows(viewsOf(matches), roster), SeasonMode::Average);

  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_TRUE(hasColumn(table, "fd")) << "someone drew a foul";
  const struct {
    const char* key;
    const char* expected;
  } kTotals[] = {{"games", "3"},     {"pts", "16"},     {"fg2", "4/6"},  {"fgpct", "43%"},
                 {"fg3", "2/8"},     {"reb", "4"},      {"fd", "2"},     {"eval", "10.0"},
                 {"astto", "-"},     {"pm", "-"}};
  for (const auto& c : kTotals) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(cell(table, 2, c.key), c.expected);
  }
}

TEST(SeasonTableTest, AnArchivedSeasonReadsAsWhenItWasCurrent) {
  const Json roster = Json::array({{{"id", 4}, {"name", "Léa"}}});
  Json forfeit = scoreSheet({line(4, "Léa", {{"pts", 20}})});
  forfeit["scoreUs"] = 20;
  forfeit["scoreOpp"] = 0;
  const Json matches = Json::array(
      {forfeit, recorded({line(4, "Léa", {{"pts", 7}, {"pm2", 2}, {"pa2", 5}, {"ftm", 3}, {"fta", 4}})}),
       scoreSheet({line(4, "Léa", {{"pts", 5}, {"min", 12}})})});
  const Json archives = {{"2024-2025", {{"history", matches}, {"roster", roster}}}};
  const Json later = Json::array({{{"id", 9}, {"name", "Zoé"}}});

  const Json noArchive = Json::object(), emptyHistory = Json::array();
  const SeasonModel current(matches, noArchive, "2024-2025", roster);
  // A season later: no current matches, a different roster, the old season only in archives.
  const SeasonModel closed(emptyHistory, archives, "2025-2026", later);
  const auto tableOf = [](const SeasonModel& model, const char* selection) {
    return seasonTable(aggregateSeasonRows(model.browseSeasonHistory(selection),
                                           model.browseSeasonRoster(selection)),
                       SeasonMode::Average);
  };
  const SeasonTable before = tableOf(current, "current");
  // The same matches read as the current season and, later, as an archive under a newer roster
  // must give identical cells.
  const SeasonTable after = tableOf(closed, "2024-2025");

  ASSERT_EQ(before.rows.size(), 2u);
  EXPECT_EQ(cell(before, 0, "games"), "2") << "the forfeit is not counted";
  // (7 + 5) / 2 = 6.0, with the 20-point forfeit left out.
  EXPECT_EQ(cell(before, 0, "pts"), "6.0");
  ASSERT_EQ(after.rows.size(), before.rows.size());
  for (std::size_t r = 0; r < before.rows.size(); ++r)
    for (std::size_t c = 0; c < before.columns.size(); ++c)
      EXPECT_EQ(after.rows[r].cells[c].text, before.rows[r].cells[c].text) << before.columns[c].key;
  EXPECT_TRUE(tableOf(closed, "2019-2020").rows.empty()) << "an archive no longer cached";
}

// Per 30 and total exclude each other: turning total on clears per30, and toggling total again
// returns to average.
TEST(SeasonModeTogglesTest, OneModeAtATime) {
  SeasonModeToggles toggles;
  EXPECT_EQ(toggles.mode(), SeasonMode::Average);
  EXPECT_EQ(seasonModeButton(toggles.mode()).fr, "Moyenne");

  toggles.togglePer30();
  EXPECT_EQ(toggles.mode(), SeasonMode::Per30);
  toggles.toggleTotal();
  EXPECT_EQ(toggles.mode(), SeasonMode::Total);
  EXPECT_FALSE(toggles.per30);
  EXPECT_EQ(seasonModeButton(toggles.mode()).fr, "Total");
  toggles.toggleTotal();
  EXPECT_EQ(toggles.mode(), SeasonMode::Average);
}

}  // namespace
}  // namespace troka::stats
