#pragma once
// Which main view the page shows, and every way of getting there: switchView, the section bars,
// the bottom bar and the brand texts. One Navigation per core.
//
// Views come from the domain modules: each registers how its view renders and what entering it
// prepares. A view nobody registered yet shows an empty placeholder. Entering a view checks the
// player gate first, so no entry point (bars, palette, home cards, page actions) opens a tab the
// coach hid from players.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/nav/routes.h"
#include "core/nav/sections.h"

namespace troka {

class Core;
class Html;

// What a view's preparation and rendering receive: the resolved target and its arguments (a player
// number, a match id…).
struct ViewEntry {
  nav::Route route;
  Json args = Json::object();
};

class Navigation {
 public:
  using Prepare = std::function<void(const ViewEntry&)>;
  using Render = std::function<void(Html&, const ViewEntry&)>;

  explicit Navigation(Core& core);

  // switchView(target, args): enters a view (or a mode of one). Does nothing for an unknown target
  // or a tab hidden from this player. Leaving the match console while a match runs saves it
  // first. Answers whether the view was entered.
  bool switchView(const std::string& target, const Json& args = Json::object());

  // Registers what entering `viewId` prepares; several modules may prepare the same view, in the
  // order they registered.
  void onPrepare(const std::string& viewId, Prepare prepare);
  // Sets how `viewId`'s content renders (one renderer per view; a later one replaces it).
  void setViewRenderer(const std::string& viewId, Render render);

  // handleNavBtn(section): "home", "plus", or a section whose first open entry it runs (unless the
  // current view already belongs to that section).
  void handleNavBtn(const std::string& section);
  // The match button: resumes the running match, else opens the matches view.
  void handleMatchNavBtn();
  // The profile button: a player's own dashboard, else the roster.
  void handleProfileNavBtn();
  // Re-reads whether a match is running (the match button's dot and "live" mark).
  void updateBottomNavMatchBtn();
  // Sends the window title "TROKA · <club name>".
  void applyBrandName();

  const ViewEntry& current() const { return current_; }
  const std::string& currentView() const { return current_.route.view; }
  // The tabs the coach hid from players (team key "hiddenPlayerTabs").
  std::vector<std::string> hiddenPlayerTabs() const;
  // Whether the signed-in account may enter `target` now.
  bool mayEnter(const std::string& target) const;

  // The application frame: top bar, the current view, section bar and bottom bar.
  void render(Html& html) const;

  // Badges: a module counts what waits in its view (unread messages…). The count shows on the
  // view's entry in its section bar and on its home card; the bottom button of the section shows
  // the total of its views. A later count for the same view replaces the earlier one.
  void setBadge(const std::string& viewId, std::function<int()> count);
  // A module's counts or widgets changed: the frame and the home are redrawn.
  void refreshBadges();
  // A widget under the home shortcuts, in the order added.
  void addHomeWidget(std::function<void(Html&)> render);

 private:
  void renderTopBar(Html& h) const;
  void renderView(Html& h) const;
  void renderHome(Html& h) const;
  void renderPlaceholder(Html& h, const nav::ViewInfo& info) const;
  void renderSubnav(Html& h) const;
  void renderSubnavBar(Html& h, const nav::Section& section, std::string_view active,
                       const char* extraClass) const;
  void renderBottomBar(Html& h) const;
  std::string title(const nav::ViewInfo& info) const;
  std::string profileLabel() const;
  int badgeCount(std::string_view viewId) const;
  // The total of the views that the bottom button `button` leads to.
  int bottomBadgeCount(std::string_view button) const;

  Core& core_;
  ViewEntry current_;
  bool matchLive_ = false;
  std::map<std::string, std::vector<Prepare>> prepares_;
  std::map<std::string, Render> renderers_;
  std::map<std::string, std::function<int()>, std::less<>> badges_;
  std::vector<std::function<void(Html&)>> homeWidgets_;
};

namespace nav {
// A badge's text: "" for none, the count, or "9+" above 9.
std::string badgeText(int count);
}  // namespace nav

}  // namespace troka
