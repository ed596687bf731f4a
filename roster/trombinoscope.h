#pragma once
// The trombinoscope: the federation's player sheet of the team, read from its PDF by the server
// into entries ({name, firstName, lastName, number, license, birthdate, licenseDate, gender,
// nationality, licenseType, category, assurance}), copied onto the roster, and printed per match
// as a sheet of the players called up. Pure: the caller saves, reads the cloud and renders.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::roster {

struct TrombinoLinkReport {
  int enriched = 0;                    // roster players matched by an entry
  std::vector<std::string> unmatched;  // entries without a roster player: name, else "#<number>"
};

// linkTrombinoToRoster(): for each extracted entry, the roster player wearing its `number`;
// when none does, the one whose normalised name (or "<name> <lastName>") is the entry's
// normalised `name`, else whose normalised name is the entry's first name. A name that fits more
// than one player matches none, and a player whose licence differs from the entry's is never
// taken, by number or by name: another person's licence must not overwrite his. A match copies
// `license` to `licenseNumber` and each present, different sheet field onto the player.
TrombinoLinkReport linkTrombinoToRoster(Json& roster, const Json& entries);

// A match of the match tab: planned ("up_<id>") or played ("hist_<id>").
struct TrombinoMatch {
  std::string key;
  bool upcoming = false;
  std::string opponent;
  std::string date;
};

// Planned matches in calendar order, then played matches newest first (the history is stored
// newest first).
std::vector<TrombinoMatch> trombinoMatches(const Json& upcomingMatches, const Json& history);

struct MatchSquad {
  bool found = false;             // the key names a known match
  std::vector<Json> players;      // roster players, in roster order
  bool fromConvocation = false;   // else from the match's statistics lines
  int incomplete = 0;             // players without licence or without last name
};

// The players of match `key`: those of its convocation (an announcement whose matchInfo names the
// match id, else the first whose opponent is the match's, trimmed and case-insensitive; its
// `joueurIds`), else the numbers of the match's statistics lines; roster players with those
// numbers, in roster order.
MatchSquad matchSquad(const std::string& key, const Json& upcomingMatches, const Json& history,
                      const Json& announcements, const Json& roster);

// One player's row of the printed sheet; an empty field is shown as a missing value.
struct SheetRow {
  std::string photo;
  std::string name, lastName, number;
  std::string licence, licenceDate;
  std::string birthdate, gender, nationality;
  std::string licenceType, category, assurance;
};
SheetRow sheetRow(const Json& player);

}  // namespace troka::roster
