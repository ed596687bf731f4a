#pragma once
// The public card of one player, which a link shared by the team's staff opens for anyone,
// signed in or not. The service builds it from the team's roster and match records, so a page
// showing it needs no public read of the team's documents: it carries this player's name,
// number, position and photo and his own figures of the season, and nothing else — no birth
// date, licence or contact, no other player, no match detail.
//
// Figures: the matches of the newest season in the team's history, forfeits (20–0 or 0–20) left
// out, where the player's line shows play (points, assists, rebounds, minutes, or on court at the
// close). Sums of points, rebounds (offensive + defensive), assists, steals and blocks;
// per-game points, rebounds and assists with one decimal; shooting percentages as whole numbers,
// null without an attempt.
// Pure: the caller reads the documents.

#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// The card of `playerId` (the jersey number, as text) from the roster document's plain fields
// and the team's match records (plain, any order):
//   {player: {id, name, position, photo}, season, figures: {games, pts, reb, ast, stl, blk,
//    ptsPerGame, rebPerGame, astPerGame, fgPct, threePct, ftPct}}
// A photo other than an http(s) or data:image address is left out (null). kNotFound when the
// roster has no such player.
Result<Json> playerCardProjection(const Json& roster, const std::vector<Json>& matches,
                                  const std::string& playerId);

// Whether `playerId` can name a roster player in a link: 1 to 16 letters or digits.
bool validCardPlayerId(const std::string& playerId);

}  // namespace troka::cloud
