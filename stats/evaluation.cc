/*
 * Computes the classic evaluation and PIR from it. Also computes the lineup evaluation from a
 * bucket's sums and the blocks suffered that the caller passes in.
 */
#include "stats/evaluation.h"

#include <algorithm>

namespace troka::stats {

double calcEVAL(const Counters& l) {
  return l.pts + l.oreb + l.dreb + l.ast + l.stl + l.blk - (l.pa2 - l.pm2) - (l.pa3 - l.pm3) -
         (l.fta - l.ftm) - l.tov;
}

double lineupEva(const Counters& b, double blocksSuffered) {
  // Never below 0: attempts may be the stored fga, while made baskets come from the 2/3 split.
  const double missedFieldGoals = std::max(0.0, b.fieldGoalAttempts() - b.fieldGoalsMade());
  return b.pts + b.rebounds() + b.ast + b.stl + b.blk + b.fd -
         (missedFieldGoals + (b.fta - b.ftm) + b.tov + b.pf + blocksSuffered);
}

namespace analytics {

double pir(const Counters& line) { return calcEVAL(line) - line.pf; }

}  // namespace analytics
}  // namespace troka::stats
