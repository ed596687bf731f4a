#pragma once
// The server function behind a conversation's GIF picker. The GIF service's key stays on the
// server: pages never see it.
//
//   searchGifs {clubId, q}, signed in as a member of that club → {gifs: [{preview, url}]}: the
//     GIF service's trending list when `q` is empty, else its search for `q` (24 at most, rated
//     "pg-13"); `preview` is what the picker shows, `url` what a message sends. {missingKey: true}
//     when the server has no key for the GIF service.
//       errors: UNAUTHENTICATED "Connectez-vous d'abord."; PERMISSION_DENIED when the caller is
//       not a member of the club; INVALID_ARGUMENT "Recherche invalide."; UNAVAILABLE when the
//       GIF service cannot be reached or answers an error.
// Thread-safe: the request to the GIF service is waited for on the calling server thread.

#include <string>

#include "base/json.h"
#include "cloud/functions.h"
#include "cloud/rules.h"

namespace troka::cloud {

struct GifServiceSettings {
  std::string apiKey;
  std::string baseUrl = "https://api.giphy.com/v1/gifs";  // + "/search" or "/trending"
};

// The choices of a GIF service's reply ({data: [{images: {…}}]}): preview the fixed-width image
// (else the downsized one), send the medium downsized one (else the original, else the preview).
// Entries without an http(s) address are left out.
Json gifChoices(const Json& reply);

void registerGifFunctions(FunctionRegistry& registry, MemberLookup lookup,
                          GifServiceSettings settings);

}  // namespace troka::cloud
