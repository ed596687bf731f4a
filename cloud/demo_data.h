#pragma once
// What a demonstration club holds when the service seeds it: the club document, its team
// "seniors", a roster built from the club's built-in default roster (with positions and sizes so
// the views have something to show), the team settings, and the demonstration account's member
// document and club index entry, and the settings of the seeding (demo_seed.h). Plain fields (see
// wire_values.h); pure functions.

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

struct DemoSettings {
  std::string email = kDefaultDemoEmail;
  std::string password = kDefaultDemoPassword;
  std::vector<Json> clubs;  // built-in club records of the demonstration clubs
};

// The club's own documents, from its built-in record (clubId, name, shortName, brandName,
// coachName, primaryColor, logo, defaultRoster). `newUuid` gives the players' stable identities.
std::vector<PlainDocument> demoClubDocuments(const Json& clubRecord, std::int64_t nowMs,
                                             const std::function<std::string()>& newUuid);

// The demonstration account's member document and club index entry in `clubId`.
std::vector<PlainDocument> demoMemberDocuments(const std::string& clubId, const std::string& uid,
                                               const std::string& email);

}  // namespace troka::cloud
