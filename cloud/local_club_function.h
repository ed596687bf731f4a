#pragma once
// createLocalClub: the club of the desktop application's user, made by its own service (never by
// one other people reach; see CloudOptions::localClubCreation).
//
//   createLocalClub {name, email}, no sign-in needed, from this machine only
//     → {clubId, inviteToken}: the club, its first team and a one-time administrator invitation
//       for `email`, as troka club create writes them (club_create.h). The application then
//       creates the account and accepts the invitation as any invited administrator does. The
//       club id comes from the name; a taken or reserved id gets "-2", "-3"… Errors:
//         another machine  PERMISSION_DENIED  "Création de club réservée à l'application de bureau."
//         bad field        INVALID_ARGUMENT   checkNewClub's message (new_club.h)
// Thread-safe.

#include <set>
#include <string>

#include "cloud/engine.h"
#include "cloud/functions.h"

namespace troka::cloud {

void registerLocalClubFunction(FunctionRegistry& registry, Engine& engine,
                               std::set<std::string> reservedIds);

}  // namespace troka::cloud
