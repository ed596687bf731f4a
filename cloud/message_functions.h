#pragma once
// The server function behind an announcement's reminder.
//
//   remindAnnouncement {clubId, teamId, announcementId}, signed in as staff of that team (coach
//     or club admin; not the demonstration account) → {sent}: how many of the accounts the
//     announcement addresses have not opened it (unreadRecipients). Reaching their devices is
//     the push notifications' work; until those exist the function decides whom, and says how
//     many.
//       errors: UNAUTHENTICATED "Connectez-vous d'abord."; PERMISSION_DENIED "Action réservée au
//       staff (admin/coach)."; INVALID_ARGUMENT "Annonce invalide."; NOT_FOUND "Annonce
//       introuvable."
// Thread-safe.

#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

void registerMessageFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup);

}  // namespace troka::cloud
