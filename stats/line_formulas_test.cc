// The formulas on stat lines and totals, against figures worked by hand on one player line L, his
// team T and the opponent O.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "stats/awards.h"
#include "stats/counters.h"
#include "stats/evaluation.h"
#include "stats/minutes.h"
#include "stats/player_shares.h"
#include "stats/possessions.h"
#include "stats/rates.h"

namespace troka::stats {
namespace {

using namespace analytics;
using std::nullopt;

// FGA 15, FGM 8.
Counters lineL() {
  Counters c;
  // For this line, the positive part of the evaluation is 35 (20 points, 8 rebounds, 4 assists, 2
  // steals, 1 block). It ends 15 + 0.44 × 4 + 3 = 19.76 possessions.
  c.pts = 20, c.pm2 = 6, c.pa2 = 10, c.pm3 = 2, c.pa3 = 5, c.ftm = 2, c.fta = 4;
  c.oreb = 3, c.dreb = 5, c.ast = 4, c.stl = 2, c.blk = 1, c.tov = 3, c.pf = 2, c.fd = 3;
  return c;
}

// FGA 60 (45 + 15), FGM 25 (20 + 5).
Counters teamT() {
  Counters c;
  // T ends 60 + 0.44 × 20 + 15 = 83.8 possessions and makes 25 field goals, the figures the usage
  // and assist cases are worked from.
  c.pa2 = 45, c.pm2 = 20, c.pa3 = 15, c.pm3 = 5, c.fta = 20, c.tov = 15;
  return c;
}

Counters oppO() {
  Counters c;
  // O has 17 rebounds against L's 8, and its 40 two-point attempts are the base of the block
  // share.
  c.pts = 18, c.oreb = 5, c.dreb = 12, c.pa2 = 40;
  return c;
}

// .value() throws when the text is not a JSON object, so a malformed fixture fails the test rather
// than reading as zeros.
Counters fromJson(const char* text) { return readCounters(Json::parse(text)).value(); }

TEST(Evaluation, ClassicPirAndLineup) {
  EXPECT_DOUBLE_EQ(calcEVAL(lineL()), 23);  // 35 − 4 − 3 − 2 − 3
  EXPECT_DOUBLE_EQ(pir(lineL()), 21);
  EXPECT_DOUBLE_EQ(lineupEva(lineL(), 1), 23);  // 38 − (7 + 2 + 3 + 2 + 1)

  // Perfect shooting and nothing else: the evaluation and PIR both equal the 10 points.
  Counters perfect = fromJson(R"({"pts":10,"pm2":5,"pa2":5})");
  EXPECT_DOUBLE_EQ(calcEVAL(perfect), 10);
  EXPECT_DOUBLE_EQ(pir(perfect), 10);
  perfect.pf = 2;  // fouls weigh on PIR only
  EXPECT_DOUBLE_EQ(calcEVAL(perfect), 10);
  EXPECT_DOUBLE_EQ(pir(perfect), 8);
}

// Absent, null, text and boolean counters all count as 0; a record that is not an object is none.
TEST(Counters, ForgivingReader) {
  // The string "12" and the boolean true read as 0, like null, while 3.0 reads as 3 and fga is
  // kept for the fallback.
  const Counters c = fromJson(R"({"pts":"12","pm2":null,"pa2":true,"ast":3.0,"fga":9})");
  EXPECT_EQ(c.pts, 0);
  EXPECT_EQ(c.pa2, 0);
  EXPECT_EQ(c.ast, 3);
  EXPECT_EQ(c.fieldGoalAttempts(), 9);  // no 2/3 split: the stored fga
  EXPECT_EQ(c.shotAttempts(), 0);
  // A null value and an array are not objects, so both give nullopt.
  EXPECT_FALSE(readCounters(Json()));
  EXPECT_FALSE(readCounters(Json::array()));
}

// One formula under test, named for failure messages; an empty `expected` means the formula must
// give no value.
struct FormulaCase {
  std::string name;
  std::function<std::optional<double>()> formula;
  std::optional<double> expected;
};

void expectAll(const std::vector<FormulaCase>& cases) {
  for (const FormulaCase& c : cases) {
    const std::optional<double> got = c.formula();
    if (!c.expected) {
      // The message, and with it *got, is evaluated only when the check fails, which is exactly
      // when got holds a value.
      EXPECT_FALSE(got) << c.name << " gave " << *got;
    } else {
      // ASSERT returns from expectAll, so a missing value skips the remaining cases of that list.
      ASSERT_TRUE(got) << c.name << " has no value";
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.name;
    }
  }
}

TEST(Rates, HandWorkedAndNoValueEdges) {
  const Counters L = lineL(), O = oppO();
  // fgaOnly has a stored fga of 10 and no 2/3 split. ftRate falls back to it (4 / 10 = 40), while
  // threeRate and points per shot give no value.
  const Counters fgaOnly = fromJson(R"({"fga":10,"fta":4})");
  const Counters oneShot = fromJson(R"({"pa2":1})");
  const Counters twoShots = fromJson(R"({"pts":2,"pm2":1,"pa2":2})");
  // (18 + 0.5 × 5) / 40 = 51.25 rounds half up to 51.3. The ast/tov case 23 / 40 = 0.575 → 0.58
  // checks the same rounding at two decimals.
  const Counters efgTie = fromJson(R"({"pm2":13,"pa2":30,"pm3":5,"pa3":10})");
  const Counters noTurnover = fromJson(R"({"ast":5})");
  // Expected figures are the rounded values the formulas return. For L: ts 20 / (2 × 16.76) =
  // 59.66 → 59.7, efg (8 + 0.5 × 2) / 15 = 60, tov 3 / 19.76 = 15.18 → 15.2, ftRate 4 / 15 → 26.7,
  // three rate 5 / 15 → 33.3, reb 8 / (8 + 17) = 32, pp2PA 2 × 6 / 10 = 1.2, pp3PA 3 × 2 / 5 =
  // 1.2. Offensive rebounds: 23 / (23 + 57) = 28.75 → 28.8.
  expectAll({
      {"ts L", [&] { return tsPct(L); }, 59.7},  // 20 / 33.52
      {"ts missing", [] { return tsPct(nullopt); }, nullopt},
      {"ts 1 attempt", [&] { return tsPct(oneShot); }, nullopt},  // D = 1 < 2
      {"ts 2 attempts", [&] { return tsPct(twoShots); }, 50.0},
      {"efg L", [&] { return efgPct(L); }, 60.0},
      {"efg 2/4 one three", [] { return efgPct(fromJson(R"({"pm2":1,"pa2":2,"pm3":1,"pa3":2})")); },
       62.5},
      {"efg tie 51.25", [&] { return efgPct(efgTie); }, 51.3},
      {"efg no attempt", [] { return efgPct(Counters{}); }, nullopt},
      {"tov L", [&] { return tovPct(L); }, 15.2},  // 3 / 19.76
      {"tov nothing", [] { return tovPct(Counters{}); }, nullopt},
      {"ftRate L", [&] { return ftRate(L); }, 26.7},
      {"ftRate fga fallback", [&] { return ftRate(fgaOnly); }, 40.0},
      {"threeRate L", [&] { return threeRate(L); }, 33.3},
      {"threeRate ignores fga", [&] { return threeRate(fgaOnly); }, nullopt},
      {"orb 3 vs 7", [] { return orbPct(3, 7); }, 30.0},
      {"orb 23 vs 57", [] { return orbPct(23, 57); }, 28.8},  // 28.75
      {"orb no opponent", [] { return orbPct(4, nullopt); }, nullopt},
      {"orb infinite opponent", [] { return orbPct(4, INFINITY); }, nullopt},
      {"orb 0 vs 0", [] { return orbPct(0, 0); }, nullopt},
      {"drb 5 vs 5", [] { return drbPct(5, 5); }, 50.0},
      {"reb L vs O", [&] { return rebPct(L, O); }, 32.0},  // 8 / 25
      {"reb no opponent", [&] { return rebPct(L, nullopt); }, nullopt},
      {"reb none at all", [] { return rebPct(Counters{}, Counters{}); }, nullopt},
      {"ast/tov L", [&] { return astTovRatio(L); }, 1.33},
      {"ast/tov tie", [] { return astTovRatio(fromJson(R"({"ast":23,"tov":40})")); }, 0.58},
      {"ast/tov no turnover", [&] { return astTovRatio(noTurnover); }, nullopt},
      {"stl/tov L", [&] { return stlTovRatio(L); }, 0.67},
      {"pp FTA L", [&] { return ppFTA(L); }, 0.5},
      {"pp 2PA L", [&] { return pp2PA(L); }, 1.2},
      {"pp 3PA L", [&] { return pp3PA(L); }, 1.2},
      {"pp 3PA none", [] { return pp3PA(Counters{}); }, nullopt},
      {"points per shot L", [&] { return pointsPerShot(L); }, 1.33},
      {"points per shot ignores fga", [&] { return pointsPerShot(fgaOnly); }, nullopt},
  });
}

TEST(Possessions, EstimatesRatingsAndSplit) {
  const Counters L = lineL();
  // The estimate is 15 + 1.76 − 3 offensive rebounds + 3 turnovers = 16.76; ended possessions
  // leave the offensive rebounds out, giving 19.76.
  EXPECT_DOUBLE_EQ(estPossessions(L), 16.76);
  EXPECT_DOUBLE_EQ(endedPossessions(L), 19.76);
  EXPECT_EQ(estPossessions(nullopt), 0);
  EXPECT_EQ(endedPossessions(nullopt), 0);

  const Counters reboundsOnly = fromJson(R"({"pts":2,"pa2":1,"oreb":3})");  // estimate −2
  // Offensive rating is 100 × points / possessions. A counted value above zero is used (2000 / 20
  // = 100); any other value falls back to the estimate (2000 / 16.76 = 119.33 → 119.3). The
  // defensive case is 100 × 18 / 20 = 90.
  expectAll({
      {"off counted 0: estimate", [&] { return offRating(L, 0); }, 119.3},  // 2000 / 16.76
      {"off counted", [&] { return offRating(L, 20); }, 100.0},
      {"off counted negative: estimate", [&] { return offRating(L, -5); }, 119.3},
      {"off counted NaN: estimate", [&] { return offRating(L, NAN); }, 119.3},
      {"off absent: estimate", [&] { return offRating(L, nullopt); }, 119.3},
      {"off missing record", [] { return offRating(nullopt, 50); }, nullopt},
      {"off estimate not positive", [&] { return offRating(reboundsOnly, nullopt); }, nullopt},
      {"def O over 20", [] { return defRating(oppO(), 20); }, 90.0},
      {"net", [] { return netRating(105.2, 98.7); }, 6.5},
      {"net one missing", [] { return netRating(105.2, nullopt); }, nullopt},
      {"net not finite", [] { return netRating(INFINITY, 98.7); }, nullopt},
  });

  // The split is total, made-shot share and the rest, so 17 − 9 = 8. In the last case, 6 − 4 = 2
  // possessions cap the 4 made baskets at 2.
  EXPECT_EQ(calcPossessions(L), (PossessionSplit{17, 9, 8}));  // r(16.76), r(8 + 0.88)
  // No fga fallback, and never below zero.
  EXPECT_EQ(calcPossessions(fromJson(R"({"fga":30,"oreb":4})")), (PossessionSplit{0, 0, 0}));
  // Free throws without attempts stored add nothing to the made share.
  EXPECT_EQ(calcPossessions(fromJson(R"({"pm2":3,"pa2":3,"ftm":2})")), (PossessionSplit{3, 3, 0}));
  // Made share capped by the total when offensive rebounds eat the possessions.
  EXPECT_EQ(calcPossessions(fromJson(R"({"pm2":4,"pa2":6,"oreb":4})")), (PossessionSplit{2, 2, 0}));
}

TEST(PlayerShares, HandWorkedAndMinimumTime) {
  const Counters L = lineL(), T = teamT(), O = oppO();
  // Team time / 5 = 40. Assists: 100 × 4 / (30 / 40 × 25 − 8) = 37.2. Steals: 100 × 2 × 40 / (30 ×
  // 70) = 3.81 → 3.8. Blocks: 100 × 1 × 40 / (30 × 40) = 3.33 → 3.3. Exactly one minute gives 1976
  // / 2.095 = 943.2, and less gives no value.
  expectAll({
      {"usage", [&] { return usagePct(L, T, 30, 200); }, 31.4},  // 1976 / 62.85
      {"usage half a minute", [&] { return usagePct(L, T, 0.5, 200); }, nullopt},
      {"usage exactly one minute", [&] { return usagePct(L, T, 1, 200); }, 943.2},
      {"usage no team time", [&] { return usagePct(L, T, 30, 0); }, nullopt},
      {"usage no team record", [&] { return usagePct(L, nullopt, 30, 200); }, nullopt},
      {"usage team ended nothing", [&] { return usagePct(L, Counters{}, 30, 200); }, nullopt},
      {"ast", [&] { return astPct(L, T, 30, 200); }, 37.2},                       // 400 / 10.75
      {"ast no teammate basket", [&] { return astPct(L, L, 5, 200); }, nullopt},  // 1 − 8 < 0
      {"stl", [&] { return stlPct(L, 70, 30, 200); }, 3.8},
      {"stl no opponent possession", [&] { return stlPct(L, 0, 30, 200); }, nullopt},
      {"stl player missing", [] { return stlPct(nullopt, 70, 30, 200); }, nullopt},
      {"blk", [&] { return blkPct(L, O, 30, 200); }, 3.3},
      {"blk opponent without twos", [&] { return blkPct(L, Counters{}, 30, 200); }, nullopt},
      {"blk opponent missing", [&] { return blkPct(L, nullopt, 30, 200); }, nullopt},
  });
}

TEST(Minutes, FibaMinutesAtTheEdges) {
  struct Case {
    double seconds;
    int gameMinutes;
    int expected;
  } cases[] = {
      // clang-format off
      {0, 0, 0}, {-5, 0, 0}, {NAN, 0, 0}, {INFINITY, 0, 0},           // no time on court
      {0.4, 0, 1}, {29, 0, 1}, {89, 0, 1},                             // any time is a minute
      {89.5, 0, 2}, {90, 0, 2}, {1800, 40, 30},
      {2390, 40, 39}, {2399.4, 40, 39}, {2400, 40, 40},                // the full game only
      {2430, 40, 41},                                                  // overtime
      {2390, 0, 40},                                                   // no game length, no cap
      {30, 1, 1},                             // a one-minute game still credits a minute
      // clang-format on
  };
  // The cases round to the nearest minute (89 s → 1, 89.5 s → 2) and give at least 1 for any time
  // on court. They stay under the game length until the full length is played: 2399.4 s of a
  // 40-minute game gives 39, and 2430 s gives 41.
  for (const Case& c : cases)
    EXPECT_EQ(fibaMinutes(c.seconds, c.gameMinutes), c.expected)
        << c.seconds << " s in " << c.gameMinutes << " min";
}

TEST(Minutes, PerGameAndPerMinute) {
  // per30's base reads as minutes (20 × 30 / 25 = 24) and per40's as seconds (20 × 2400 / 1500 =
  // 32); a zero base gives no value for all three.
  EXPECT_DOUBLE_EQ(*per30(20, 25), 24.0);
  EXPECT_DOUBLE_EQ(*per40(20, 1500), 32.0);
  EXPECT_DOUBLE_EQ(*perGame(45, 6), 7.5);
  EXPECT_FALSE(per30(20, 0));
  EXPECT_FALSE(per40(20, 0));
  EXPECT_FALSE(perGame(20, 0));

  // Stored seconds win over whole minutes, and minutes alone count 60 seconds each.
  EXPECT_EQ(courtSeconds(fromJson(R"({"timePlayed":425,"min":7})")), 425);
  EXPECT_EQ(courtSeconds(fromJson(R"({"min":12})")), 720);
}

TEST(Awards, MvpBaseAndPresence) {
  // full doubles every count of half. The base stays 11.15, but the score scales with the first
  // count over the season count: 11.15 × 10 / 20 = 5.575, and 11.15 × 10 / 1 = 111.5 with no
  // season count.
  const AwardAggregate half{10, 8, 120, 150, 32, 48, 12, 4};
  const AwardAggregate full{20, 16, 240, 300, 64, 96, 24, 8};  // the same averages
  EXPECT_DOUBLE_EQ(awards::mvpBase(half), 11.15);              // 6 + 3.75 + 0.6 + 0.6 + 0.2
  EXPECT_DOUBLE_EQ(awards::mvpScore(half, 20), 5.575);
  EXPECT_DOUBLE_EQ(awards::mvpScore(full, 20), 2 * awards::mvpScore(half, 20));

  EXPECT_EQ(awards::mvpBase(nullopt), 0);
  EXPECT_EQ(awards::mvpScore(nullopt, 20), 0);
  // No season count: the factor's denominator is 1, never a division by zero or NaN.
  EXPECT_DOUBLE_EQ(awards::mvpScore(half, 0), 111.5);
  EXPECT_DOUBLE_EQ(awards::mvpScore(half, NAN), 111.5);
  // No game at all: divided by 1 rather than by 0.
  const AwardAggregate none{0, 0, 0, 5, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(awards::mvpBase(none), 1.25);
  EXPECT_EQ(awards::mvpScore(none, 20), 0);
}

}  // namespace
}  // namespace troka::stats
