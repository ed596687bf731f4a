#pragma once
// The demonstration as every host that runs a cloud service of its own seeds it (troka serve, and
// the desktop application's own service): the built-in demonstration clubs, the shared read-only
// account, and the season under way played through the match console.

#include <string>
#include <vector>

#include "base/json.h"
#include "cloud/demo_data.h"

namespace troka::app {

// The built-in demonstration clubs, as records for the cloud service's seeding.
std::vector<Json> demoClubRecords();

// The demonstration with this shared account, in the season of today's date.
cloud::DemoSettings demoSettings(const std::string& email, const std::string& password);

}  // namespace troka::app
