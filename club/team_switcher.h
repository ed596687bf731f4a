#pragma once
// Changing the active team. The teams an account may open (trokaLoadUserTeams: every team for an
// administrator, his own for anyone else) are offered on the settings home as "Équipe active" once
// there are at least two; picking one stores it as the club's active team on this device and
// reloads the application, which then reads that team's data. A team outside the account's list
// is refused, whatever the page sent.
// Lives as long as its core; everything runs on the core's executor.

#include <string>
#include <vector>

#include "core/accounts/member_resolution.h"

namespace troka {

class Core;
class Html;

// Makes `teamId` the club's active team on this device and reloads the application on it.
// Nothing happens when the store refuses the write or no club is chosen.
void openActiveTeam(Core& core, const std::string& teamId);

class TeamSwitcher {
 public:
  static constexpr const char* kPageId = "team-switcher";

  explicit TeamSwitcher(Core& core);

  // The teams offered, as last loaded.
  const std::vector<accounts::TeamEntry>& teams() const { return teams_; }
  // Re-reads the account's teams (from the kept answer unless `force`).
  void refresh(bool force);

  void render(Html& html) const;

 private:
  void switchTo(const std::string& teamId);
  std::string activeName() const;

  Core& core_;
  std::vector<accounts::TeamEntry> teams_;
};

}  // namespace troka
