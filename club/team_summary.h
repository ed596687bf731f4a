#pragma once
// What a team card says about a team, worked out from the team's stored documents: how many
// players its roster holds, its wins and losses, and its next match. Pure: documents come in as
// JSON (fields only), the time as milliseconds; an unreadable document counts as empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka::club {

struct WinLoss {
  int wins = 0;
  int losses = 0;
  bool operator==(const WinLoss&) const = default;
};

struct NextMatch {
  std::string opponent;  // empty when the entry names none
  std::string date;      // the entry's "DD/MM/YYYY" text (`date`, else `dateStr`), may be empty
  std::int64_t timestamp = 0;
};

// The number of entries of the roster document's `players`.
int playerCount(const Json& rosterDoc);

// Wins and losses over the documents of a team's match history. A match is won when our score
// (`scoreUs`, else `scoreZOLT`, else 0) is higher than `scoreOpp` (else 0); everything else is a
// loss — a draw included, since a basketball match that ends level was not finished.
WinLoss winLoss(const std::vector<Json>& matchDocs);

// The planned match (`calendar.matches[]`) with the smallest `timestamp` (milliseconds) later than
// one hour before `nowMillis`, so that a match under way still shows as the next one. Entries
// without a numeric timestamp are skipped.
std::optional<NextMatch> nextMatch(const Json& calendarDoc, std::int64_t nowMillis);

}  // namespace troka::club
