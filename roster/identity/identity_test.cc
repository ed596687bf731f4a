/*
 * Exercises the identity module through its free functions and the PlayerIdentity class: name
 * normalisation, uid generation, identity keys, the ordered rules of sameIdentity, finding a
 * roster player's row in a match across seasons, stamping uids, healing jersey-number mismatches
 * in match data, and choosing which archived rows count as prior appearances. Each PlayerIdentity
 * test calls setRoster first, because ambiguous first names and uid lookups come from the roster
 * it holds. The table tests use SCOPED_TRACE so that a failing case names its input.
 */
#include "roster/identity/identity.h"

#include <gtest/gtest.h>

#include <regex>

namespace troka::identity {
namespace {

// The cases show what normalisation does: it lowercases, strips accents, turns hyphens into
// spaces, drops straight and curly apostrophes, and collapses and trims whitespace. An empty input
// stays empty.
TEST(NormNameTest, Table) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"  Léo  D'Alembert ", "leo dalembert"},
      {"Jean-Édouard Martin", "jean edouard martin"},
      {"JEAN EDOUARD   MARTIN", "jean edouard martin"},
      {"O’Neil", "oneil"},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(normName(c.in), c.out);
  }
}

TEST(UidTest, NewUidIsAPrefixedVersion4Uuid) {
  const std::string uid = newUid();
  // The pattern is the "p_" prefix, then a UUID whose version digit is 4 and whose variant digit
  // is one of 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(uid, std::regex("p_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << uid;
  // Two successive calls must differ.
  EXPECT_NE(newUid(), uid);
}

// A licence, from licenseNumber or license, is trimmed, uppercased and prefixed "L:", and it wins
// even when a name is present. Without one, the key is "N:" plus the normalised name.
TEST(KeyTest, LicenceElseName) {
  EXPECT_EQ(keyOf({{"licenseNumber", " ab123 "}, {"name", "X"}}), "L:AB123");
  EXPECT_EQ(keyOf({{"license", "vt9"}}), "L:VT9");
  EXPECT_EQ(keyOf({{"name", "Léo Martin"}}), "N:leo martin");
}

// The rules apply in priority order: uid, then licence, then normalised name, then a
// first-name-only entry against the first word of a full name. Each case is checked in both
// argument orders, so the relation must be symmetric. A null Json never matches.
TEST(SameIdentityTest, RulesInOrder) {
  const std::set<std::string> none;
  const struct {
    const char* what;
    Json a, b;
    bool same;
  } kCases[] = {
      {"different uids beat equal names", {{"uid", "p_1"}, {"name", "Léo Martin"}},
       {{"uid", "p_2"}, {"name", "Leo Martin"}}, false},
      {"equal uids beat different names", {{"uid", "p_1"}, {"name", "A"}}, {{"uid", "p_1"}, {"name", "B"}}, true},
      {"different licences beat equal names", {{"licenseNumber", "A1"}, {"name", "Léo Martin"}},
       {{"license", "a2"}, {"name", "Leo Martin"}}, false},
      {"equal licences, case aside", {{"licenseNumber", "ab1"}, {"name", "X"}},
       {{"licenseNumber", "AB1"}, {"name", "Y"}}, true},
      {"accents, hyphen and capitals", {{"name", "Jean-Édouard Martin"}},
       {{"name", "JEAN EDOUARD MARTIN"}}, true},
      {"first-name-only against a full name", {{"name", "Léo"}},
       {{"name", "Leo Martin"}, {"lastName", "Martin"}}, true},
      {"two first-name-only entries", {{"name", "Léo"}}, {{"name", "Leon"}}, false},
      {"nothing in common", {{"name", "Léo Martin"}}, {{"name", "Paul Martin"}}, false},
      {"missing entry", {{"name", "Léo"}}, Json(), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sameIdentity(c.a, c.b, none), c.same);
    EXPECT_EQ(sameIdentity(c.b, c.a, none), c.same);
  }
}

// Two roster players share the normalised first name "leo", so the first-name-only archived "Leo"
// is attributed to neither. Once the roster is reduced to one of them, setRoster recomputes the
// ambiguous set and the match returns.
TEST(SameIdentityTest, AmbiguousFirstNameMatchesNobody) {
  PlayerIdentity ids;
  ids.setRoster({{{"id", 4}, {"uid", "p_a"}, {"name", "Léo Martin"}, {"lastName", "Martin"}},
                 {{"id", 5}, {"uid", "p_b"}, {"name", "Leo Durand"}, {"lastName", "Durand"}}});
  const Json archived = {{"id", 9}, {"name", "Leo"}};

  EXPECT_EQ(ids.ambiguousFirsts(), std::set<std::string>{"leo"});
  EXPECT_FALSE(ids.sameIdentity(archived, ids.roster()[0]));
  EXPECT_FALSE(ids.sameIdentity(archived, ids.roster()[1]));

  ids.setRoster(Json::array({ids.roster()[0]}));
  EXPECT_TRUE(ids.ambiguousFirsts().empty());
  EXPECT_TRUE(ids.sameIdentity(archived, ids.roster()[0]));
}

