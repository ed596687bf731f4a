/*
 * Implements the navigation state: the constructor ties the page actions nav-go, nav-btn,
 * nav-match and nav-profile and three bus events to handlers, and each button handler ends in
 * switchView. switchView resolves the target, applies the player gate, saves a running match when
 * leaving the console, stores the new ViewEntry, runs that view's preparations and emits
 * troka:view-changed. The registration methods fill maps keyed by view id, which switchView and
 * the renderer read later. Badge counts are computed on demand from the registered counters,
 * filtered by role and gate. The profile label looks up the signed-in player's first name in the
 * stored roster.
 */
#include "core/nav/navigation.h"

#include <algorithm>

#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/core.h"
#include "core/language_picker.h"
#include "core/nav/access.h"
#include "core/nav/sections.h"

namespace troka {
namespace {

// Roster numbers are stored as numbers, older records as texts.
bool samePlayerNumber(const Json& id, int number) {
  // An integer id is compared directly. A string id is compared with the number's decimal text, so
  // "7" matches 7 but "07" does not. Any other type never matches.
  if (id.is_number_integer()) return id.get<int>() == number;
  return id.is_string() && id.get<std::string>() == std::to_string(number);
}

}  // namespace

// current_ starts on the home view without running any preparation; the dereference relies on
// "home-view" always resolving.
Navigation::Navigation(Core& core) : core_(core) {
  current_.route = *nav::resolveRoute("home-view");
  // The player argument is copied as a string and only when non-empty, so without it the view
  // receives an empty object.
  core.onAction("nav-go", [this](const PageEvent& e) {
    Json args = Json::object();
    if (!e.arg("player").empty()) args["player"] = e.arg("player");
    switchView(e.arg("target"), args);
  });
  core.onAction("nav-btn", [this](const PageEvent& e) { handleNavBtn(e.arg("section")); });
  core.onAction("nav-match", [this](const PageEvent&) { handleMatchNavBtn(); });
  core.onAction("nav-profile", [this](const PageEvent&) { handleProfileNavBtn(); });
  // On boot both the cached live-match flag and the window title are set once.
  core.bus().on("troka:boot", [this](const Json&) {
    updateBottomNavMatchBtn();
    applyBrandName();
  });
  core.bus().on("troka-club-activated", [this](const Json&) { applyBrandName(); });
  core.bus().on("troka:home-refresh", [this](const Json&) { updateBottomNavMatchBtn(); });
  // A player has no match list of his own: the calendar shows his matches.
  onPrepare("matches-view", [this](const ViewEntry&) {
    if (core_.currentUserRole == "player") switchView("calendar-view");
  });
}

// Read from the store on each call, so a change to the coach's list applies at the next check
// without a refresh.
std::vector<std::string> Navigation::hiddenPlayerTabs() const {
  return nav::parseHiddenTabs(core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "hiddenPlayerTabs")));
}

// An unknown target is refused here, the same as a gated one.
bool Navigation::mayEnter(const std::string& target) const {
  const auto route = nav::resolveRoute(target);
  return route && nav::mayEnter(core_.currentUserRole, *route, hiddenPlayerTabs());
}

// Order matters: gate, match save, state change, spinner, preparations, event. A refusal returns
// before anything changes.
bool Navigation::switchView(const std::string& target, const Json& args) {
  const auto route = nav::resolveRoute(target);
  if (!route) {
    log::warn("nav", "vue inconnue : " + target);
    return false;
  }
  if (!nav::mayEnter(core_.currentUserRole, *route, hiddenPlayerTabs())) return false;

  // Only leaving the game view counts. A move between modes of the console keeps the same view id,
  // so it saves nothing.
  if (current_.route.view == "game-view" && route->view != "game-view" &&
      core_.matchInProgress()) {
    core_.bus().emit("troka:persist-match");
  }
  // Non-object args are replaced by an empty object, so preparations and renderers can always look
  // up keys.
  current_ = ViewEntry{*route, args.is_object() ? args : Json::object()};
  // The flag is refreshed here so the next render shows the dot and the LIVE mark from the current
  // match state.
  updateBottomNavMatchBtn();
  core_.showSpinner();
  // The spinner shown above is hidden only after the next paint, so it covers the preparations and
  // the redraw.
  core_.afterPaint([this] { core_.hideSpinner(); });

  // A snapshot of the entry. A preparation that enters another view overwrites current_, but later
  // preparations and the event still describe the view entered here.
  const ViewEntry entered = current_;
  auto it = prepares_.find(entered.route.view);
  if (it != prepares_.end()) {
    // Copied: a preparation may register more preparations or enter another view.
    const auto prepares = it->second;
    for (const auto& prepare : prepares) {
      // A throwing preparation is logged and skipped, and the ones after it still run.
      try {
        prepare(entered);
      } catch (const std::exception& e) {
        log::error("nav", "préparation de " + entered.route.view + " : " + e.what());
      }
    }
  }
  core_.bus().emit("troka:view-changed",
                   {{"view", entered.route.view}, {"entry", entered.route.entry}});
  return true;
}

// Appends without checking for duplicates; the same callback registered twice runs twice.
void Navigation::onPrepare(const std::string& viewId, Prepare prepare) {
  prepares_[viewId].push_back(std::move(prepare));
}

void Navigation::setViewRenderer(const std::string& viewId, Render render) {
  renderers_[viewId] = std::move(render);
}

void Navigation::setBadge(const std::string& viewId, std::function<int()> count) {
  badges_[viewId] = std::move(count);
}

