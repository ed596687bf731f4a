/*
 * Checks the session plan helpers: timeline clock times and overrun, typed durations, rebuilding
 * older stored plans, the saved form with its first-blocks announcement, block moves and lookup by
 * id.
 */
#include "trainings/session_plan.h"

#include <gtest/gtest.h>

namespace troka::trainings {
namespace {

// Each call gives a fresh counter, so every plan loaded here numbers its ids from "b1".
std::function<std::string()> ids() {
  return [n = 0]() mutable { return "b" + std::to_string(++n); };
}

TEST(SessionPlanTest, TimelineShowsClockTimesAndTheOverrun) {
  Plan plan;
  plan.duration = 90;
  plan.blocks = {{"b1", "technique", "Passes", 60}, {"b2", "defense", "", 40}};

  const Timeline relative = timeline(plan, std::nullopt);
  const Timeline clocked = timeline(plan, 18 * 60);

  EXPECT_EQ(relative.used, 100);
  // The blocks take 60 + 40 = 100 minutes against 90 planned, so the overrun is 10.
  EXPECT_EQ(relative.overrun(), 10);
  EXPECT_EQ(relative.slots[1].from, "+60min");
  EXPECT_EQ(clocked.slots[0].from, "18:00");
  EXPECT_EQ(clocked.slots[0].to, "19:00");
  EXPECT_EQ(clocked.slots[1].to, "19:40");
  // 23:30 is 1410 minutes; 1410 + 100 = 1510, which wraps to 70, or "01:10".
  EXPECT_EQ(timeline(plan, 23 * 60 + 30).slots[1].to, "01:10");  // wraps after midnight
}

TEST(SessionPlanTest, TypedDurationsKeepAtLeastFiveMinutes) {
  for (const auto& [typed, minutes] :
       std::vector<std::pair<std::string, int>>{{"3", 5}, {"20", 20}, {"abc", 5}, {"", 5}, {"-4", 5}}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(blockDuration(typed), minutes);
  }
}

TEST(SessionPlanTest, LoadingRebuildsBlocksFromOlderPlans) {
  // "inconnu" is not a theme and is dropped. The exercise with only an empty name and no duration
  // is skipped, and "20" is read from a string.
  const Json stored = Json::parse(R"({"plan": {"themes": ["technique", "inconnu", "defense"],
      "exercises": {"technique": [{"name": "Passes", "duration": "20"}, {"name": ""}]}}})");
  // Neither blocks nor exercises are stored, so one default block is made for the only theme.
  const Json themesOnly = {{"plan", {{"themes", {"recup"}}}}};

  const Plan fromExercises = loadPlan(stored, 90, ids());
  const Plan fromThemes = loadPlan(themesOnly, 90, ids());

  EXPECT_EQ(fromExercises.themes, (std::vector<std::string>{"technique", "defense"}));
  ASSERT_EQ(fromExercises.blocks.size(), 1u);  // the empty exercise is no block
  EXPECT_EQ(fromExercises.blocks[0].duration, 20);
  ASSERT_EQ(fromThemes.blocks.size(), 1u);
  EXPECT_EQ(fromThemes.blocks[0].themeId, "recup");
  EXPECT_EQ(fromThemes.blocks[0].duration, 15);
}

TEST(SessionPlanTest, SavedPlanGroupsBlocksAndOnlyTheFirstBlocksAreAnnounced) {
  Plan plan;
  plan.themes = {"technique"};
  addBlock(plan, "b1");
  // The inserted block takes the theme of block 0 ("technique"), giving b1 b2.
  insertBlockAfter(plan, 0, "b2");
  plan.blocks[1].name = "Tirs";
  plan.notes = "  apporter les plots ";
  // Moving index 1 to 0 gives b2 b1.
  moveBlock(plan, 1, 0);

  const Json saved = planJson(plan);

  EXPECT_EQ(saved["blocks"][0]["id"], "b2");
  // Both blocks are technique blocks, so they are grouped under that one theme.
  EXPECT_EQ(saved["exercises"]["technique"].size(), 2u);
  EXPECT_EQ(saved["notes"], "apporter les plots");
  // An empty training has no stored blocks, so this save is the first one with blocks.
  EXPECT_TRUE(firstBlocks(Json::object(), plan));
  EXPECT_FALSE(firstBlocks({{"plan", saved}}, plan));
}

TEST(SessionPlanTest, MovingABlockPutsItInTheOtherOnesPlace) {
  const struct {
    const char* name;
    std::size_t from, to;
    const char* order;
  } kCases[] = {
      {"down", 0, 2, "bcad"},     {"up", 3, 1, "adbc"},        {"next one", 1, 2, "acbd"},
      {"same place", 2, 2, "abcd"}, {"from past the end", 4, 0, "abcd"}, {"to past the end", 0, 9, "abcd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Plan plan;
    for (const char* id : {"a", "b", "c", "d"}) plan.blocks.push_back({id, "technique", "", 15});

    moveBlock(plan, c.from, c.to);

    std::string order;
    for (const Block& b : plan.blocks) order += b.id;
    EXPECT_EQ(order, c.order);
  }
}

TEST(SessionPlanTest, BlocksAreFoundByTheirIds) {
  Plan plan;
  plan.blocks = {{"b1", "technique", "", 15}, {"b2", "defense", "", 15}};

  EXPECT_EQ(blockIndex(plan, "b2"), 1u);
  EXPECT_EQ(blockIndex(plan, "b3"), std::nullopt);
  // No block has an empty id.
  EXPECT_EQ(blockIndex(plan, ""), std::nullopt);
}

}  // namespace
}  // namespace troka::trainings
