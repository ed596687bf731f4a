#pragma once
// Time on court: the whole minutes written on a score sheet, and the per-game and per-minute
// figures built on it.

#include <optional>

#include "stats/counters.h"

namespace troka::stats {

// Seconds on court of a line: `timePlayed`, or 60 × `min` when no seconds were kept.
double courtSeconds(const Counters& line);

// value / games; no value without a game.
std::optional<double> perGame(double value, double games);
// value / minutes × 30; no value without minutes.
std::optional<double> per30(double value, double minutes);
// value / seconds × 2400; no value without seconds.
std::optional<double> per40(double value, double seconds);

namespace analytics {

// The whole minutes credited for `seconds` on court: rounded to the nearest minute, at least 1 for
// any time on court, 0 for none. In a game of `gameMinutes` (0 when unknown), only a player on
// court for the whole game gets the full game: anyone short of it gets one minute less, and never
// less than 1.
int fibaMinutes(double seconds, int gameMinutes = 0);

}  // namespace analytics
}  // namespace troka::stats
