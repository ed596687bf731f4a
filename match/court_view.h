#pragma once
// The half-court drawing of the console: the lines the 2-point / 3-point rule uses, the shot
// marks rebuilt from the play-by-play (never stored as markup), and the mark of a shot waiting for
// its result. Pure: writes SVG from the match state.

#include "base/html.h"
#include "match/match_state.h"

namespace troka::match {

struct CourtLabels {
  std::string title;  // the drawing's accessible name
};

// Every recorded shot that carries a position: our shots as circles (made filled, missed
// crossed), the opponent's as diamonds.
void renderCourt(Html& h, const MatchState& state, const CourtLabels& labels);

}  // namespace troka::match
