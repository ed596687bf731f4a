/*
 * Boots the application shell once, after a short delay following either showApp or signInHidden,
 * and announces each later step on the bus. Both triggers lead to fmBoot, and booted_ turns the
 * second one into a no-op. The home widgets are built at once when both the history and the roster
 * are cached, and otherwise 2 s later. The standings and calendar loads fire 800 ms after boot,
 * and a home refresh fires every 2 s.
 */
#include "core/app_shell.h"

#include "core/core.h"

namespace troka {

void AppShell::showApp() {
  core_.after(kShowAppDelay, [this] { fmBoot(); });
}

void AppShell::signInHidden() {
  core_.after(kAuthHiddenDelay, [this] { fmBoot(); });
}

void AppShell::fmBoot() {
  if (booted_) return;
  // Returning before booted_ is set leaves a later, non-fan boot possible.
  if (core_.flags.TROKA_FAN_DEEPLINK || core_.fanMode) return;  // a later real boot stays possible
  booted_ = true;
  fmNav("home");

  // Both keys must be present. Having only the history or only the roster still means waiting
  // kWidgetsWait.
  const bool cached = core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "history")).has_value() &&
                      core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "roster")).has_value();
  if (cached) {
    buildHomeWidgets();
  } else {
    core_.after(kWidgetsWait, [this] { buildHomeWidgets(); });
  }
  core_.after(kStandingsDelay, [this] {
    core_.bus().emit("troka:standings-load");
    core_.bus().emit("troka:calendar-load");
  });
  // The repeating timer's id is kept in refreshTimer_.
  refreshTimer_ = core_.every(kRefreshPeriod, [this] { core_.bus().emit("troka:home-refresh"); });
}

void AppShell::buildHomeWidgets() {
  if (widgetsBuilt_) return;
  widgetsBuilt_ = true;
  core_.bus().emit("troka:home-build");
}

void AppShell::fmNav(const std::string& section) {
  section_ = section;
  core_.bus().emit("troka:section", {{"section", section}});
}

}  // namespace troka
