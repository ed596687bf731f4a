#pragma once
// The MVP scores of the awards.

#include <optional>

namespace troka::stats {

// A player's season for the awards: matches played, detailed matches played, and sums of the
// evaluation, assists, rebounds, steals and blocks over the detailed matches and of points over
// all.
struct AwardAggregate {
  double games = 0, detailedGames = 0;
  double eff = 0, pts = 0, ast = 0, reb = 0, stl = 0, blk = 0;
};

namespace awards {

// 0.40 × evaluation + 0.25 × points + 0.15 × assists + 0.10 × rebounds + 0.10 × (steals + blocks),
// each per game (points over all matches, the others over detailed ones). 0 for no aggregate.
double mvpBase(const std::optional<AwardAggregate>& a);

// The base score scaled by presence: × games / `totalMatches` (the season's matches; 1 when not a
// positive number). A player who missed half the matches keeps half of his base score.
double mvpScore(const std::optional<AwardAggregate>& a, double totalMatches);

}  // namespace awards
}  // namespace troka::stats
