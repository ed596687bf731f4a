// Classifications, totals, team bucket, opponent coverage and appearance tests on stored match
// records written as JSON.

#include <gtest/gtest.h>

#include <string>

#include "stats/appearance.h"
#include "stats/match_classification.h"
#include "stats/match_facts.h"
#include "stats/team_context.h"

namespace troka::stats {
namespace {

// Json::parse here throws on malformed text, so a typo in a case fails the test instead of reading
// as an empty record.
MatchFacts facts(const char* text) { return readMatch(Json::parse(text)); }

// In the cases below, a forfeit needs both scores readable, with one exactly 20 and the other
// exactly 0. 21-0, 0-0 and a missing, null, empty or malformed opponent score are not forfeits.
TEST(MatchClassification, Forfeits) {
  struct Case {
    const char* match;
    bool forfeit;
  } cases[] = {
      {R"({"scoreUs":20,"scoreOpp":0})", true},
      {R"({"scoreUs":0,"scoreOpp":20})", true},
      {R"({"scoreZOLT":20,"scoreOpp":0})", true},  // older records
      {R"({"scoreUs":"20","scoreOpp":" 0"})", true},
      {R"({"scoreUs":20.0,"scoreOpp":0})", true},
      {R"({"scoreUs":21,"scoreOpp":0})", false},
      {R"({"scoreUs":20,"scoreOpp":1})", false},
      {R"({"scoreUs":20})", false},
      {R"({"scoreUs":20,"scoreOpp":null})", false},
      {R"({"scoreUs":20,"scoreOpp":""})", false},  // an empty text is no score
      {R"({"scoreUs":20,"scoreOpp":"0-"})", false},
      {R"({"scoreUs":0,"scoreOpp":0})", false},
      {R"({"scoreUs":12,"scoreZOLT":20,"scoreOpp":0})", false},  // scoreUs comes first
  };
  // Streaming the record labels which case failed.
  for (const Case& c : cases) EXPECT_EQ(isForfeit(facts(c.match)), c.forfeit) << c.match;
}

TEST(MatchClassification, FilterDropsForfeitsAndPlaceholders) {
  // A placeholder is a true ffbbImported with no rows and no actions; missing arrays count as
  // empty.
  EXPECT_TRUE(isFfbbPlaceholder(facts(R"({"ffbbImported":true,"stats":[],"pbp":[]})")));
  EXPECT_TRUE(isFfbbPlaceholder(facts(R"({"ffbbImported":true})")));
  // {"id":4} is an object, so it becomes a row even without stats, and the record stops being a
  // placeholder.
  EXPECT_FALSE(isFfbbPlaceholder(facts(R"({"ffbbImported":true,"stats":[{"id":4}]})")));
  EXPECT_FALSE(isFfbbPlaceholder(facts(R"({"ffbbImported":true,"pbp":[{"id":"1"}]})")));
  EXPECT_FALSE(isFfbbPlaceholder(facts(R"({"ffbbImported":"yes","stats":[]})")));

  // Record 1 is a 20-0 forfeit, record 2 a placeholder and record 4 a forfeit written as texts.
  // Only records 3 and 5 remain.
  const Json season = Json::parse(R"([
    {"id":1,"scoreUs":20,"scoreOpp":0},
    {"id":2,"ffbbImported":true,"scoreUs":61,"scoreOpp":58,"stats":[]},
    {"id":3,"scoreUs":78,"scoreOpp":65,"stats":[{"id":4,"stats":{"pts":12}}]},
    {"id":4,"scoreUs":"0","scoreOpp":"20"},
    {"id":5,"scoreUs":54,"scoreOpp":60}
  ])");
  const Json kept = filterForfaits(season);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], season[2]);  // kept whole and in order
  EXPECT_EQ(kept[1]["id"], 5);
  // A non-array input gives an empty array.
  EXPECT_EQ(filterForfaits(Json::object()), Json::array());
}

