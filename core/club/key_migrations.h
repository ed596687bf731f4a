#pragma once
// Moves local data written under older key names to the current ones. Runs at every start after
// the club configuration is resolved; each step is cheap when nothing is left to move and never
// overwrites a value already under the new key.

#include "core/club_config.h"
#include "core/local_store.h"

namespace troka {

// Runs, in order:
//   1. club "zolt" only: "zolt_history", "zolt_roster", "zolt_current_season" are moved to the
//      team keys "history", "roster", "current_season";
//   2. once per club (club key "ls_migrated_v1" = "1", set when every copy succeeded): the club
//      keys "history", "roster", "calendar", "trainings", "playbook", "current_season" are copied
//      (the old keys stay) to the active team's keys of the same names;
//   3. every club: the team keys "current_season" and "standings_cache" are moved to
//      "currentSeason" and "standingsCache".
// "Moved" copies when the new key is absent, then removes the old key; a copy the store refuses
// keeps the old key. Does nothing while no club is chosen.
void runKeyMigrations(LocalStore& store, const ClubConfig& config);

}  // namespace troka
