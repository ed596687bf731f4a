#include "cloud/local_club_function.h"

#include "cloud/club_create.h"
#include "cloud/invite_functions.h"
#include "cloud/local_club.h"

namespace troka::cloud {

void registerLocalClubFunction(FunctionRegistry& registry, Engine& engine,
                               std::set<std::string> reservedIds) {
  registry.registerFunction(
      "createLocalClub",
      [&engine, reservedIds](const Caller& caller, const Json& body) -> Result<Json> {
        // The service listens on loopback only; this holds even if it is ever put behind
        // something that forwards outside requests to it.
        if (!isLoopbackAddress(caller.remoteAddress)) {
          return makeError(ErrorCode::kPermissionDenied,
                           "Création de club réservée à l'application de bureau.");
        }
        NewClub club;
        club.name = body.value("name", "");
        club.adminEmail = body.value("email", "");
        const std::string base = clubIdFromName(club.name);
        constexpr int kAttempts = 50;
        for (int n = 1; n <= kAttempts; ++n) {
          club.clubId = n == 1 ? base : base + "-" + std::to_string(n);
          if (reservedIds.count(club.clubId)) continue;
          auto created = createClub(engine, club, reservedIds, systemMicros());
          if (created) {
            return Json{{"clubId", created->club.clubId}, {"inviteToken", created->token}};
          }
          if (created.error().code != ErrorCode::kAlreadyExists) return created.error();
        }
        return makeError(ErrorCode::kAlreadyExists,
                         "Trop de clubs portent déjà ce nom sur cet ordinateur. Choisissez-en un "
                         "autre.");
      });
}

}  // namespace troka::cloud
