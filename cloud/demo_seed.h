#pragma once
// Seeds the demonstration clubs at start: each club's documents (demo_data.h) when its club
// document is absent, the season's recorded matches that are absent, and the demonstration
// account with its member document and club index entry in every demonstration club when they are
// absent. Running it again changes nothing, except that the account's password follows the
// setting when it was changed, and that a new season adds its matches beside the old ones and
// becomes the team's current season. Several instances
// starting at once on one database seed once: every club is written in one commit that first
// checks what exists.
//
// The settings are DemoSettings (demo_data.h). The role "demo" only reads (rules.h), so the
// shared password opens nothing but the demonstration.

#include "base/result.h"
#include "cloud/accounts.h"
#include "cloud/demo_data.h"
#include "cloud/engine.h"

namespace troka::cloud {

// kInvalidArgument (French message) for an unusable address or password; storage errors as is.
Status seedDemonstration(Engine& engine, Accounts& accounts, const DemoSettings& settings);

}  // namespace troka::cloud
