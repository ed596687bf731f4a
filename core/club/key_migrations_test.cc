/*
 * Runs runKeyMigrations on a TestStore with the built-in "zolt" club, the fallback "lyonbc"
 * configuration and the neutral one. Team keys appear as club, team and name joined by
 * underscores, as the expectations show. The tests cover moves, the rule against overwriting, the
 * once-per-club guard, a refused copy and the case with no club.
 */
#include "core/club/key_migrations.h"

#include <gtest/gtest.h>

#include "core/club/builtin_clubs.h"
#include "core/club/test_store.h"

namespace troka {
namespace {

using testing_support::TestStore;

TEST(KeyMigrationsTest, ZoltClubKeysMoveToTheActiveTeam) {
  TestStore store;
  ClubConfig zolt = *builtinClub("zolt");
  zolt.teamId = "u17";
  store->set("zolt_history", "[old]");
  store->set("zolt_roster", "[players]");
  // The target team key already holds a value, so the move must keep it and still delete the old
  // club key.
  store->set("zolt_u17_roster", "[newer]");
  // Step 1 moves this to "zolt_u17_current_season", and step 3 renames that to "currentSeason" in
  // the same run.
  store->set("zolt_current_season", "2024-2025");

  runKeyMigrations(*store, zolt);

  EXPECT_EQ(store->get("zolt_u17_history"), "[old]");
  EXPECT_EQ(store->get("zolt_u17_roster"), "[newer]");  // never overwritten
  EXPECT_FALSE(store->get("zolt_history").has_value());
  EXPECT_FALSE(store->get("zolt_roster").has_value());
  // The old season reaches its current name in the same start.
  EXPECT_EQ(store->get("zolt_u17_currentSeason"), "2024-2025");
  EXPECT_FALSE(store->get("zolt_current_season").has_value());
  EXPECT_FALSE(store->get("zolt_u17_current_season").has_value());
}

TEST(KeyMigrationsTest, SnakeCaseTeamKeysAreRenamedForEveryClub) {
  TestStore store;
  const ClubConfig lyon = fallbackClubConfig("lyonbc");
  store->set("lyonbc_seniors_current_season", "2023-2024");
  store->set("lyonbc_seniors_standings_cache", "{\"old\":1}");
  // standingsCache already exists, so the rename keeps the newer value and only removes the
  // snake-case key.
  store->set("lyonbc_seniors_standingsCache", "{\"new\":1}");

  runKeyMigrations(*store, lyon);

  EXPECT_EQ(store->get("lyonbc_seniors_currentSeason"), "2023-2024");
  EXPECT_EQ(store->get("lyonbc_seniors_standingsCache"), "{\"new\":1}");
  EXPECT_FALSE(store->get("lyonbc_seniors_current_season").has_value());
  EXPECT_FALSE(store->get("lyonbc_seniors_standings_cache").has_value());
}

TEST(KeyMigrationsTest, ClubKeysAreCopiedOncePerClub) {
  TestStore store;
  ClubConfig lyon = fallbackClubConfig("lyonbc");
  store->set("lyonbc_calendar", "[cal]");
  store->set("lyonbc_playbook", "[plays]");

  runKeyMigrations(*store, lyon);
  // Switching team after the guard is set shows that step 2 does not copy again for another team.
  lyon.teamId = "u15";
  runKeyMigrations(*store, lyon);

  EXPECT_EQ(store->get("lyonbc_seniors_calendar"), "[cal]");
  EXPECT_EQ(store->get("lyonbc_seniors_playbook"), "[plays]");
  EXPECT_EQ(store->get("lyonbc_calendar"), "[cal]");  // the old keys stay
  EXPECT_EQ(store->get("lyonbc_ls_migrated_v1"), "1");
  EXPECT_FALSE(store->get("lyonbc_u15_calendar").has_value());  // guarded: ran once
}

TEST(KeyMigrationsTest, ARefusedCopyKeepsTheOldKeyAndRetriesNextStart) {
  // The store is sized so the 30-character history fits once; the expectations below rely on its
  // copy to the team key being refused.
  TestStore store(60);
  const ClubConfig lyon = fallbackClubConfig("lyonbc");
  ASSERT_TRUE(store->set("lyonbc_history", std::string(30, 'h')));

  runKeyMigrations(*store, lyon);

  EXPECT_EQ(store->get("lyonbc_history"), std::string(30, 'h'));
  // The guard stays unset, so the copy is attempted again at the next start.
  EXPECT_FALSE(store->get("lyonbc_ls_migrated_v1").has_value());
}

TEST(KeyMigrationsTest, NothingHappensWithoutClub) {
  TestStore store;
  // With no club chosen the migrations return before touching the store, so this must remain the
  // only key.
  store->set("zolt_seniors_current_season", "2024-2025");

  runKeyMigrations(*store, neutralClubConfig());

  EXPECT_EQ(store->keys().size(), 1u);
}

}  // namespace
}  // namespace troka
