#pragma once
// One demonstration match played action by action through the console (console.h) and the clock
// (clock.h), as a scorer at the table enters a real one: shots placed on the court, assists,
// rebounds, steals, blocks, turnovers, fouls with their free throws, substitutions, timeouts and
// defence changes, the opponent entered from the team grid. What comes out has the shape and the
// sums of a recorded match because it is one. Pure and deterministic: the same fixture plays the
// same match (the dice are drawn from std::mt19937, whose sequence the standard fixes, and never
// through the library's distributions, whose results it does not).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

// The demonstration's random draws.
class DemoDice {
 public:
  explicit DemoDice(std::uint32_t seed) : engine_(seed) {}
  // In [0, 1).
  double unit() { return static_cast<double>(engine_()) / 4294967296.0; }
  bool chance(double probability) { return unit() < probability; }
  // In [low, high].
  int between(int low, int high) { return low + static_cast<int>(unit() * (high - low + 1)); }
  // An index of `weights` drawn in proportion to its weight; 0 when they are all zero.
  std::size_t weighted(const std::vector<double>& weights);

 private:
  std::mt19937 engine_;
};

// One of our players as the demonstration plays him.
struct DemoPlayer {
  int id = 0;          // jersey number, the roster's id
  int role = 3;        // 1 point guard … 5 centre: where he shoots from, who he passes to
  double skill = 1.0;  // around 1: how well he shoots and how often the ball is his
};

struct DemoFixture {
  std::string opponent;          // as typed at the setup
  bool home = true;
  std::vector<DemoPlayer> squad;  // at most 12 of the roster; the first five start
  std::int64_t tipOffMs = 0;     // wall time of the tip-off: record ids and shot marks
  double edge = 0;               // added to our shooting and taken from theirs tonight
  std::uint32_t seed = 0;
};

// Plays four periods of ten minutes between `fixture.squad` (from `teamRoster`, the roster's
// player records) and the opponent, with `clubShortName` as our side's name in team-level
// records. Returns the match at the final buzzer, never tied, play not yet finished (finishPlay).
MatchState playDemoMatch(const Json& teamRoster, const DemoFixture& fixture,
                         const std::string& clubShortName);

}  // namespace troka::match
