#pragma once
// The court's shot zones: which zone a located shot falls in, and the accuracy band of a zone's
// made/attempted. Shot positions are percentages of the half court (x across, y from the
// baseline); the geometry works in court units of 500 × 310 with the basket at (250, 50). Pure.

#include <string>
#include <vector>

namespace troka::stats {

struct ShotZone {
  const char* id;
  const char* labelKey;  // translation key of the label
  const char* label;     // French label
  double labelX, labelY;  // where the zone's figures are written, in court units
  bool compact;           // a small label (the corners, the top of the arc)
  bool three;
};

// Every zone, twos then threes, in map order.
const std::vector<ShotZone>& shotZones();

// The zone of a shot at (x, y) percent; `three` from the shot's own classification.
const ShotZone& zoneOf(double x, double y, bool three);

struct ZoneCount {
  const ShotZone* zone = nullptr;
  int made = 0, attempts = 0;
};

struct LocatedShot {
  double x = 0, y = 0;
  bool made = false, three = false;
};

// Made and attempted per zone, every zone present, in map order.
std::vector<ZoneCount> zoneCounts(const std::vector<LocatedShot>& shots);

// The accuracy band of made over attempts: "none" without attempts, then "red" (< 25 %),
// "orange" (< 35 %), "yellow" (< 45 %), "lime" (< 55 %), "green".
std::string accuracyBand(int made, int attempts);

}  // namespace troka::stats
