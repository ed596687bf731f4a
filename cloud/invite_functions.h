#pragma once
// The server functions around invitations, and where invitations are stored.
//
// Storage: clubs/{clubId}/invites/{id} where id is the SHA-256 (hex) of the invitation token, so
// the store never holds a usable token; the token itself travels only in the link given to the
// invited person. Only club admins read that collection (rules.h); the invited person, who has no
// account yet, checks a link through checkInvite.
//
// Functions (plain form {"error": "<French text>"} with the HTTP status of the code on failure):
//   checkInvite  {clubId, inviteToken}, no sign-in needed
//     → {status: "valid", email, role} or {status: "missing" | "used" | "expired" | "club-missing"}
//   acceptInvite {clubId, inviteToken}, signed in (the account that joins)
//     → {ok: true, clubId, role} after one atomic commit that checks the invitation (exists, not
//       used, not expired, for the caller's address), checks the club exists and the caller is
//       not already a member, creates clubs/{clubId}/users/{uid} with the invited role (and
//       linked player), the club index user_clubs/{uid}/clubs/{clubId} {role, joinedAt}, and
//       marks the invitation used (usedBy, usedAt). Errors:
//         not signed in    UNAUTHENTICATED      "Connectez-vous pour accepter l'invitation."
//         no club id       INVALID_ARGUMENT     "Club introuvable. Rouvrez le lien d'invitation."
//         no invitation    NOT_FOUND            "Lien invalide ou déjà utilisé."
//         already used     ALREADY_EXISTS       "Lien invalide ou déjà utilisé."
//         expired          FAILED_PRECONDITION  "Cette invitation a expiré."
//         no club document NOT_FOUND            "Club introuvable. Rouvrez le lien d'invitation."
//         another address  PERMISSION_DENIED    "Cette invitation est destinée à une autre
//                                                adresse e-mail."
//         already a member ALREADY_EXISTS       "Ce compte est déjà membre de ce club."
//         unknown role     FAILED_PRECONDITION  "Invitation invalide. Demandez-en une nouvelle
//                                                à l'administrateur du club."
//   inviteMember {clubId, email, role, firstName, lastName, birthDate, name, player: playerId,
//                 ffbbLicense, height, position, teamId; coach: teamIds, subRole; admin: clubRole}
//     → {ok: true, clubId, token, expiresAt, link, mailed}. Club admins invite any role; a coach
//       invites players into a team he coaches. The invitation is valid 7 days. With the
//       application's address set (InviteMailing), the reply carries the link, and when the
//       service has a mail outbox the invitation mail with that link goes to the invited address
//       (a record in __mail__/outbox committed with the invitation, then the outbox's file and
//       SMTP). `mailed` says whether it was handed over; a failed send is logged, the invitation
//       stands and its link is still answered, for the administrator to pass on.
// Thread-safe.

#include <cstdint>
#include <functional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/outbox.h"
#include "cloud/rules.h"

namespace troka::cloud {

// clubs/{clubId}/invites/{sha256(token)}.
std::string invitePath(const std::string& clubId, const std::string& token);
// A new random token (43 characters, base64url).
std::string newInviteToken();
// The stored fields of an invitation (plain fields from invitationFromRequest) created at
// `nowMicros`: expiresAt and createdAt as timestamps, and who created it.
Json storedInviteFields(const Json& invite, std::int64_t nowMicros, const std::string& invitedBy);

using Clock = std::function<std::int64_t()>;  // microseconds since the epoch
std::int64_t systemMicros();

// How invitations reach people: the application's address their links open (a setting of the
// service; empty: no link is built and no mail sent) and the outbox (null: no mail).
struct InviteMailing {
  std::string appUrl;
  const Outbox* outbox = nullptr;
};

void registerInviteFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                             InviteMailing mailing = {}, Clock now = systemMicros);

}  // namespace troka::cloud
