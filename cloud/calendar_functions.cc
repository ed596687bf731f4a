/*
 * Registers syncCalendarFFBB, which refuses a caller who is not signed in, checks both ids, and
 * requires staff rights on the team. It then answers `success: false` with a message, because no
 * federation source is configured, and never touches stored data.
 */
#include "cloud/calendar_functions.h"

namespace troka::cloud {
namespace {

// Checks run in order: sign-in, then ids, then rights. An administrator skips the member lookup.
// `bodySegment` refuses values such as `../t1` as well as missing ones.
Result<Json> syncCalendarFFBB(const MemberLookup& lookup, const Caller& caller, const Json& body) {
  if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Connectez-vous d'abord.");
  std::string clubId, teamId;
  if (!bodySegment(body, "clubId", clubId) || !bodySegment(body, "teamId", teamId))
    return makeError(ErrorCode::kInvalidArgument, "Équipe invalide.");
  if (!caller.admin && !lookup(clubId, caller.uid).teamStaff(teamId))
    return makeError(ErrorCode::kPermissionDenied, "Action réservée au staff (admin/coach).");
  return Json{{"success", false}, {"message", "Aucune source fédérale n'est configurée sur ce serveur."}};
}

}  // namespace

// The lambda holds its own copy of `lookup`, so the registry does not depend on the caller's copy
// staying alive.
void registerCalendarFunctions(FunctionRegistry& registry, MemberLookup lookup) {
  registry.registerFunction("syncCalendarFFBB", [lookup](const Caller& caller, const Json& body) {
    return syncCalendarFFBB(lookup, caller, body);
  });
}

}  // namespace troka::cloud
