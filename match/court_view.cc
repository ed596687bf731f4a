/*
 * Writes the court drawings as SVG through Html. Each drawing opens an svg with the 500 × 310
 * viewBox, draws the lines with courtLines, then adds shot marks or zone labels. Shot positions
 * arrive in percent of the drawing, and mark scales them to grid units. Mark layers are rebuilt on
 * every call from the play-by-play: placedShots lists the shots oldest first, and renderMarkLayer
 * slices that list by kMarksPerLayer, so markLayerCount and renderMarkLayer agree only when they
 * see the same state.
 */
#include "match/court_view.h"

#include <cstdio>
#include <vector>

namespace troka::match {
namespace {

// The drawing's grid: 500 × 310 units for 15 m of width, the basket at (250, 50).
constexpr double kWidth = 500, kHeight = 310;

// An SVG shape: written with its end tag, since SVG inside HTML has no void elements.
void shape(Html& h, std::string_view tag, std::initializer_list<Attr> attrs) {
  h.open(tag, attrs).close(tag);
}

// One decimal is enough at this scale, e.g. 62.345 gives "62.3".
std::string num(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

// The opponent's OPP_SCORE counts as made as well, so every other shot type is drawn as missed.
bool isMade(const std::string& type) {
  return type == "2PM" || type == "3PM" || type == "OPP_SCORE";
}

bool isShot(const ActionData& data) {
  const std::string& t = data.type;
  if (t == "2PM" || t == "3PM" || t == "2PA" || t == "3PA") return true;
  // The opponent's scores and misses count only when they are not free throws; a missing ft flag
  // counts as a field goal.
  return (t == "OPP_SCORE" || t == "OPP_MISS") && !data.ft.value_or(false);
}

// x and y are percent of the drawing, e.g. (50, 20) lands at grid (250.0, 62.0). The opponent's
// marks are always 10-unit squares turned 45° about that point, whether made or not, with only the
// class telling the result. Ours are a filled circle of radius 6 when made and a cross of two
// diagonals otherwise.
void mark(Html& h, double x, double y, bool made, bool opponent, const std::string& cls) {
  const std::string gx = num(kWidth * x / 100), gy = num(kHeight * y / 100);
  const std::string classes = cls + (made ? " is-made" : " is-missed") + (opponent ? " is-opp" : " is-us");
  if (opponent) {
    shape(h, "rect", {{"class", classes}, {"x", num(kWidth * x / 100 - 5)}, {"y", num(kHeight * y / 100 - 5)},
                     {"width", "10"}, {"height", "10"},
                     {"transform", "rotate(45 " + gx + " " + gy + ")"}});
  } else if (made) {
    shape(h, "circle", {{"class", classes}, {"cx", gx}, {"cy", gy}, {"r", "6"}});
  } else {
    const double cx = kWidth * x / 100, cy = kHeight * y / 100;
    shape(h, "path", {{"class", classes},
                     {"d", "M" + num(cx - 5) + " " + num(cy - 5) + "L" + num(cx + 5) + " " + num(cy + 5) +
                               "M" + num(cx + 5) + " " + num(cy - 5) + "L" + num(cx - 5) + " " + num(cy + 5)}});
  }
}

void courtLines(Html& h) {
  // Lines: the boundary, the lane, the free-throw circle, the rim and the 6.75 m line (the circle
  // of radius 225 the classification uses, joined straight to the baseline).
  shape(h, "rect", {{"class", "court-line"}, {"x", "1"}, {"y", "1"}, {"width", "498"}, {"height", "308"}});
  shape(h, "rect", {{"class", "court-line"}, {"x", "168"}, {"y", "1"}, {"width", "164"}, {"height", "192"}});
  // The free-throw circle is centred on the lane's far edge at y 193.
  shape(h, "circle", {{"class", "court-line"}, {"cx", "250"}, {"cy", "193"}, {"r", "60"}});
  shape(h, "circle", {{"class", "court-rim"}, {"cx", "250"}, {"cy", "50"}, {"r", "8"}});
  shape(h, "line", {{"class", "court-line"}, {"x1", "220"}, {"y1", "38"}, {"x2", "280"}, {"y2", "38"}});
  // Straight from the baseline at x 25 and x 475 down to the basket's height, then the half-circle
  // of radius 225 around (250, 50) joining them.
  shape(h, "path", {{"class", "court-line court-three"}, {"d", "M25 1 L25 50 A225 225 0 0 0 475 50 L475 1"}});
}

}  // namespace

void renderCourt(Html& h, const CourtLabels& labels) {
  h.open("svg", {{"id", "court-svg"}, {"class", "court-svg"}, {"viewBox", "0 0 500 310"},
                 {"role", "img"}, {"aria-label", labels.title}, {"data-court", ""}});
  courtLines(h);
  h.close("svg");
}

void renderShotChart(Html& h, const std::vector<stats::LocatedShot>& shots, bool opponent,
                     const std::string& title) {
  h.open("svg", {{"class", "court-svg shot-chart"}, {"viewBox", "0 0 500 310"}, {"role", "img"},
                 {"aria-label", title}});
  courtLines(h);
  for (const stats::LocatedShot& s : shots) mark(h, s.x, s.y, s.made, opponent, "shot-mark");
  h.close("svg");
}

void renderZoneMap(Html& h, const std::vector<stats::ZoneCount>& counts, const std::vector<std::string>& labels,
                   const std::string& title) {
  h.open("svg", {{"class", "court-svg zone-map"}, {"viewBox", "0 0 500 310"}, {"role", "img"},
                 {"aria-label", title}});
  courtLines(h);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const stats::ZoneCount& c = counts[i];
    // Compact zones get a smaller box, 30 × 26 instead of 48 × 30, centred on the zone's label
    // point.
    const double w = c.zone->compact ? 30 : 48, ht = c.zone->compact ? 26 : 30;
    const std::string band = stats::accuracyBand(c.made, c.attempts);
    h.open("g", {{"class", "zone-label is-" + band}});
    // When there are fewer translated labels than counts, the zone's own label is used.
    h.element("title", {}, i < labels.size() ? labels[i] : c.zone->label);
    shape(h, "rect", {{"x", num(c.zone->labelX - w / 2)}, {"y", num(c.zone->labelY - ht / 2)},
                     {"width", num(w)}, {"height", num(ht)}, {"rx", "6"}});
    if (c.attempts > 0) {
      char pct[16];
      // Rounded to a whole percent, e.g. 3 of 7 gives "43%". The attempts check above keeps this
      // from dividing by zero.
      std::snprintf(pct, sizeof pct, "%.0f%%", 100.0 * c.made / c.attempts);
      h.element("text", {{"x", num(c.zone->labelX)}, {"y", num(c.zone->labelY - 2)}},
                std::to_string(c.made) + "/" + std::to_string(c.attempts));
      h.element("text", {{"x", num(c.zone->labelX)}, {"y", num(c.zone->labelY + 10)}, {"class", "zone-pct"}}, pct);
    } else {
      h.element("text", {{"x", num(c.zone->labelX)}, {"y", num(c.zone->labelY + 4)}}, "—");
    }
    h.close("g");
  }
  h.close("svg");
}

namespace {

// The shots with a position, oldest first.
std::vector<const ActionRecord*> placedShots(const MatchState& state) {
  std::vector<const ActionRecord*> shots;
  // The play-by-play is walked backwards to get the oldest shot first. Records without action data
  // or coordinates are skipped.
  for (auto it = state.currentMatchPbP.rbegin(); it != state.currentMatchPbP.rend(); ++it) {
    if (it->actionData && it->actionData->coords && isShot(*it->actionData)) shots.push_back(&*it);
  }
  return shots;
}

}  // namespace

std::size_t markLayerCount(const MatchState& state) {
  // Ceiling division, e.g. 49 shots give 3 layers and no shots give 0.
  return (placedShots(state).size() + kMarksPerLayer - 1) / kMarksPerLayer;
}

void renderMarkLayer(Html& h, const MatchState& state, std::size_t layer, const std::string& id) {
  const std::vector<const ActionRecord*> shots = placedShots(state);
  h.open("svg", {{"id", id}, {"class", "court-overlay court-marks"}, {"viewBox", "0 0 500 310"},
                 {"aria-hidden", "true"}});
  // Layer k holds indices 24k to 24k + 23, e.g. layer 2 holds 48 to 71. The last layer may be
  // shorter, and a layer past the end is an empty svg.
  for (std::size_t i = layer * kMarksPerLayer; i < shots.size() && i < (layer + 1) * kMarksPerLayer; ++i) {
    const ActionData& data = *shots[i]->actionData;
    // A type starting with "OPP_" marks the opponent's shot.
    mark(h, data.coords->x, data.coords->y, isMade(data.type), data.type.rfind("OPP_", 0) == 0, "shot-mark");
  }
  h.close("svg");
}

void renderPendingShot(Html& h, const MatchState& state) {
  h.open("svg", {{"class", "court-overlay"}, {"viewBox", "0 0 500 310"}, {"aria-hidden", "true"}});
  // The overlay is written even without a pending shot, and is then empty.
  if (state.flow.shot) {
    mark(h, state.flow.shot->position.x, state.flow.shot->position.y, true,
         state.flow.shot->opponent, "shot-mark is-pending");
  }
  h.close("svg");
}

}  // namespace troka::match
