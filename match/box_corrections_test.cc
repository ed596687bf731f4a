/*
 * Checks typed times against their seconds, and checks that applyCorrections writes only
 * correctable fields into the row with the matching id.
 */
#include "match/box_corrections.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(BoxCorrectionsTest, TypedTimes) {
  const struct {
    const char* typed;
    int seconds;
  } cases[] = {{"12:75", 779}, {"7", 420}, {"0:05", 5}, {"abc", 0}, {"1:2:3", 0}, {"", 0}, {"-3", 0}, {"1234:00", 0}};
  for (const auto& c : cases) EXPECT_EQ(correctedSeconds(c.typed), c.seconds) << c.typed;
}

TEST(BoxCorrectionsTest, WritesIntoTheRowOfThatNumberOnly) {
  Json rows = {{{"id", 4}, {"stats", {{"pts", 2}, {"pm2", 1}, {"pa2", 1}}}}, {{"id", 5}, {"stats", {{"pts", 1}}}}};
  const Corrections typed = {{{4, "pa2"}, "3"}, {{4, "time"}, "12:75"}, {{4, "ast"}, "beaucoup"},
                             {{4, "scoreUs"}, "99"}, {{9, "pts"}, "40"}};
  // Three for row 4: pa2, time and ast. scoreUs is not correctable and row 9 does not exist.
  EXPECT_EQ(applyCorrections(rows, typed), 3);
  const Json& line = rows[0]["stats"];
  EXPECT_EQ(line["pa2"], 3);
  EXPECT_EQ(line["pts"], 2) << "points are not recomputed from the shots";
  EXPECT_EQ(line["timePlayed"], 779);
  EXPECT_EQ(line["min"], 13);
  EXPECT_EQ(line["ast"], 0) << "a value that is not a number is 0";
  EXPECT_FALSE(line.contains("scoreUs"));
  EXPECT_EQ(rows[1]["stats"], Json({{"pts", 1}}));
}

}  // namespace
}  // namespace troka::match