// The two detail tests against a score-sheet match, and the cases where they disagree.
TEST(MatchClassification, DetailTests) {
  // shots, play and quick are the expected results of match_detail's shot test, its play test and
  // blocks::isDetailed. A perfect 12/12 line with nothing else looks like a score sheet and fails
  // all three. A play-by-play with at least one action passes all three.
  struct Case {
    const char* name;
    const char* match;
    bool shots, play, quick;
  } cases[] = {
      {"score sheet: 12/12, nothing else", R"({"stats":[{"stats":{"pts":24,"pm2":12,"pa2":12}}]})",
       false, false, false},
      {"one offensive rebound, no miss",
       R"({"stats":[{"stats":{"pm2":12,"pa2":12}},{"stats":{"oreb":1}}]})", false, true, true},
      {"missed threes only", R"({"stats":[{"stats":{"pm3":1,"pa3":4}}]})", true, false, false},
      {"missed two-pointer only", R"({"stats":[{"stats":{"pm2":1,"pa2":2}}]})", true, false, true},
      {"misses and a block", R"({"stats":[{"stats":{"pm3":1,"pa3":4}},{"stats":{"blk":1}}]})", true,
       true, false},
      {"missed free throw and a turnover", R"({"stats":[{"stats":{"ftm":1,"fta":2,"tov":1}}]})",
       true, true, false},
      {"miss in a row's fga only", R"({"stats":[{"stats":{"fga":3,"pm2":1,"ast":1}}]})", true, true,
       true},
      {"play-by-play", R"({"pbp":[{"id":"1"}],"stats":[{"stats":{"pm2":1,"pa2":1}}]})", true, true,
       true},
      {"no rows", R"({"pbp":[]})", false, false, false},
  };
  for (const Case& c : cases) {
    const MatchFacts m = facts(c.match);
    const match_detail::Coverage cov = match_detail::coverage(m);
    // cov.pbp simply mirrors whether any action was stored.
    EXPECT_EQ(cov.pbp, m.pbpSize > 0) << c.name;
    EXPECT_EQ(cov.shots, c.shots) << c.name;
    EXPECT_EQ(cov.play, c.play) << c.name;
    EXPECT_EQ(match_detail::hasShotDetail(m), c.shots) << c.name;
    // Both the match_detail and the plain classification need the shot test and the play test
    // together.
    EXPECT_EQ(match_detail::isDetailed(m), c.shots && c.play) << c.name;
    EXPECT_EQ(isDetailedMatch(m), c.shots && c.play) << c.name;
    EXPECT_EQ(blocks::isDetailed(m), c.quick) << c.name;
  }
}

TEST(MatchClassification, TeamEntryAndTotals) {
  // A match is a team entry when entry is "team" even with rows, or when usTeam is present and
  // there are no rows. usTeam with rows, or usTeam null, is not a team entry.
  EXPECT_TRUE(match_detail::isTeamEntry(facts(R"({"entry":"team","stats":[{"id":4}]})")));
  EXPECT_TRUE(match_detail::isTeamEntry(facts(R"({"usTeam":{"pts":60},"stats":[]})")));
  EXPECT_FALSE(match_detail::isTeamEntry(facts(R"({"usTeam":{"pts":60},"stats":[{"id":4}]})")));
  EXPECT_FALSE(match_detail::isTeamEntry(facts(R"({"usTeam":null,"stats":[]})")));

  // The second row's pts "x" adds nothing, and "not a row" is dropped by readMatch. Totals come
  // only from rows: pa2 10 + 1 = 11, oreb 3 + 2 = 5 without the bucket's 2, pf 2 + 1 = 3. usTeam's
  // 99 points are ignored because rows exist.
  const MatchFacts rows = facts(R"({
    "stats":[{"id":4,"stats":{"pts":20,"pm2":6,"pa2":10,"oreb":3,"pf":2,"fd":3,"min":30}},
             {"id":7,"stats":{"pts":"x","pm2":1,"pa2":1,"oreb":2,"pf":1}},
             "not a row"],
    "teamStats":{"us":{"oreb":2,"dreb":1,"tov":1,"techCoach":1}},
    "usTeam":{"pts":99}})");
  const Counters totals = match_detail::teamTotals(rows);
  EXPECT_EQ(totals.pts, 20);
  EXPECT_EQ(totals.pa2, 11);
  EXPECT_EQ(totals.oreb, 5);  // no team bucket
  EXPECT_EQ(totals.pf, 3);
  EXPECT_EQ(totals.fd, 0);  // not a summed counter
  EXPECT_EQ(totals.min, 0);
  const Counters aggregate = aggregateMatchStats(rows);
  EXPECT_EQ(aggregate.oreb, 5);
  // The aggregate sums rebounds like teamTotals but leaves fouls at 0.
  EXPECT_EQ(aggregate.pf, 0);  // fouls are not part of the aggregate

  const Counters fromTeamLine =
      match_detail::teamTotals(facts(R"({"stats":[],"usTeam":{"pts":61,"pa3":20,"fd":9}})"));
  EXPECT_EQ(fromTeamLine.pts, 61);
  EXPECT_EQ(fromTeamLine.pa3, 20);
  EXPECT_EQ(fromTeamLine.fd, 0);
  EXPECT_EQ(aggregateMatchStats(facts(R"({"stats":[],"usTeam":{"pts":61}})")).pts, 0);
}

TEST(TeamContext, BucketIsAddedWithoutCoachTechnicals) {
  const MatchFacts m = facts(R"({"teamStats":{"us":{"oreb":2,"dreb":1,"tov":1,"techCoach":1}}})");
  // teamStatsOf keeps the coach's technicals in the bucket, but addTeamStats does not add them to
  // pf.
  EXPECT_EQ(analytics::teamStatsOf(m), (TeamBucket{2, 1, 1, 1}));
  EXPECT_EQ(analytics::teamStatsOf(facts("{}")), (TeamBucket{}));

  Counters totals;
  totals.oreb = 10, totals.dreb = 20, totals.tov = 12, totals.pf = 18;
  // addTeamStats adds into the passed totals and returns the same object, giving oreb 10 + 2, dreb
  // 20 + 1 and tov 12 + 1.
  Counters& same = analytics::addTeamStats(totals, m);
  EXPECT_EQ(&same, &totals);
  EXPECT_EQ(totals.oreb, 12);
  EXPECT_EQ(totals.dreb, 21);
  EXPECT_EQ(totals.tov, 13);
  EXPECT_EQ(totals.pf, 18);
}

