#pragma once
// What the team's followers see of a running match: the live summary document, and the score
// notifications (lead changes, a 10-point gap). Pure: the caller writes them.

#include <optional>
#include <string>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

inline constexpr std::size_t kLiveSummaryActions = 100;

// The live summary of the running match (without `isLive`, which the queue sets).
Json liveSummary(const MatchState& state);

// The last score a notification was sent for; (-1, -1) before any.
struct NotifiedScore {
  int us = -1, opp = -1;
};

struct ScoreNotification {
  std::string kind;  // "weLead" | "theyLead" | "gap10"
  bool weLead = false;
  std::string tag;   // "score-lead" | "score-gap10"
};

// The notification a new score calls for after `last`, if any.
std::optional<ScoreNotification> scoreNotification(NotifiedScore last, int us, int opp);

}  // namespace troka::match
