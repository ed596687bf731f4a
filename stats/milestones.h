#pragma once
// Records and milestones reached in a match just closed: a player's best in a statistic over every
// recorded match, and season and career totals crossing a threshold. Pure: the caller writes the
// events for the notifications.

#include <string>
#include <vector>

#include "base/json.h"

namespace troka::stats {

struct MilestoneEvent {
  std::string type;  // "match_record" | "season_milestone" | "career_milestone"
  std::string playerId, playerName;
  std::string stat;  // "pts", "reb", "ast", "stl", "blk", "pm3", "eff" or "games"
  double value = 0;
  double previous = 0;  // the record beaten (match records) or the total now (milestones)
  bool broadcast = false;
};

// The events of `record` (a match record), against the current season's other matches
// (`seasonBefore`) and the archived seasons' (`archivedBefore`), both lists of match records.
std::vector<MilestoneEvent> milestonesOf(const Json& record, const Json& seasonBefore, const Json& archivedBefore);

// The event as the notifications read it (`createdAt` an ISO 8601 text).
Json milestoneEventToJson(const MilestoneEvent& event, const std::string& opponent, const std::string& createdAt);

}  // namespace troka::stats
