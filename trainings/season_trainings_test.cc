#include "trainings/season_trainings.h"

#include <gtest/gtest.h>

namespace troka::trainings {
namespace {

TEST(SeasonTrainingsTest, EachSeasonHasItsOwnSessions) {
  const Json team = Json::parse(R"([
      {"id": 1, "season": "2025-2026"}, {"id": 2, "season": "2025-2026", "type": "summer-program"},
      {"id": 3, "season": "2023-2024"}, {"id": 4, "season": "2022-2023"}])");
  const Json archives = Json::parse(R"({
      "2024-2025": {"trainings": [{"id": 10}, {"id": 11, "type": "summer-program"}]},
      "2023-2024": {"trainings": []},
      "arch-2022": {"seasonName": "2022-2023"}})");
  const Json noHistory = Json::array(), noRoster = Json::array();
  const struct {
    const char* selection;
    const char* currentSeason;
    std::vector<int> ids;
  } kCases[] = {
      {"current", "2025-2026", {1}},
      {"", "", {1, 3, 4}},       // no season known yet: every session is this season's
      {"2024-2025", "2025-2026", {10}},  // the archive's own sessions
      {"2023-2024", "2025-2026", {3}},   // an archive without sessions: the team's of that season
      {"arch-2022", "2025-2026", {4}},   // ... named by the archive's season name
      {"2019-2020", "2025-2026", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selection);
    const stats::SeasonModel seasons(noHistory, archives, c.currentSeason, noRoster);

    std::vector<int> ids;
    for (const Json* t : browseSeasonTrainings(seasons, c.selection, team)) ids.push_back(t->value("id", 0));

    EXPECT_EQ(ids, c.ids);
  }
}

}  // namespace
}  // namespace troka::trainings
