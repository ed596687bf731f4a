#pragma once
// The public face of a club, for a sign-in page opened from a link that names the club on a
// browser that never saw it.
//
//   clubPresentation {clubId}, no sign-in needed → {name, shortName, primaryColor, logo} (the
//     fields present on the club document; nothing else of it)
//       errors: INVALID_ARGUMENT "Club invalide."; NOT_FOUND "Club introuvable."
// Thread-safe.

#include "cloud/engine.h"
#include "cloud/functions.h"

namespace troka::cloud {

// The public fields of a club document given in its plain form.
Json clubPresentation(const Json& clubFields);

void registerClubPresentationFunction(FunctionRegistry& registry, Engine& engine);

}  // namespace troka::cloud