// One player renumbered between seasons: Léo wore #7 in an archived season and #17 now.
TEST(FindInMatchTest, ArchivedMatchTakesTheSameNameNotTheSameNumber) {
  PlayerIdentity ids;
  const Json leo = {{"id", 17}, {"name", "Léo Martin"}, {"lastName", "Martin"}};
  ids.setRoster({leo});
  const Json archived = {{"_season", "2023-2024"},
                         {"stats", {{{"id", 17}, {"name", "Paul Durand"}},
                                    {{"id", 7}, {"name", "Leo Martin"}}}}};
  const SeasonScope now{"2025-2026", std::nullopt};

  // The archived season differs from the current one, so the row is chosen by name ("Leo Martin"
  // normalises like "Léo Martin") and not by number 17, which belongs to Paul in that archive.
  const Json* row = ids.findInMatch(archived, leo, now);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)["id"], 7);
  EXPECT_EQ(ids.pbpIdInMatch(archived, leo, now), 7);

  // In the current season, the number decides (names are often typed differently mid-season)…
  Json current = archived;
  // Relabelling the match as the current season switches to number matching, so the row with id 17
  // is chosen even though its name is Paul Durand.
  current["_season"] = "2025-2026";
  row = ids.findInMatch(current, leo, now);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)["name"], "Paul Durand");
  // …unless the row already carries another person's uid.
  Json withUid = {{"id", 17}, {"uid", "p_leo"}, {"name", "Léo Martin"}};
  // Row 17 now carries uid p_paul, which differs from the player's p_leo, so the number match is
  // rejected and the name fallback returns row 7.
  current["stats"][0]["uid"] = "p_paul";
  row = ids.findInMatch(current, withUid, now);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)["id"], 7);
}

TEST(StampTest, RosterUidsReachMatchRowsAcrossNumbers) {
  Json roster = {{{"id", 17}, {"name", "Léo Martin"}, {"lastName", "Martin"}},
                 {{"id", 12}, {"name", "Paul Durand"}, {"uid", "p_paul"}}};
  int counter = 0;
  // Only missing uids are filled, using the supplied generator, and the call returns how many it
  // filled. A second call, with the default generator, stamps nothing.
  EXPECT_EQ(ensureRosterUids(roster, [&] { return "p_new" + std::to_string(++counter); }), 1);
  EXPECT_EQ(roster[0]["uid"], "p_new1");
  EXPECT_EQ(roster[1]["uid"], "p_paul");
  EXPECT_EQ(ensureRosterUids(roster), 0);

  PlayerIdentity ids;
  ids.setRoster(roster);
  Json stats = {{{"id", 7}, {"name", "LEO MARTIN"}},
                {{"id", 12}, {"name", "Paul Durand"}, {"uid", "p_kept"}},
                {{"id", 4}, {"name", "Inconnu"}}};
  // LEO MARTIN #7 is matched by name to roster Léo #17 despite the number. The row already holding
  // p_kept keeps it and is not counted, and the unknown "Inconnu" gets no uid, so the count is 1.
  EXPECT_EQ(ids.stampMatchUids(stats), 1);
  EXPECT_EQ(stats[0]["uid"], "p_new1");
  EXPECT_EQ(stats[1]["uid"], "p_kept");
  EXPECT_FALSE(stats[2].contains("uid"));

  // The key is "U:" plus the uid of the matched roster player. A row that matches nobody falls
  // back to its licence key.
  EXPECT_EQ(ids.careerKey({{"id", 7}, {"name", "Leo Martin"}}), "U:p_new1");
  EXPECT_EQ(ids.careerKey({{"id", 7}, {"name", "Zoé"}, {"licenseNumber", "z1"}}), "L:Z1");
  const Json match = {{"stats", stats}};
  // A match number maps to the roster player of that row, returned as {id, name} with the roster's
  // number 17. An unknown number comes back with a null name.
  EXPECT_EQ(ids.matchNumberToRoster(match, 7), Json({{"id", 17}, {"name", "Léo Martin"}}));
  EXPECT_EQ(ids.matchNumberToRoster(match, 30), Json({{"id", 30}, {"name", nullptr}}));
}

