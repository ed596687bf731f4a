/*
 * Places a shot at percentage coordinates into one of the twelve zones and tallies made and
 * attempted per zone. It also maps a zone's accuracy to a colour band. Positions are scaled to
 * court units. A three goes by corner rectangles then angle around the basket. A two goes by
 * restricted circle, paint rectangle, then angle.
 */
#include "stats/shot_zones.h"

#include <cmath>

namespace troka::stats {
namespace {

constexpr double kBasketX = 250, kBasketY = 50;
constexpr double kRestricted = 50;
constexpr double kPi = 3.14159265358979323846;

// Twos, then threes; the order matters only for drawing and listing.
const std::vector<ShotZone> kZones = {
    {"ra", "x.f05a72f6", "Sous le cercle", 250, 66, false, false},
    {"paint", "x.111b1653", "Raquette", 250, 150, false, false},
    {"mid_base_d", "x.d5a91205", "Baseline D 2pts", 400, 38, false, false},
    {"mid_wing_d", "x.d5168e9e", "Aile D 2pts", 392, 150, false, false},
    {"mid_top", "x.3aff7748", "Axe 2pts", 250, 238, false, false},
    {"mid_wing_g", "x.8c4c215c", "Aile G 2pts", 108, 150, false, false},
    {"mid_base_g", "x.78538b02", "Baseline G 2pts", 100, 38, false, false},
    {"three_corner_d", "x.0a5a8237", "Corner D 3pts", 485, 46, true, true},
    {"three_wing_d", "x.6250fe20", "Aile D 3pts", 452, 195, false, true},
    {"three_top", "x.de1cf447", "Axe 3pts", 250, 291, true, true},
    {"three_wing_g", "x.402bbf71", "Aile G 3pts", 48, 195, false, true},
    {"three_corner_g", "x.f4288daa", "Corner G 3pts", 15, 46, true, true},
};

// A linear search over the zone table. An unknown id falls back to the first zone, and every id
// passed below is in the table.
const ShotZone& zone(const char* id) {
  for (const ShotZone& z : kZones)
    if (std::string_view(z.id) == id) return z;
  return kZones.front();
}

}  // namespace

const std::vector<ShotZone>& shotZones() { return kZones; }

const ShotZone& zoneOf(double x, double y, bool three) {
  // For example, (80, 20) percent becomes (400, 62) in court units, about 4.6° from the basket. It
  // is outside the 50-unit circle and right of the paint, so it is "mid_base_d".
  const double X = x / 100 * 500, Y = y / 100 * 310;
  double angle = std::atan2(Y - kBasketY, X - kBasketX) * 180 / kPi;
  // atan2 gives (−180, 180]. A point left of and behind the basket gives below −90 and is shifted
  // up. For example, (100, 40) gives −176.2°, shifted to 183.8°, which is "mid_base_g" rather than
  // the right baseline.
  if (angle < -90) angle += 360;  // [-90, 270): 0 right, 90 straight out, 180 left
  if (three) {
    // Corners are tested by position before any angle, so a corner three never falls into a wing.
    if (Y <= 97 && X >= 470) return zone("three_corner_d");
    if (Y <= 97 && X <= 30) return zone("three_corner_g");
    if (angle < 54) return zone("three_wing_d");
    if (angle >= 126) return zone("three_wing_g");
    return zone("three_top");
  }
  // The restricted circle is tested before the paint rectangle, which also contains it.
  if (std::hypot(X - kBasketX, Y - kBasketY) <= kRestricted) return zone("ra");
  if (X >= 170 && X <= 330 && Y <= 190) return zone("paint");
  if (angle < 18) return zone("mid_base_d");
  if (angle < 54) return zone("mid_wing_d");
  if (angle < 126) return zone("mid_top");
  if (angle < 162) return zone("mid_wing_g");
  return zone("mid_base_g");
}

std::vector<ZoneCount> zoneCounts(const std::vector<LocatedShot>& shots) {
  std::vector<ZoneCount> counts;
  for (const ShotZone& z : kZones) counts.push_back({&z, 0, 0});
  for (const LocatedShot& s : shots) {
    // Shots with non-finite coordinates are left out. Every zone is still listed, with 0 when no
    // shot reached it.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) continue;
    const ShotZone* z = &zoneOf(s.x, s.y, s.three);
    // zoneOf returns an element of `kZones`, so its distance from the table's start is that zone's
    // index in `counts`.
    ZoneCount& c = counts[static_cast<std::size_t>(z - kZones.data())];
    ++c.attempts;
    if (s.made) ++c.made;
  }
  return counts;
}

std::string accuracyBand(int made, int attempts) {
  if (attempts <= 0) return "none";
  // For example, 3 of 10 gives 0.30, which is "orange".
  const double r = static_cast<double>(made) / attempts;
  if (r < 0.25) return "red";
  if (r < 0.35) return "orange";
  if (r < 0.45) return "yellow";
  if (r < 0.55) return "lime";
  return "green";
}

}  // namespace troka::stats