void Navigation::addHomeWidget(std::function<void(Html&)> render) {
  homeWidgets_.push_back(std::move(render));
}

// The shell is always redrawn. The home is redrawn only when it is on screen, because its cards
// carry badges.
void Navigation::refreshBadges() {
  core_.invalidate("rg-shell");
  if (current_.route.view == "home-view") core_.invalidate("home-view");
}

// The lookup by string_view works because badges_ uses std::less<>. A negative count is clamped to
// 0.
int Navigation::badgeCount(std::string_view viewId) const {
  const auto it = badges_.find(viewId);
  // Counts are only for those signed in, and only for views they may enter.
  if (it == badges_.end() || core_.currentUserRole.empty() || !mayEnter(it->first)) return 0;
  return std::max(0, it->second());
}

// Walks every registered counter, skips view ids that resolve to no route, and adds the counts of
// views mapped to this button. Each counter is therefore called once per bottom button drawn.
int Navigation::bottomBadgeCount(std::string_view button) const {
  int total = 0;
  for (const auto& [viewId, count] : badges_) {
    const auto route = nav::resolveRoute(viewId);
    if (route && nav::bottomButtonFor(*route) == button) total += badgeCount(viewId);
  }
  return total;
}

namespace nav {
// Examples: 0 or -2 give "", 3 gives "3", 12 gives "9+".
std::string badgeText(int count) {
  if (count <= 0) return "";
  return count > 9 ? "9+" : std::to_string(count);
}
}  // namespace nav

// Entries are tried in section order. Staff-only ones are skipped for other roles, and the first
// one switchView accepts wins, so a hidden first entry falls through to the next. If none is open,
// nothing happens.
void Navigation::handleNavBtn(const std::string& section) {
  if (section == "home") {
    switchView("home-view");
    return;
  }
  if (section == "plus") {
    switchView("more-view");
    return;
  }
  const nav::Section* wanted = nav::findSection(section);
  if (!wanted) return;
  // When the current view already sits in the wanted section, the button keeps the user where they
  // are instead of jumping to its first entry.
  const nav::Placement here = nav::placeRoute(current_.route, false);
  if (here.section == wanted) return;
  const bool staff = nav::isStaffRole(core_.currentUserRole);
  for (const nav::SubnavEntry& entry : wanted->entries) {
    if (entry.staffOnly && !staff) continue;
    if (switchView(std::string(entry.id))) return;
  }
}

void Navigation::handleMatchNavBtn() {
  // Only the presence of the ongoing-match record counts, not its contents. resume tells the
  // console to continue it.
  if (core_.store().get(core_.CLUB_CONFIG.clubId + "_ongoing_match")) {
    switchView("game-view", {{"resume", true}});
  } else {
    switchView("matches-view");
  }
}

void Navigation::handleProfileNavBtn() {
  // A player without a known id gets the dashboard with no player argument.
  if (core_.currentUserRole == "player") {
    Json args = Json::object();
    if (core_.loggedInPlayerId) args["player"] = *core_.loggedInPlayerId;
    switchView("dashboard-view", args);
  } else {
    switchView("players-view");
  }
}

// Rendering reads only this cached flag, so the match indicators change when this runs: on boot,
// on home refresh, and on each accepted switchView.
void Navigation::updateBottomNavMatchBtn() { matchLive_ = core_.matchInProgress(); }

void Navigation::applyBrandName() {
  core_.command("title", {{"text", "TROKA · " + core_.CLUB_CONFIG.name}});
}

// A view without a title key gets an empty title, not its fallback text.
std::string Navigation::title(const nav::ViewInfo& info) const {
  return info.titleKey ? core_._tkT(info.titleKey, info.title) : std::string();
}

// Staff and demo roles get a role name, and any other non-player role gets the roster label. A
// player gets the first word of their roster name, then of the stored own name, then the generic
// fallback.
std::string Navigation::profileLabel() const {
  const std::string& role = core_.currentUserRole;
  if (role == "admin") return core_._tkT("club.admin", "Admin");
  if (role == "coach") return core_._tkT("ui.coach", "Coach");
  if (role == "demo") return core_._tkT("x.c3fe0c75", "Démo");
  if (role != "player") return core_._tkT("nav.roster", "Effectif");
  // Skips leading spaces and stops at the next space. Example: "  Ana Lopez" gives "Ana", "Ana"
  // gives "Ana" (npos runs to the end), and "   " gives "".
  const auto firstWord = [](const std::string& name) {
    const auto start = name.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    return name.substr(start, name.find(' ', start) - start);
  };
  if (core_.loggedInPlayerId) {
    const Json roster = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "roster"));
    if (roster.is_array()) {
      for (const Json& player : roster) {
        // A roster entry matches only if it is an object, its id matches the logged-in number, and
        // its name is a string. An entry whose name is blank is passed over for the next match.
        if (player.is_object() && samePlayerNumber(player.value("id", Json()), *core_.loggedInPlayerId) &&
            player.contains("name") && player["name"].is_string()) {
          const std::string word = firstWord(player["name"].get<std::string>());
          if (!word.empty()) return word;
        }
      }
    }
  }
  // Used when the roster has no usable match, for example before the roster is stored.
  const auto stored = core_.store().get(core_.CLUB_CONFIG.clubId + "_my_player_name");
  if (stored && !firstWord(*stored).empty()) return firstWord(*stored);
  return core_._tkT("x.3eb53af0", "Moi");
}

}  // namespace troka
