#pragma once
// The half-court drawing of the console: the lines the 2-point / 3-point rule uses, the shot
// marks rebuilt from the play-by-play (never stored as markup), and the mark of a shot waiting for
// its result. Pure: writes SVG from the match state.

#include "base/html.h"
#include "match/match_state.h"
#include "stats/shot_zones.h"

namespace troka::match {

struct CourtLabels {
  std::string title;  // the drawing's accessible name
};

// The drawing (`#court-svg`, what a tap lands on): the lines only.
void renderCourt(Html& h, const CourtLabels& labels);

// A finished chart of one side's located shots: the lines and the marks in one drawing.
void renderShotChart(Html& h, const std::vector<stats::LocatedShot>& shots, bool opponent,
                     const std::string& title);

// The zones of the court, each with its made/attempted and rounded percentage ("—" without a
// shot), tinted by accuracy. `labels` are the zones' translated names, in map order.
void renderZoneMap(Html& h, const std::vector<stats::ZoneCount>& counts, const std::vector<std::string>& labels,
                   const std::string& title);

// The recorded shots that carry a position, oldest first, in layers of kMarksPerLayer laid over
// the drawing: our shots as circles (made filled, missed crossed), the opponent's as diamonds. A
// new shot changes the last layer alone.
inline constexpr std::size_t kMarksPerLayer = 24;
std::size_t markLayerCount(const MatchState& state);
void renderMarkLayer(Html& h, const MatchState& state, std::size_t layer, const std::string& id);
// Laid over the drawing: the shot waiting for its result. Taps go through it.
void renderPendingShot(Html& h, const MatchState& state);

}  // namespace troka::match
