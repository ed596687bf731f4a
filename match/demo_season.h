#pragma once
// The season of recorded matches a demonstration club shows: twelve league matches, one weekend
// every weekend of the autumn from mid-September, home on Saturday evening and away on Sunday
// afternoon, each played through the console (demo_game.h) and closed into its history record as
// the live close does. Pure and deterministic: the same roster and season give the same records
// on every start.

#include <string>
#include <vector>

#include "base/json.h"

namespace troka::match {

inline constexpr int kDemoSeasonMatchCount = 12;

// The history records of the season `season` ("2025-2026") for a team whose roster holds
// `rosterPlayers` (player records with a numeric `id`, the jersey number, a `name` and an
// optional `position` such as "Pivot (5)"), with `clubShortName` as our side's name in
// team-level records. Oldest first; each record's `id` is its close time in milliseconds, so the
// ids grow with the dates. Empty when the season label cannot be read or the roster has fewer than
// five players.
std::vector<Json> demoSeasonMatches(const Json& rosterPlayers, const std::string& clubShortName,
                                    const std::string& season);

}  // namespace troka::match
