#pragma once
// The server functions through which a club's administrators manage its teams and members. Each
// takes the caller from the verified token and his rights from his member document and the club
// document, never from the body; each answers {"error": "<French text>"} with the HTTP status of
// its code on failure. Not signed in: UNAUTHENTICATED "Connectez-vous d'abord."; not an
// administrator of `clubId`: PERMISSION_DENIED "Action réservée à l'administrateur du club.".
//
//   createTeam {clubId, name, category} → {ok: true, teamId}
//     The team clubs/{clubId}/teams/{teamId}, its id taken from the name (teamSlug, made unique
//     with "-2", "-3"…), with {name, category, season, createdAt, createdBy}, and its first
//     documents (team_admin.h). NOT_FOUND "Club introuvable."; RESOURCE_EXHAUSTED past
//     kMaxTeamsPerClub teams.
//   deleteTeam {clubId, teamId} → {ok: true, teamId, deleted}
//     FAILED_PRECONDITION "Impossible de supprimer la dernière équipe du club."; NOT_FOUND
//     "Équipe introuvable.". One commit deletes the team document, takes the team out of every
//     member's memberships and teamIds and, when it was the club's defaultTeamId, makes the
//     first remaining team the default; then every document under the team's path is deleted
//     (`deleted` counts them). A call after an interrupted deletion finishes it.
//   updateMember {clubId, userId, role, firstName, lastName, birthDate, displayName, then
//                 memberships… or the single-role fields} → {ok: true}
//     Writes the member document (member_edit.h; the teams named must exist: INVALID_ARGUMENT
//     "Équipe introuvable : <id>.") and mirrors names, licence, height and position onto the
//     roster entry of each player it links. NOT_FOUND "Membre introuvable.".
//   updateMemberRole {clubId, userId, newRole} → {ok: true, role}
//     Also the role of the member's club index entry. INVALID_ARGUMENT "Rôle invalide : player,
//     coach ou admin.".
//   removeMember {clubId, userId} → {ok: true}
//     Deletes the member document and the club index entry at once: the rules read the member
//     document on every request, so his access ends with this commit. Also takes him off the
//     club document's listed administrators.
// Demoting or removing (oneself included) the club's last administrator is refused:
// FAILED_PRECONDITION kKeepOneAdmin (member_commits.h).
// Thread-safe.

#include <functional>

#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

inline constexpr std::size_t kMaxTeamsPerClub = 100;

// `nowMicros` is the clock (microseconds since the epoch) seasons and creation times come from.
void registerClubAdminFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                std::function<std::int64_t()> nowMicros);

}  // namespace troka::cloud
