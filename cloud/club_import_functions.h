#pragma once
// Bringing a club to this service from the one it was created on (the desktop application's own
// service), with the operator's consent: clubs are made here only by the operator, so a transfer
// needs an import code he gives out (troka club import-code), one-use, valid seven days, for one
// e-mail address. Codes are stored as __club_imports__/{sha256(code)}: the store never holds a
// usable code.
//
// Functions (plain form {"error": "<French text>"} with the HTTP status of the code on failure),
// both for the account signed in here with the code's address:
//   importClubFile {code, clubId, path, data: base64}
//     → {ok, path, bucket, downloadToken}: stores one of the club's files (its path names the club) as
//       the caller's, within the club's storage quota. Files come first; a file without its
//       documents harms nothing and a new attempt overwrites it.
//   importClub {code, clubId, fromUid, documents: [{path, fields}]}
//     → {ok, clubId, documents: n, otherMembers: [{uid, email}]}: writes every document in one
//       commit, with `fromUid` (the administrator's account on the service the club leaves)
//       replaced by the caller's, the caller administrator of the club (member document role
//       "admin" and club index user_clubs/{uid}/clubs/{clubId}), and the code marked used.
//       Nothing is written unless all is. otherMembers are the club's other accounts, which do
//       not move: they join again by invitation.
//   Errors of both:
//     not signed in        UNAUTHENTICATED      "Connectez-vous sur ce serveur pour y déplacer …"
//     unknown or used code NOT_FOUND            "Code d'import invalide ou déjà utilisé."
//     expired code         FAILED_PRECONDITION  "Ce code d'import a expiré. …"
//     another address      PERMISSION_DENIED    "Ce code d'import est destiné à une autre …"
//     club already here    ALREADY_EXISTS       "Ce serveur a déjà un club « id » : …"
//     bad documents/files  INVALID_ARGUMENT     what is wrong (club_import.h)
//     storage full         RESOURCE_EXHAUSTED   the storage's quota message
// Thread-safe.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/invite_functions.h"

namespace troka::cloud {

class Storage;

// A file brought with a club is at most this large (the request carries it whole, in base64).
inline constexpr std::size_t kMaxImportedFileBytes = 16u << 20;

// __club_imports__/{sha256(code)}.
std::string importCodePath(const std::string& code);

struct ImportCode {
  std::string code;
  std::string email;
  std::string expiresAt;  // timestamp text
};

// Creates an import code for `email` valid seven days from `nowMicros`. kInvalidArgument with a
// French message for a bad address.
Result<ImportCode> createImportCode(Engine& engine, const std::string& email,
                                    std::int64_t nowMicros);

struct ClubImportSettings {
  std::string bucket;  // where the club's files go
  std::size_t maxDocumentBytes = 16u << 20;
};

// `storage` may be null (a service without a data folder): importClubFile then refuses.
void registerClubImportFunctions(FunctionRegistry& registry, Engine& engine, Storage* storage,
                                 ClubImportSettings settings, Clock now = systemMicros);

}  // namespace troka::cloud
