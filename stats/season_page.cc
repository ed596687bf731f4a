/*
 * Wires the season view's actions to its state and renders it from the stored history. The
 * handlers registered in the constructor only change members: selection, period, dialog, modes and
 * sort. render reads those members after asking sync to load the archives, and it re-reads the
 * team history from the store on each call. An archives-ready event invalidates the view so that
 * archives arriving later reach the selector.
 */
#include "stats/season_page.h"

#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/nav/access.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"

namespace troka {

SeasonPage::SeasonPage(Core& core) : core_(core) {
  core_.onAction("season-select", [this](const PageEvent& e) {
    const std::string value = e.arg("value").substr(0, 80);
    // An empty value becomes "current" so the model's current-season test still matches; an
    // unknown key browses as an empty season.
    selection_ = value.empty() ? "current" : value;
  });
  core_.onAction("season-period-menu", [this](const PageEvent&) { periodDialog_ = !periodDialog_; });
  core_.onAction("season-period", [this](const PageEvent& e) {
    const std::string q = e.arg("q");
    // Anything but a single digit 1–4 resets to 0, the whole match: "3" gives 3, while "5" or "12"
    // give 0.
    period_ = q.size() == 1 && q[0] >= '1' && q[0] <= '4' ? q[0] - '0' : 0;
    periodDialog_ = false;
  });
  core_.onAction("season-total", [this](const PageEvent&) { modes_.toggleTotal(); });
  core_.onAction("season-per30", [this](const PageEvent&) { modes_.togglePer30(); });
  core_.onAction("season-sort", [this](const PageEvent& e) {
    const std::string key = e.arg("key").substr(0, 16);
    if (key.empty()) return;
    // Repeating the key flips the direction; a new key always starts descending.
    if (key == sortKey_) {
      sortDesc_ = !sortDesc_;
    } else {
      sortKey_ = key;
      sortDesc_ = true;
    }
  });
  // The archives arrive later: the selector then offers them.
  core_.bus().on("troka:archives-ready", [this](const Json&) { core_.invalidate("stats-view"); });
}

std::optional<int> SeasonPage::selfScopeId() const {
  if (core_.currentUserRole != "player") return std::nullopt;
  // Only the stored value "1" lets a player see the whole team; a missing setting counts as off.
  if (core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")).value_or("") == "1") return std::nullopt;
  // A player linked to no roster entry sees no row rather than everybody's.
  return core_.loggedInPlayerId.value_or(-1);
}

void SeasonPage::render(Html& h, const ViewEntry& entry) {
  core_.sync().loadArchivesOnce();
  const Json history = lsGetJson(core_.store(), trokaTeamKey(core_.CLUB_CONFIG, "history"), Json::array());
  if (entry.route.mode == "history")
    renderHistory(h, history);
  else
    renderTable(h, history);
}

}  // namespace troka
