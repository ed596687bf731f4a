#pragma once
// How the calendar opens the match setup for a match it planned: the planned match's id is
// remembered (the close of the match takes it off the calendar), the encounter is preset and,
// from a convocation, the squad preselected without starters. Offered by the match subsystem
// through `Core::provide`; read with `core.find<MatchSetupEntry>()`.

#include <optional>
#include <string>
#include <vector>

namespace troka {

struct PlannedSetup {
  std::string plannedId;
  std::string opponent;
  std::string matchType = "Championnat";
  std::string location = "Domicile";
  std::string dateTime;                    // "YYYY-MM-DDTHH:MM", "" when unknown
  std::optional<std::vector<int>> squad;   // jersey numbers; none: the squad is left empty
};

class MatchSetupEntry {
 public:
  virtual ~MatchSetupEntry() = default;
  // Opens "setup-view" with the planned match preset. Players of the squad who are not on the
  // roster are left out, and at most 12 are kept.
  virtual void openPlannedMatch(const PlannedSetup& planned) = 0;
};

}  // namespace troka
