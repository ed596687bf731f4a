#pragma once
// What a changed jersey number rewrites outside the roster: the matches of the local history,
// the current season's trainings (attendance and drills), the unavailabilities and the member
// documents. Every team record refers to a player by his number, so each of these moves from
// the old number to the new one. Pure.

#include <functional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::roster {

// Rewrites `from` to `to` in each match of `history` (rows, play-by-play, connection keys with
// merged counts, lineup stints). Answers the indexes of the matches that changed.
std::vector<std::size_t> renumberHistory(Json& history, int from, int to);

// Moves the `attendance` and `drills` entries keyed by `from` to `to` in the trainings for which
// `inSeason` answers true. Answers whether anything changed.
bool renumberTrainings(Json& trainings, int from, int to,
                       const std::function<bool(const Json& training)>& inSeason);

// Rewrites `playerId` of the unavailabilities. Answers whether anything changed.
bool renumberUnavailabilities(Json& unavailabilities, int from, int to);

// The fields to update on one member document (wire form, as stored) after `from` became `to`
// in `teamId`: player memberships of that team and a matching top-level playerId take the new
// number as text; a member linked by identityUid to `playerUid` without a playerId gets one.
// An empty object when nothing changes.
Json memberRenumberUpdate(const Json& member, const std::string& teamId, int from, int to,
                          const std::string& playerUid);

// Whether the member document belongs to `player` in `teamId`: its identityUid is his uid, or a
// player membership of the team or the top-level playerId is his number.
bool memberLinkedTo(const Json& member, const std::string& teamId, const Json& player);

// The player's fields copied onto a linked member document: firstName, lastName, displayName
// (when present), position, height (or null), ffbbLicense and licenseNumber (the licence or
// null) and identityUid when it differs. Only the fields whose value changes are returned.
Json memberMirrorUpdate(const Json& member, const Json& player);

}  // namespace troka::roster
