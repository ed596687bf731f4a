#include "stats/highlights.h"

#include <gtest/gtest.h>

namespace troka::stats {
namespace {

BoxRow row(int id, double pts, double reb, double stl, double pm, bool onCourt = true) {
  BoxRow r;
  r.id = id;
  r.stats.pts = pts;
  r.stats.dreb = reb;
  r.stats.stl = stl;
  r.stats.pm = pm;
  r.onCourt = onCourt;
  return r;
}

TEST(SummaryHighlightsTest, BestOfEachAndTheCardsLeftOut) {
  // Row 2 sat on the bench without a figure: not among those who played.
  const std::vector<BoxRow> rows = {row(4, 10, 3, 0, 0), row(5, 10, 7, 0, 0), row(6, 0, 0, 0, 0, false),
                                    row(7, 2, 0, 0, 0)};
  const std::vector<Highlight> cards = summaryHighlights(rows);
  ASSERT_EQ(cards.size(), 3u) << "no steals, and every +/- is 0";
  EXPECT_EQ(cards[0].kind, "pts");
  EXPECT_EQ(cards[0].row, 0u) << "the first in the order given";
  EXPECT_TRUE(cards[0].tied);
  EXPECT_EQ(cards[1].kind, "reb");
  EXPECT_EQ(cards[1].row, 1u);
  EXPECT_FALSE(cards[1].tied);
  EXPECT_EQ(cards[2].kind, "eval");
  EXPECT_EQ(cards[2].value, 17);

  // Plus/minus shows even when the best is negative, as long as they differ.
  const auto pm = summaryHighlights({row(4, 0, 0, 0, -2), row(5, 0, 0, 0, -6)});
  ASSERT_EQ(pm.size(), 1u);
  EXPECT_EQ(pm[0].kind, "pm");
  EXPECT_EQ(pm[0].value, -2);
  EXPECT_TRUE(summaryHighlights({}).empty());
}

}  // namespace
}  // namespace troka::stats
