/*
 * Bundles the teams page and the team switcher into one object owned by the core, and adds a
 * "teams" settings page shown only to administrators.
 */
#include "club/club_subsystem.h"

#include <memory>

#include "club/team_switcher.h"
#include "club/teams_page.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "core/settings/settings_home.h"

namespace troka {
namespace {

struct ClubSubsystem {
  explicit ClubSubsystem(Core& core) : teams(core), switcher(core) {
    // The members are built before this body runs; the lambdas recompute visibility and labels
    // each time they are called.
    core.settingsHome().addPage({.id = "teams",
                                 .visible = [&core] { return trokaIsAdmin(core); },
                                 .title = [&core] { return core._tkT("x.bfc87503", "Gestion des équipes"); },
                                 .group = [&core] { return core._tkT("x.40140198", "Club"); },
                                 .view = TeamsPage::kViewId});
  }
  TeamsPage teams;
  TeamSwitcher switcher;
};

}  // namespace

void installClub(Core& core) { core.adopt(std::make_unique<ClubSubsystem>(core)); }

}  // namespace troka
