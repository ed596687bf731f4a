#pragma once
// The server functions through which a member looks after his own account: each acts on the
// caller's own documents only, the caller taken from the verified token (the operator's token,
// which is no member, is refused with UNAUTHENTICATED "Connectez-vous d'abord."). Errors answer
// {"error": "<French text>"} with the HTTP status of their code.
//
//   updateMyProfile {clubId, displayName?, age?, position?, height?, weight?, photo?}
//     → {success: true}
//     Any member of the club but the demonstration account (PERMISSION_DENIED otherwise).
//     Writes displayName and photoURL on his member document and, for a linked player, age,
//     position, height and weight there too and, with the photo and the display name as
//     `name`, on his roster entry (one entry changed inside a commit). The checks of
//     profileEditFromRequest (member_edit.h): a request naming role, memberships, teamIds,
//     playerId… is refused whole.
//   deleteMyAccount {clubId, teamId, playerId} → {success: true}
//     Erases the caller: in every club of his club index (and `clubId` when he is a member
//     there), for each roster player his member document links, the player's lines in the
//     team's match records and then his roster entry keep their number, identity and
//     statistics under the name "Joueur #<number>" without personal fields (roster_entry.h);
//     then his member document and club index entry are deleted, his photos stored under the
//     club's roster_photos/ removed, and last the account itself, so a call cut short can be
//     made again. The body's team and player are not trusted: the links come from his member
//     document. Refused: the demonstration account (PERMISSION_DENIED "Le compte de
//     démonstration ne peut pas être supprimé."), the last administrator of a club
//     (FAILED_PRECONDITION kKeepOneAdmin).
// Thread-safe.

#include <string>

#include "cloud/accounts.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"
#include "cloud/storage.h"

namespace troka::cloud {

// `storage` may be null (no stored files); `bucket` is the one photo addresses must name.
void registerMyAccountFunctions(FunctionRegistry& registry, Engine& engine, MemberLookup lookup,
                                Accounts& accounts, Storage* storage, std::string bucket);

}  // namespace troka::cloud
