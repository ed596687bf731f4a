#pragma once
// The server side of the calendar.
//
//   syncCalendarFFBB {clubId, teamId}, signed in as staff of that team (coach or club admin; not
//     the demonstration account) → {success, message, calendarCount, historyCreated,
//     excludedByHistory}. Reading the federation's calendar needs a federation source this
//     service is not given, so it answers {success: false, message} saying so; the calendar
//     shows the message and keeps its matches.
//       errors: UNAUTHENTICATED "Connectez-vous d'abord."; INVALID_ARGUMENT "Équipe invalide.";
//       PERMISSION_DENIED "Action réservée au staff (admin/coach)."
// Thread-safe.

#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

void registerCalendarFunctions(FunctionRegistry& registry, MemberLookup lookup);

}  // namespace troka::cloud