// Lineups, duos and play-by-play refer to 23, which has no stats row. Row 32 scored but appears in
// none of them, so every 23 is rewritten to 32, including inside duo keys. The second call finds
// nothing left to change and returns false.
TEST(HealTest, StintsReferencingAnUnknownNumberGoToTheSilentPlayingRow) {
  PlayerIdentity ids;
  Json match = {
      {"stats", {{{"id", 32}, {"name", "A"}, {"status", "bench"}, {"stats", {{"pts", 8}}}},
                 {{"id", 5}, {"name", "B"}, {"status", "court"}, {"stats", {{"pts", 0}}}}}},
      {"lineups", {{{"players", {23, 5}}}}},
      {"duos", {{"23-5", 2}, {"5-23", 1}}},
      {"pbp", {{{"actionData", {{"playerId", 23}, {"assistId", "5"}, {"courtIds", {23, 5}}}}}}}};

  EXPECT_TRUE(ids.healMatchNumbers(match));

  EXPECT_EQ(match["lineups"][0]["players"], Json({32, 5}));
  EXPECT_EQ(match["duos"], Json({{"32-5", 2}, {"5-32", 1}}));
  EXPECT_EQ(match["pbp"][0]["actionData"]["playerId"], 32);
  EXPECT_EQ(match["pbp"][0]["actionData"]["courtIds"], Json({32, 5}));
  EXPECT_FALSE(ids.healMatchNumbers(match));
}

// The uids show the numbers swapped relative to the roster (p_a is #4 in the roster but #5 here).
// Both rows are renumbered together and lineup references swap with them, so {4, 5} becomes {5,
// 4}.
TEST(HealTest, SwapIsAppliedAtOnceAndMergingRowsIsRefused) {
  PlayerIdentity ids;
  ids.setRoster({{{"id", 4}, {"uid", "p_a"}, {"name", "A"}}, {{"id", 5}, {"uid", "p_b"}, {"name", "B"}}});
  Json swapped = {{"stats", {{{"id", 5}, {"uid", "p_a"}}, {{"id", 4}, {"uid", "p_b"}}}},
                  {"lineups", {{{"players", {4, 5}}}}}};
  EXPECT_TRUE(ids.healMatchNumbers(swapped));
  EXPECT_EQ(swapped["stats"][0]["id"], 4);
  EXPECT_EQ(swapped["stats"][1]["id"], 5);
  EXPECT_EQ(swapped["lineups"][0]["players"], Json({5, 4}));

  // Moving p_a's row from 9 to its roster number 4 would collide with the row already holding 4
  // (uid p_x), so healing refuses and leaves the row at 9.
  Json merging = {{"stats", {{{"id", 9}, {"uid", "p_a"}}, {{"id", 4}, {"uid", "p_x"}}}}};
  EXPECT_FALSE(ids.healMatchNumbers(merging));
  EXPECT_EQ(merging["stats"][0]["id"], 9);
}

// A row counts as played when its status is "court", when any counter under stats is nonzero, or
// when an older row keeps nonzero counters at the top level. Zero counters, null stats and an
// onCourt value other than "court" do not count.
TEST(PriorTest, ARowPlayedWhenOnCourtOrWithCountersUnderStats) {
  const struct {
    const char* row;
    bool played;
  } kCases[] = {
      {R"({"id":4,"status":"court","stats":{}})", true},
      {R"({"id":4,"status":"bench","stats":{"dreb":1}})", true},
      {R"({"id":4,"status":"bench","stats":{"pts":0,"min":0}})", false},
      {R"({"id":4,"pts":3})", true},  // an older row, counters at the top
      {R"({"id":4,"onCourt":"oui","stats":null})", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(rowPlayed(Json::parse(c.row)), c.played) << c.row;
}

// Keys are collected once each. #7's played line and its archived roster entry share "N:leo
// martin", the bench-only #8 with 0 pts is left out, and Zoé's licence gives "L:Z1". For the
// shared key, priorEntries keeps the match line with timePlayed 240.
TEST(PriorTest, PlayedRowsAndArchivedRostersOncePerKey) {
  const Json archives = {
      {"2023-2024",
       {{"history", {{{"stats", {{{"id", 7}, {"name", "Léo Martin"}, {"status", "bench"}, {"stats", {{"timePlayed", 240}}}},
                                 {{"id", 8}, {"name", "Bench Only"}, {"status", "bench"}, {"stats", {{"pts", 0}}}}}}}}},
        {"roster", {{{"id", 7}, {"name", "Leo Martin"}}, {{"id", 3}, {"name", "Zoé"}, {"license", "z1"}}}}}}};
  EXPECT_EQ(priorKeys(archives), (std::set<std::string>{"N:leo martin", "L:Z1"}));
  EXPECT_EQ(priorEntries(archives)["N:leo martin"]["stats"]["timePlayed"], 240);
  EXPECT_TRUE(priorKeys(Json::object()).empty());
}

}  // namespace
}  // namespace troka::identity
