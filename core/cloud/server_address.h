#pragma once
// The club server a desktop application syncs with instead of its own service: the address its
// user types in the settings, checked and written one way. Pure functions.

#include <string>

#include "base/result.h"

namespace troka {

// Device-wide key of the desktop's local store: the club server's address, read at start;
// absent or empty, the application runs its own service.
inline constexpr const char* kCloudServerKey = "troka_cloud_server";

// Checks `typed`, the address of a troka serve or troka cloud ("http(s)://host[:port][/]"),
// and writes it as "scheme://host[:port]" (no final "/"). Empty (or blanks) gives "": the
// application's own service. kInvalidArgument with a French message otherwise; its `reason` is
// the message's translation key.
Result<std::string> parseServerAddress(const std::string& typed);

}  // namespace troka
