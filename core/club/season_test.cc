/*
 * Checks the season rules: the August boundary, how the UTC offset moves the calendar date, a
 * stored season overriding the computed one, accepted and rejected date texts, the tag-first
 * lookup of records, and both display forms.
 */
#include "core/club/season.h"

#include <gtest/gtest.h>

#include "core/club/test_store.h"

namespace troka {
namespace {

using namespace std::chrono;

TEST(SeasonTest, DefaultSeasonTurnsOnTheFirstOfAugust) {
  // July 31 still belongs to the season opened the previous August; the switch happens on August
  // 1.
  EXPECT_EQ(defaultSeason(2026y / July / 31), "2025-2026");
  EXPECT_EQ(defaultSeason(2026y / August / 1), "2026-2027");
  EXPECT_EQ(defaultSeason(2027y / January / 1), "2026-2027");
}

TEST(SeasonTest, CalendarDateFollowsThePageClock) {
  // 2026-07-31T22:30:00Z: still July in UTC, already August in Paris (UTC+2).
  const std::int64_t instant = 1'785'537'000'000;

  EXPECT_EQ(defaultSeason(calendarDate(instant)), "2025-2026");
  EXPECT_EQ(defaultSeason(calendarDate(instant, 120)), "2026-2027");
}

TEST(SeasonTest, StoredCurrentSeasonWins) {
  testing_support::TestStore store;
  ClubConfig config = fallbackClubConfig("lyonbc");

  EXPECT_EQ(getCurrentSeason(*store, config, 2026y / March / 3), "2025-2026");
  // trokaTeamKey builds this name from club "lyonbc" and the default team "seniors".
  store->set("lyonbc_seniors_currentSeason", "2024-2025");
  EXPECT_EQ(getCurrentSeason(*store, config, 2026y / March / 3), "2024-2025");
}

TEST(SeasonTest, SeasonOfADateText) {
  const struct {
    const char* date;
    std::optional<std::string> expected;
  } kCases[] = {
      {"15/09/25", "2025-2026"},         {"15/07/2026", "2025-2026"},
      {"2026-08-01", "2026-2027"},       {"2026-07-31T20:30:00Z", "2025-2026"},
      {"01/08/2026 20:30", "2026-2027"}, {"", std::nullopt},
      {"demain", std::nullopt},          {"15/13/25", std::nullopt},
      {"15/09/251", std::nullopt},
  };
  // "15/09/25" is 2025, month 9. "15/13/25" fails the month range, "15/09/251" has a three-digit
  // year, and "demain" has no slashes.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(seasonOfDate(c.date), c.expected);
  }
}

TEST(SeasonTest, MatchAndTrainingPreferTheirTags) {
  EXPECT_EQ(seasonOfMatch({{"_season", "2023-2024"}, {"date", "15/09/25"}}), "2023-2024");
  EXPECT_EQ(seasonOfMatch({{"date", "15/09/25"}}), "2025-2026");
  EXPECT_EQ(seasonOfMatch({{"date", "bientôt"}}), "Inconnue");
  EXPECT_EQ(seasonOfMatch(Json()), "Inconnue");
  EXPECT_EQ(seasonOfTraining({{"season", "2022-2023"}, {"date", "2026-01-10"}}), "2022-2023");
  // A training ignores the match tag "_season" and falls back to its date: January 2026 falls in
  // 2025-2026.
  EXPECT_EQ(seasonOfTraining({{"_season", "2022-2023"}, {"date", "2026-01-10"}}), "2025-2026");
  // A numeric date reads as no date, so the sentinel comes back.
  EXPECT_EQ(seasonOfTraining({{"date", 12}}), "Inconnue");
}

TEST(SeasonTest, StatusBarShowsTwoDigitYears) {
  EXPECT_EQ(seasonStatusLabel("2025-2026"), "25/26");
  EXPECT_EQ(seasonStatusLabel("2025 / 2026"), "25/26");
  EXPECT_EQ(seasonStatusLabel("Inconnue"), "Inconnue");
  // Only a pair of four-digit years matches, so a short second year is left unchanged.
  EXPECT_EQ(seasonStatusLabel("2025-26"), "2025-26");
}

TEST(SeasonTest, UnknownSeasonIsTranslatedOnScreen) {
  TROKA_I18N i18n;
  i18n.setLang("en", {.noReload = true});

  EXPECT_EQ(seasonDisplayText(i18n, kUnknownSeason), "Unknown");
  EXPECT_EQ(seasonDisplayText(i18n, "2025-2026"), "2025-2026");
}

}  // namespace
}  // namespace troka
