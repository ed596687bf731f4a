/*
 * Checks roundHalfUp on ties and signs, and the display texts built on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stats/display.h"
#include "stats/rounding.h"

namespace troka::stats {
namespace {

// Ties a plain floor(x·10^k + 0.5) misses on doubles, and the half-up direction on both signs.
TEST(RoundHalfUp, ExactTiesGoUpwards) {
  struct Case {
    double x;
    int decimals;
    double expected;
  } cases[] = {
      {23.0 / 40, 2, 0.58},                  // 0.57499999… as a double
      {23.0 / 80 * 100, 1, 28.8},            // 28.75 %
      {(18 + 0.5 * 5) / 40 * 100, 1, 51.3},  // eFG of 18/40 with 5 threes: 51.25
      {1.005, 2, 1.01},
      {2.5, 0, 3},
      {-2.5, 0, -2},
      {-0.575, 2, -0.57},
      {0.574, 2, 0.57},
      {16.76, 0, 17},
      {119.33174, 1, 119.3},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(roundHalfUp(c.x, c.decimals), c.expected) << c.x << " to " << c.decimals;
  // −0.04 rounds to −0, which the + 0.0 in roundHalfUp clears.
  EXPECT_FALSE(std::signbit(roundHalfUp(-0.04, 1)));  // no negative zero
  EXPECT_TRUE(std::isnan(roundHalfUp(std::nan(""), 1)));
}

TEST(Display, PercentSignedAndTimeTexts) {
  EXPECT_EQ(getPct(3, 4), "75%");
  // Whole percentages round half up; a zero or negative denominator is expected to give "-".
  EXPECT_EQ(getPct(1, 8), "13%");  // 12.5 rounds up
  EXPECT_EQ(getPct(23, 40), "58%");
  EXPECT_EQ(getPct(0, 5), "0%");
  EXPECT_EQ(getPct(0, 0), "-");
  EXPECT_EQ(getPct(2, -1), "-");

  EXPECT_EQ(formatPM(5), "+5");
  EXPECT_EQ(formatPM(0), "0");
  // A negative zero is expected to print unsigned.
  EXPECT_EQ(formatPM(-0.0), "0");
  EXPECT_EQ(formatPM(-3), "-3");
  EXPECT_EQ(formatPM(2.5), "+2.5");

  EXPECT_EQ(formatCourtTime(425), "7:05");
  EXPECT_EQ(formatCourtTime(720), "12:00");
  // Expected: fractions of a second are dropped, negatives show 0:00, and minutes past 59 do not
  // wrap.
  EXPECT_EQ(formatCourtTime(59.9), "0:59");
  EXPECT_EQ(formatCourtTime(0), "0:00");
  EXPECT_EQ(formatCourtTime(-4), "0:00");
  EXPECT_EQ(formatCourtTime(2700), "45:00");

  EXPECT_EQ(formatOneDecimal(12), "12.0");
  EXPECT_EQ(formatOneDecimal(7.0 / 4), "1.8");
  EXPECT_EQ(formatOneDecimal(-0.04), "0.0");
  // Half upwards on a negative tie: −1.25 gives −1.2.
  EXPECT_EQ(formatOneDecimal(-1.25), "-1.2");
}

}  // namespace
}  // namespace troka::stats