TEST(TeamContext, OpponentCoverage) {
  struct Case {
    const char* match;
    OppCoverage expected;
  } cases[] = {
      {R"({"oppCoverage":{"shots":true,"ft":true,"reb":true,"tov":true}})", {}},  // no opp totals
      {R"({"opp":{}})", {}},
      {R"({"opp":{"pa3":3,"ftm":1,"dreb":2,"tov":4}})", {true, true, true, true}},
      {R"({"opp":{"oreb":4},"oppCoverage":{"reb":false,"tov":true,"shots":null}})",
       {false, false, true, true}},
      {R"({"opp":{"pm2":5,"pa2":9},"oppCoverage":{"shots":null}})", {false, false, false, false}},
      {R"({"opp":{"pm2":5,"pa2":9},"oppCoverage":{"shots":"yes","ft":false}})", {}},
      {R"({"opp":{"fta":2},"oppCoverage":{"ft":false,"reb":true}})", {false, true, true, false}},
      {R"({"opp":{"fta":-2},"oppCoverage":"all"})", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(analytics::oppCoverage(facts(c.match)), c.expected) << c.match;

  const MatchFacts m =
      facts(R"({"opp":{"oreb":4},"oppCoverage":{"reb":false,"tov":true,"shots":null}})");
  using F = OppFamily;
  EXPECT_TRUE(analytics::oppCovers(m, {F::Rebounds, F::Turnovers}));
  // Adding Shots to the pair that passes turns the answer false.
  EXPECT_FALSE(analytics::oppCovers(m, {F::Shots, F::Rebounds, F::Turnovers}));
  EXPECT_FALSE(analytics::oppCovers(m, {F::FreeThrows}));
}

TEST(MatchFacts, PossessionsAndForgivingFields) {
  // Possessions accept only numbers, so "70" reads as 0, unlike a score. A stats object that is
  // not an array gives no rows, and a pbp text gives 0 actions. entry 7 gives "" and ffbbImported
  // 1 gives false.
  const MatchFacts m = facts(R"({"possessions":{"us":71.5,"opp":"70"},"stats":{"id":4},
                                 "pbp":"none","entry":7,"ffbbImported":1})");
  EXPECT_EQ(m.possessionsUs, 71.5);
  EXPECT_EQ(m.possessionsOpp, 0);
  EXPECT_TRUE(m.rows.empty());
  EXPECT_EQ(m.pbpSize, 0u);
  EXPECT_EQ(m.entry, "");
  EXPECT_FALSE(m.ffbbImported);
  // A null record gives no score at all.
  EXPECT_FALSE(readMatch(Json()).scoreUs);
}

// Each view's test on the same rows: the tests differ on purpose.
TEST(Appearance, EachViewItsOwnTest) {
  struct Case {
    const char* row;
    bool seasonTable, awards, records, comparator, distribution, card, boxScore;
  } cases[] = {
      {R"({"status":"bench","stats":{"dreb":4}})", false, false, true, false, true, false, false},
      {R"({"status":"court","stats":{}})", true, true, true, true, false, false, true},
      {R"({"status":"bench","stats":{"pa3":2}})", true, false, false, false, false, false, false},
      {R"({"status":"bench","stats":{"oreb":1}})", true, true, true, false, true, false, false},
      {R"({"status":"bench","stats":{"ast":1}})", true, true, true, false, true, false, false},
      {R"({"status":"bench","stats":{"timePlayed":40}})", false, false, false, false, true, true,
       true},
      {R"({"status":"bench","stats":{"min":3}})", true, true, true, true, true, true, true},
      {R"({"status":"bench","stats":{"pts":2}})", true, true, true, true, true, true, true},
      {R"({"status":"bench","stats":{"timePlayed":-1,"min":3}})", true, true, true, true, false,
       true, true},
      {R"({"status":"bench","stats":{"pf":2,"stl":1,"blk":1,"tov":1}})", false, false, false, false,
       false, false, false},
  };
  for (const Case& c : cases) {
    // The row is wrapped in a one-row record so it goes through readMatch and readRow as stored
    // rows do.
    const MatchFacts m = readMatch(Json{{"stats", Json::array({Json::parse(c.row)})}});
    ASSERT_EQ(m.rows.size(), 1u);
    const MatchRow& r = m.rows[0];
    EXPECT_EQ(appearance::inSeasonTable(r), c.seasonTable) << c.row;
    EXPECT_EQ(appearance::forAwards(r), c.awards) << c.row;
    EXPECT_EQ(appearance::inRecords(r), c.records) << c.row;
    EXPECT_EQ(appearance::inComparator(r), c.comparator) << c.row;
    EXPECT_EQ(appearance::inDistribution(r), c.distribution) << c.row;
    EXPECT_EQ(appearance::onPlayerCard(r), c.card) << c.row;
    EXPECT_EQ(appearance::inBoxScore(r), c.boxScore) << c.row;
  }
}

}  // namespace
}  // namespace troka::stats
