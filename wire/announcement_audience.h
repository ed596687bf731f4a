#pragma once
// Who among a team's players sees an announcement: the one rule the messages view and the
// service's reads both apply. Staff see every announcement of their team; this is about the
// others. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka {

struct AnnouncementAudience {
  std::string type;              // "convocation", "training_plan" or ""
  std::string audience = "all";  // "all" | "staff" | "custom"
  std::vector<std::string> audiencePlayerIds;  // "custom": the players named
  std::vector<std::string> joueurIds;  // a convocation's players; none means everyone
  std::optional<std::int64_t> publishAt;  // a scheduled publication (ms since the epoch)
  // Set by the service when the scheduled time came (by its clock, whatever a device's says).
  bool published = false;
};

// Reads them from a stored announcement (plain fields); missing or mistyped fields take their
// defaults.
AnnouncementAudience readAnnouncementAudience(const Json& announcement);

// Whether it is scheduled for later than `now` and the service has not published it yet.
bool scheduledAfter(const AnnouncementAudience& a, std::int64_t now);

// Whether the player wearing `playerId` ("" when his account has none) sees it at `now`: not a
// scheduled one before its time, a convocation only when it calls everyone or him, nothing
// addressed to the staff, and a "custom" one only when it names him.
bool playerSeesAnnouncement(const AnnouncementAudience& a, const std::string& playerId,
                            std::int64_t now);

}  // namespace troka
