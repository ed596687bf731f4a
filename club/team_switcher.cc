/*
 * Keeps the account's list of teams for the settings home's active-team page and acts on that
 * page's team-switch action. The list is re-read from the kept answer whenever more-view is
 * prepared, and forcibly on troka:teams-changed; each answer replaces teams_ and redraws
 * more-view. A switch request is checked against that list before openActiveTeam stores the choice
 * and reloads.
 */
#include "club/team_switcher.h"

#include <algorithm>

#include "base/log.h"
#include "core/accounts/accounts.h"
#include "core/accounts/user_teams.h"
#include "core/club/club_resolution.h"
#include "core/core.h"
#include "core/nav/navigation.h"
#include "core/settings/settings_home.h"

namespace troka {

void openActiveTeam(Core& core, const std::string& teamId) {
  // Reloads only when the result of trokaSwitchTeam sets reload.
  if (trokaSwitchTeam(core.store(), core.CLUB_CONFIG, teamId).reload) core.command("reload");
}

TeamSwitcher::TeamSwitcher(Core& core) : core_(core) {
  // The page shows only when there are two teams or more; each lambda reads teams_ at the moment
  // it is called.
  core.settingsHome().addPage({.id = kPageId,
                               .visible = [this] { return teams_.size() > 1; },
                               .title = [this] { return core_._tkT("x.8e14d703", "Équipe active"); },
                               .render = [this](Html& h) { render(h); },
                               .value = [this] { return activeName(); },
                               .group = [this] { return core_._tkT("x.40140198", "Club"); }});
  core.onAction("team-switch", [this](const PageEvent& e) { switchTo(e.arg("team")); });
  core.nav().onPrepare("more-view", [this](const ViewEntry&) { refresh(false); });
  // Forced, so a team created or deleted on the teams page, which emits this event, appears here
  // instead of the kept answer.
  core.bus().on("troka:teams-changed", [this](const Json&) { refresh(true); });
}

void TeamSwitcher::refresh(bool force) {
  core_.accounts().userTeams().trokaLoadUserTeams(force, [this](std::vector<accounts::TeamEntry> teams) {
    teams_ = std::move(teams);
    core_.invalidate("more-view");
  });
}

std::string TeamSwitcher::activeName() const {
  const std::string active = trokaGetActiveTeamId(core_.CLUB_CONFIG);
  for (const accounts::TeamEntry& team : teams_) {
    // A team without a name shows its id.
    if (team.id == active) return team.name.empty() ? team.id : team.name;
  }
  // Returns the active id itself when it is not among the loaded teams.
  return active;
}

void TeamSwitcher::switchTo(const std::string& teamId) {
  const bool offered = std::any_of(teams_.begin(), teams_.end(),
                                   [&](const accounts::TeamEntry& t) { return t.id == teamId; });
  // Only ids present in teams_ are acted on, whatever the page sent; the logged id is cut to 64
  // characters.
  if (!offered) {
    log::warn("club", "changement d'équipe refusé : " + teamId.substr(0, 64));
    return;
  }
  // Picking the already active team closes the page instead of reloading.
  if (teamId == trokaGetActiveTeamId(core_.CLUB_CONFIG)) {
    core_.settingsHome().closePage();
    return;
  }
  openActiveTeam(core_, teamId);
}

}  // namespace troka
