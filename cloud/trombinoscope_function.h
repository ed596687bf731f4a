#pragma once
// The server function that reads a team's federation sheet (trombinoscope) after its PDF was
// uploaded:
//
//   parseTrombinoscope {pdfPath, teamPath} → {count}
//
// Reads the stored PDF at `pdfPath` (which must lie under "trombinoscopes/<clubId>/" of the club
// `teamPath` names), takes each page's text layer, or for a page without one (a scan) the OCR of
// the page rendered at 300 dpi (French), parses the players (trombinoscope_parse.h) and writes
// them as `players` into the team's `trombinoscope` document (`teamPath` + "/trombinoscope",
// other fields kept). `teamPath` must be a team data root "clubs/<clubId>/teams/<teamId>/app".
// Only staff of that team (its coaches and the club's administrators) may call it; the paths are
// checked against the club so nobody reads another club's files or writes another team's
// document. Errors (plain form {"error"} or callable form):
//   not signed in            UNAUTHENTICATED     "Connectez-vous d'abord."
//   bad teamPath / pdfPath   INVALID_ARGUMENT    "Chemin d'équipe invalide." / "Chemin du PDF
//                                                invalide."
//   not staff of the team    PERMISSION_DENIED   "Accès refusé. Réservé aux coachs."
//   no such file             NOT_FOUND           "PDF introuvable."
//   unreadable PDF           INVALID_ARGUMENT    "PDF illisible."
//   past the bounds below    INVALID_ARGUMENT    "PDF trop long : 50 pages au plus." / "Page
//                                                trop grande pour être lue…" / "PDF trop long à
//                                                lire…"
//   OCR unavailable          UNAVAILABLE         "Lecture des pages scannées indisponible."
// Thread-safe: each call uses its own reader.

#include <cstdint>
#include <string>

#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"
#include "cloud/storage.h"

namespace troka::cloud {

// Bounds on one sheet: a team's sheet runs to a few pages; an A3 page at 300 dpi is 17.5 million
// pixels; reading pages by OCR takes a few seconds each.
inline constexpr int kMaxPdfPages = 50;
inline constexpr std::int64_t kMaxOcrPixels = 18'000'000;
inline constexpr int kMaxPdfSeconds = 120;

// The text of every page of the PDF `bytes`, pages separated by a form feed; scanned pages are
// read by OCR. kInvalidArgument when the bytes are not a readable PDF, or pass a bound above.
Result<std::string> pdfText(const std::string& bytes);

void registerTrombinoscopeFunction(FunctionRegistry& registry, Engine& engine, Storage& storage,
                                   MemberLookup lookup, std::string bucket);

}  // namespace troka::cloud
