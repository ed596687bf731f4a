#pragma once
// The server functions behind shared player cards (player_card.h).
//
// A card's link names the club, the team and the player, and carries a code the service derives
// from them with a secret key of its own (HMAC-SHA256, kept in the engine so every instance
// sharing a database agrees). Only the team's staff obtain a code, so nobody can walk through a
// club's jersey numbers, and the same player always gets the same link.
//
//   playerCardLink {clubId, teamId, playerId}, signed in as staff of that team (coach or club
//     admin; not the demonstration account) → {card, link}; `link` (the application's address
//     with ?player=…&club=…&team=…&card=…) only when the service knows that address
//       errors: UNAUTHENTICATED "Connectez-vous d'abord."; PERMISSION_DENIED "Action réservée
//       au staff (admin/coach)."; INVALID_ARGUMENT "Joueur invalide."
//   playerCard {clubId, teamId, playerId, card}, no sign-in needed
//     → {clubName, teamName, player, season, figures} (playerCardProjection)
//       errors: NOT_FOUND "Fiche joueur introuvable." for a wrong code, an unknown club, team or
//       player alike, so a reply tells nothing about what exists.
// Thread-safe.

#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

// The link that opens a card in the application at `appUrl`.
std::string playerCardAddress(const std::string& appUrl, const std::string& clubId,
                              const std::string& teamId, const std::string& playerId,
                              const std::string& card);

// Registers both functions; `appUrl` is the application's address ("" when unknown). Fails when
// the key cannot be read or stored.
Status registerPlayerCardFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                   const std::string& appUrl);

}  // namespace troka::cloud
