#pragma once
// Which club a signed-in account opens in the desktop and mobile applications, where the
// address names no club: the account's club index (user_clubs/{uid}/clubs/{clubId}) offers its
// clubs, and activating one builds its configuration from the club document. Pure: documents
// come in as plain JSON, the store only for the reload guard.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/club_config.h"
#include "core/local_store.h"

namespace troka::accounts {

struct ClubIndexEntry {
  std::string clubId;
  std::string role;  // "member" when the entry names none
};

// The entries of index documents given as (document id, plain fields), in the given order.
std::vector<ClubIndexEntry> clubIndexEntries(const std::vector<std::pair<std::string, Json>>& docs);

// The team a club opens with, among `teams` (the club's teams; empty when unknown):
//   - `storedTeam` (the device's active team of that club) when it is one of them, or when the
//     teams are unknown;
//   - else the club document's `defaultTeamId`, "seniors" when the club has such a team, the
//     first team, or "seniors".
// `forgetStoredTeam`: the stored team no longer exists.
struct OpeningTeam {
  std::string teamId;
  bool forgetStoredTeam = false;
};
OpeningTeam openingTeam(const Json& clubDocument, const std::vector<TeamInfo>& teams,
                        const std::optional<std::string>& storedTeam);

// The configuration of a club with no built-in or remembered one, from its document: the name
// (the id in capitals when absent), a short name of its first 8 characters in capitals when the
// document has none, the brand "TROKA · <name>", the coach, the default logo and colour, and the
// cloud roots of `teamId`. The document's own colour and logo are applied afterwards, like every
// club refresh (club_refresh.h).
ClubConfig clubConfigFromDocument(const std::string& clubId, const Json& clubDocument,
                                  const std::string& teamId);

// A club whose configuration cannot be built reloads the application once, in case the failure
// was passing; a second failure in a row asks the person to retry or sign out instead of
// reloading forever. The count lives in this global key until a club is activated or the person
// signs out.
inline constexpr const char* kConfigReloadsKey = "troka_config_reloads";
// Whether this failure may reload (and counts it), or must stop at the message.
bool mayReloadForConfig(LocalStore& store);
void clearConfigReloads(LocalStore& store);

}  // namespace troka::accounts
