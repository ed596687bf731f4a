/*
 * Checks matchCsv and matchCsvFileName against one small match record built by smallMatch. The
 * first test compares exact bytes with a hand-written text, including a null record that gives
 * only the byte-order mark and the header. The second test writes the same CSV to a temporary file
 * and reads it back with Python's csv module through popen. That way an independent reader
 * confirms the quoting, the byte-order mark and the CR LF line ends.
 */
#include "stats/match_csv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace troka::stats {
namespace {

// The names cover each quoting case: embedded double quotes, a leading "=", and a ";" inside the
// name. "Absent" has an empty stats object, and the expected text has no line for that player.
Json smallMatch() {
  const auto player = [](const char* name, const char* status, Json stats) {
    return Json{{"name", name}, {"status", status}, {"stats", std::move(stats)}};
  };
  return {{"opponent", "Saint-Jean / Loire"},
          {"date", "14/03/2026 20:30"},
          {"stats",
           {player("Léa \"La Flèche\" Martin", "court",
                   {{"pts", 12}, {"pm2", 3}, {"pa2", 5}, {"pm3", 1}, {"pa3", 3}, {"ftm", 3}, {"fta", 4},
                    {"oreb", 1}, {"dreb", 4}, {"ast", 5}, {"stl", 2}, {"tov", 3}, {"pf", 2}, {"fd", 4},
                    {"pm", 7}, {"timePlayed", 1505}}),
            player("=SOMME(A1)", "bench", {{"ast", 1}}),
            player("Absent", "bench", Json::object()),
            player("Zoé; Bis", "bench", {{"pts", 20}, {"pm2", 10}, {"pa2", 10}, {"pm", -3}, {"timePlayed", 600}})}}};
}

TEST(MatchCsvTest, TheFileIsExactlyAsWrittenByHand) {
  // Rows come out in the order Zoé (20 pts), Léa (12), then the formula name (0). Léa's figures
  // trace as follows: MIN 25:05 is 1505 s, REB 5 is 1 + 4, and EVAL 16 is 12 + 5 + 5 + 2 minus 4
  // missed shots, 1 missed free throw and 3 turnovers.
  const std::string expected =
      "\xEF\xBB\xBF"
      "Joueur;MIN;PTS;2PM;2PA;3PM;3PA;FTM;FTA;REB;OREB;DREB;AST;STL;BLK;TOV;PF;FD;EVAL;+/-\r\n"
      "\"Zoé; Bis\";10:00;20;10;10;0;0;0;0;0;0;0;0;0;0;0;0;0;20;-3\r\n"
      "\"Léa \"\"La Flèche\"\" Martin\";25:05;12;3;5;1;3;3;4;5;1;4;5;2;0;3;2;4;16;7\r\n"
      "'=SOMME(A1);0:00;0;0;0;0;0;0;0;0;0;0;1;0;0;0;0;0;1;0\r\n";
  EXPECT_EQ(matchCsv(smallMatch()), expected);
  // Spaces become "_", and "/" and ":" become "-", so "14/03/2026 20:30" turns into
  // "14-03-2026_20-30".
  EXPECT_EQ(matchCsvFileName("TROKA BC", smallMatch()), "TROKA_BC_vs_Saint-Jean_-_Loire_14-03-2026_20-30.csv");
  EXPECT_EQ(matchCsv(Json()), "\xEF\xBB\xBF"
                              "Joueur;MIN;PTS;2PM;2PA;3PM;3PA;FTM;FTA;REB;OREB;DREB;AST;STL;BLK;TOV;PF;FD;EVAL;+/-\r\n");
}

// What a spreadsheet's reader sees: Python's csv module with ";" reads the same cells back.
TEST(MatchCsvTest, PythonsCsvReaderReadsTheSameRows) {
  // The process id in the directory name keeps concurrent runs from sharing a file.
  const auto dir = std::filesystem::temp_directory_path() / ("troka-csv-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "match.csv";
  // Binary mode writes the CR LF bytes exactly as matchCsv produced them.
  std::ofstream(file, std::ios::binary) << matchCsv(smallMatch());
  // utf-8-sig drops the byte-order mark, so the first cell reads "Joueur". newline='' lets the csv
  // reader handle CR LF and quoted fields itself.
  const std::string command =
      "python3 -c \"import csv,json,sys; f=open(sys.argv[1], encoding='utf-8-sig', newline='');"
      " print(json.dumps([r for r in csv.reader(f, delimiter=';')]))\" " + file.string();
  // pclose as the deleter closes the pipe on every return, including the early returns of a failed
  // ASSERT.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string text;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe.get())) text.append(buf, n);
  std::filesystem::remove_all(dir);
  // The false argument turns unparsable output into a non-array value instead of an exception, so
  // the next line can print the raw text.
  const Json rows = Json::parse(text, nullptr, false);
  ASSERT_TRUE(rows.is_array()) << text;
  // The four rows are the header plus three players; the player with empty stats is not written.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0], "Joueur");
  EXPECT_EQ(rows[1][0], "Zoé; Bis");
  EXPECT_EQ(rows[2][0], "Léa \"La Flèche\" Martin");
  // The leading apostrophe stays part of the cell text.
  EXPECT_EQ(rows[3][0], "'=SOMME(A1)");
  EXPECT_EQ(rows[2][1], "25:05");
  EXPECT_EQ(rows[2].size(), 20u);
}

}  // namespace
}  // namespace troka::stats
