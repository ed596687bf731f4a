#pragma once
// The clubs built into the program (TROKA_CLUBS): "zolt", the club the product was first made
// for, and the two demonstration clubs "demo" and "demo-review". Their rows are build data
// (assets/data/clubs.json), read once and shared by every core.

#include <map>
#include <string>

#include "base/json.h"
#include "core/club_config.h"

namespace troka {

using ClubTable = std::map<std::string, ClubConfig, std::less<>>;

// The built-in clubs keyed by club id, each with its cloud keys built for team "seniors".
// Thread-safe: built on first use and immutable after.
const ClubTable& TROKA_CLUBS();

// The built-in configuration of `clubId`; nullptr when the club is not built in.
const ClubConfig* builtinClub(std::string_view clubId);

// Reads one club record ("clubId", "name", "teams"…, the stored field names). Missing fields keep
// the neutral values; an opponent list without "autre" gets it appended; cloud keys are rebuilt.
ClubConfig clubConfigFromJson(const Json& record);
// The record clubConfigFromJson reads back unchanged.
Json clubConfigToJson(const ClubConfig& config);

}  // namespace troka
