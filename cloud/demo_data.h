#pragma once
// What a demonstration club holds when the service seeds it: the club document, its team
// "seniors", a roster built from the club's built-in default roster (with positions and sizes so
// the views have something to show), the team settings, a season of recorded matches, and the
// demonstration account's member document and club index entry, and the settings of the seeding
// (demo_seed.h). Plain fields (see wire_values.h); pure functions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "wire/wire_values.h"

namespace troka::cloud {

inline constexpr char kDemoTeamId[] = "seniors";

// The demonstration account's address and password are settings (troka serve --demo-email and
// --demo-password, or TROKA_DEMO_EMAIL and TROKA_DEMO_PASSWORD); these defaults are the values
// the application's demonstration entry signs in with unless it is configured otherwise.
inline constexpr char kDefaultDemoEmail[] = "demo@troka.app";
inline constexpr char kDefaultDemoPassword[] = "demo-troka";

// The history records of `season` for a team whose roster holds `rosterPlayers` (its player
// records), `clubShortName` naming our side in them. Each record has a numeric `id`.
using DemoSeasonMatches = std::function<std::vector<Json>(
    const Json& rosterPlayers, const std::string& clubShortName, const std::string& season)>;

struct DemoSettings {
  std::string email = kDefaultDemoEmail;
  std::string password = kDefaultDemoPassword;
  std::vector<Json> clubs;  // built-in club records of the demonstration clubs
  // The season the demonstration team plays ("2025-2026") and its recorded matches. The service
  // has no match model of its own: the program that runs it gives the records. No matches, and
  // no current season stored, when either is unset.
  std::string season;
  DemoSeasonMatches seasonMatches;
};

// The demonstration team's document path in `clubId`.
std::string demoTeamPath(const std::string& clubId);

// The club's own documents, from its built-in record (clubId, name, shortName, brandName,
// coachName, primaryColor, logo, defaultRoster). `newUuid` gives the players' stable identities.
std::vector<PlainDocument> demoClubDocuments(const Json& clubRecord, std::int64_t nowMs,
                                             const std::function<std::string()>& newUuid);

// The team's history documents of `matches` (history records), each under its `id`; records
// without a numeric id are left out.
std::vector<PlainDocument> demoMatchDocuments(const std::string& clubId,
                                              const std::vector<Json>& matches);

// The demonstration account's member document and club index entry in `clubId`.
std::vector<PlainDocument> demoMemberDocuments(const std::string& clubId, const std::string& uid,
                                               const std::string& email);

}  // namespace troka::cloud
