#pragma once
// The application shell ("fm-app-shell"): the frame of views and the status bar revealed once
// sign-in unlocks the application, and the periodic refresh of the home widgets. Later modules
// plug in through the bus:
//   "troka:home-build"     build the home widgets (once, at boot)
//   "troka:standings-load" load the standings and build their preview (800 ms after boot)
//   "troka:calendar-load"  load the calendar from the cloud (likewise)
//   "troka:home-refresh"   refresh every home widget (every 2 s while the page lives)

#include <functional>
#include <string>

#include "base/scheduler.h"

namespace troka {

class Core;
class Html;

class AppShell {
 public:
  static constexpr Millis kShowAppDelay{100};
  static constexpr Millis kAuthHiddenDelay{200};
  static constexpr Millis kWidgetsWait{2000};
  static constexpr Millis kStandingsDelay{800};
  static constexpr Millis kRefreshPeriod{2000};

  explicit AppShell(Core& core) : core_(core) {}

  // showApp(): the application is unlocked; the shell boots 100 ms later.
  void showApp();
  // The sign-in view became hidden; the shell boots 200 ms later.
  void signInHidden();
  // fmBoot(): runs once. In fan mode it returns without marking the shell booted.
  void fmBoot();

  bool booted() const { return booted_; }
  const std::string& section() const { return section_; }
  // fmNav(section): shows a section of the shell. Navigation proper plugs in here.
  void fmNav(const std::string& section);

  void render(Html& html) const;

 private:
  void buildHomeWidgets();

  Core& core_;
  bool booted_ = false;
  bool widgetsBuilt_ = false;
  std::string section_;
  TimerId refreshTimer_ = 0;
};

}  // namespace troka
