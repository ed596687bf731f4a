/*
 * Tests SeasonModel against a fixture of four current matches and two cached archives. The current
 * matches include a 20–0 forfeit and a federation placeholder; one archive has text ids and no
 * seasonName. The tests compare filtered views by their matchIdText ids. They also compare
 * addresses with the fixture to show the lists point into the caller's JSON. Table-driven cases
 * under SCOPED_TRACE cover each kind of selection, including an archive key that is no longer
 * cached.
 */
#include "stats/season_model.h"

#include <gtest/gtest.h>

namespace troka::stats {
namespace {

// A match with one stats row; the default 60–55 keeps it counted, while a zero score for one side
// (102 at 20–0, 201 at 0–20) makes it a forfeit in these tests.
Json match(Json id, const char* date, int scoreUs = 60, int scoreOpp = 55) {
  return {{"id", id},
          {"date", date},
          {"scoreUs", scoreUs},
          {"scoreOpp", scoreOpp},
          {"stats", Json::array({{{"id", 4}, {"name", "Léa"}, {"stats", {{"pts", 8}}}}})}};
}

// A federation fixture imported before it was played: no rows, no play-by-play.
Json placeholder(int id) {
  // Dropped by getHistory even though its score is not a forfeit's.
  return {{"id", id}, {"date", "01/03/2025"}, {"ffbbImported", true}, {"stats", Json::array()}};
}

std::vector<std::string> idsOf(const MatchList& matches) {
  std::vector<std::string> ids;
  for (const Json* m : matches) ids.push_back(matchIdText(*m));
  return ids;
}

using Ids = std::vector<std::string>;

// Members are initialised in declaration order, so `model` binds to history, archives and roster
// only after they are built; moving `model` above them would bind references to unconstructed
// members.
class SeasonModelTest : public testing::Test {
 protected:
  // Newest first. Match 103 is dated in the previous season yet belongs to the current one.
  Json history = Json::array({match(103, "12/06/2024"), match(102, "20/01/2025", 20, 0),
                              placeholder(101), match(100, "05/10/2024")});
  Json archives = {
      {"2022-2023",
       {{"history", Json::array({match(200, "10/10/2022"), match(201, "11/11/2022", 0, 20)})},
        {"roster", Json::array({{{"id", 9}, {"name", "Zoé"}}})},
        {"seasonName", "2022-2023"}}},
      // Ids stored as text by an older version; no seasonName.
      {"2023-2024", {{"history", Json::array({match("300", "09/09/2023")})}}},
  };
  Json roster = Json::array({{{"id", 4}, {"name", "Léa"}}});
  // All three JSON arguments are lvalues, so the deleted template constructor is not viable and
  // the real one is chosen.
  SeasonModel model{history, archives, "2024-2025", roster};
};

TEST_F(SeasonModelTest, HistoryLeavesOutForfeitsAndPlaceholdersWithoutCopying) {
  const MatchList matches = model.getHistory();

  // 102 (20–0) and placeholder 101 drop out; 103 and 100 keep their stored order.
  EXPECT_EQ(idsOf(matches), (Ids{"103", "100"}));
  EXPECT_EQ(matches.front(), &history[0]) << "the list points into the history";
}

TEST_F(SeasonModelTest, TaggedMatchesCarryTheListTheyComeFrom) {
  const std::vector<TaggedMatch> tagged = model.getAllMatchesTagged();

  std::vector<std::pair<std::string, std::string>> got;
  for (const TaggedMatch& t : tagged) got.emplace_back(matchIdText(*t.match), t.season);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"103", "2024-2025"}, {"100", "2024-2025"}, {"200", "2022-2023"}, {"300", "2023-2024"}};
  EXPECT_EQ(got, expected) << "the current season whatever the date; forfeits left out";
  // Index 2 is the first archive match: the current season fills 0 and 1, and 201 (0–20) is
  // dropped from 2022-2023.
  EXPECT_EQ(tagged[2].match, &archives["2022-2023"]["history"][0]);
}

TEST_F(SeasonModelTest, BrowsingASelection) {
  const struct {
    const char* selection;
    bool current;
    Ids counted;
    std::size_t raw;
    std::size_t rosterSize;
  } kCases[] = {
      {"", true, {"103", "100"}, 4, 1},
      {"current", true, {"103", "100"}, 4, 1},
      {"2022-2023", false, {"200"}, 2, 1},
      {"2023-2024", false, {"300"}, 1, 0},
      {"2019-2020", false, {}, 0, 0},  // no longer cached: an empty season
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selection);
    EXPECT_EQ(SeasonModel::isCurrentBrowseSeason(c.selection), c.current);
    EXPECT_EQ(idsOf(model.browseSeasonHistory(c.selection)), c.counted);
    // Raw sizes count the dropped records too: 4 current, 2 in 2022-2023.
    EXPECT_EQ(model.browseSeasonHistoryRaw(c.selection).size(), c.raw);
    // 2023-2024 stores no roster field, so its roster reads as empty.
    EXPECT_EQ(model.browseSeasonRoster(c.selection).size(), c.rosterSize);
  }
}

TEST_F(SeasonModelTest, FindsAMatchInTheListThatHoldsIt) {
  const struct {
    const char* id;
    const char* source;  // nullptr: not found
    const char* foundId;
  } kCases[] = {
      {"last", "current", "103"},    {"100", "current", "100"},
      {"102", "current", "102"},     // a forfeit can still be opened
      {"201", "2022-2023", "201"},   {"300", "2023-2024", "300"},
      {"999", nullptr, nullptr},     {"", nullptr, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    const std::optional<FoundMatch> found = model.findMatchDeep(c.id);
    // On a mismatch ASSERT leaves the whole test, so `found` is never dereferenced when absent.
    ASSERT_EQ(found.has_value(), c.source != nullptr);
    if (!found) continue;
    EXPECT_EQ(found->source, c.source);
    EXPECT_EQ(matchIdText(*found->match), c.foundId);
    // Holds because both "current" and an archive key are valid browse selections naming the list
    // the match came from.
    EXPECT_EQ(found->list, &model.browseSeasonHistoryRaw(found->source));
  }
  const Json empty = Json::array(), noArchive = Json::object();
  // Named lvalues keep the deleted constructor out; an empty history makes "last" nullopt.
  EXPECT_FALSE(SeasonModel(empty, noArchive, "2024-2025", roster).findMatchDeep("last"));
}

TEST_F(SeasonModelTest, SelectorOffersTheCurrentSeasonThenArchivesNewestFirst) {
  const std::vector<SeasonOption> options = model.browseSeasonOptions("2022-2023");

  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].value, "current");
  EXPECT_FALSE(options[0].selected);
  // JSON object keys iterate ascending, and the reversal puts 2023-2024 before 2022-2023.
  EXPECT_EQ(options[1].value, "2023-2024");
  EXPECT_EQ(options[1].seasonName, "2023-2024") << "the key stands in for a missing name";
  EXPECT_EQ(options[2].value, "2022-2023");
  EXPECT_TRUE(options[2].selected);
  EXPECT_TRUE(model.browseSeasonOptions("")[0].selected);

  const Json noArchive = Json::object();
  EXPECT_TRUE(SeasonModel(history, noArchive, "2024-2025", roster).browseSeasonOptions("").empty())
      << "no archive, no selector";
}

}  // namespace
}  // namespace troka::stats
