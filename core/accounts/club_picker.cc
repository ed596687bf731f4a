/*
 * Resolves which club the signed-in account opens and installs its configuration into Core.
 * resolve and resolveForAccount queue their callbacks in waiting_ and start at most one run. That
 * run reads the stored club or the account's index in fromIndex, may open a club through activate,
 * and ends in finish, which answers every queued caller. activate fetches the club document and
 * then its teams, and adopt makes the result CLUB_CONFIG, remembers it, clears the reload counter
 * and raises events. panel_ and entries_ are shared with the page actions registered in the
 * constructor, and showPanel puts a panel on screen.
 */
#include "core/accounts/club_picker.h"

#include <algorithm>

#include "base/log.h"
#include "core/accounts/session_keys.h"
#include "core/boot_overlay.h"
#include "core/cloud/cloud.h"
#include "core/club/club_refresh.h"
#include "core/club/club_resolution.h"
#include "core/core.h"
#include "core/welcome_screen.h"

namespace troka {
namespace {

// At most this many teams are fetched when building a club's configuration.
constexpr int kListedTeams = 20;

// The club's teams as the club refresh takes them: [{id, fields…}].
Json teamsJson(const QuerySnapshot& snapshot) {
  Json list = Json::array();
  for (const DocSnapshot& team : snapshot.docs) {
    Json entry = team.data;
    entry["id"] = team.id();
    list.push_back(std::move(entry));
  }
  return list;
}

std::vector<TeamInfo> teamInfos(const Json& teams) {
  std::vector<TeamInfo> out;
  // A team without id or name gets "", and the third field is always empty.
  for (const Json& t : teams) out.push_back({t.value("id", ""), t.value("name", ""), ""});
  return out;
}

}  // namespace

ClubPicker::ClubPicker(Core& core, std::function<void()> signOut)
    : core_(core), signOut_(std::move(signOut)) {
  // A choice counts only while the chooser is shown and only for a club in entries_. The
  // activation outcome is ignored here, since adopt or configFailed already updated the screen.
  core.onAction("club-choose", [this](const PageEvent& e) {
    const std::string clubId = e.arg("clubId");
    if (panel_ != Panel::kChooser) return;
    // Only a club of the account's own index.
    const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const auto& entry) { return entry.clubId == clubId; });
    if (!listed) return;
    core_.overlay().showSplash();
    activate(clubId, [](Outcome) {});
  });
  core.onAction("club-logout", [this](const PageEvent&) { signOut_(); });
}

bool ClubPicker::needed() const {
  // The web page never needs this: its club comes from its address.
  if (!core_.flags.TROKA_IS_BUNDLED) return false;
  return core_.flags.TROKA_NEEDS_CLUB_SELECTION ||
         !isKnownClub(core_.store(), core_.CLUB_CONFIG.clubId);
}

void ClubPicker::resolve(std::function<void(Outcome)> done) {
  waiting_.push_back(std::move(done));
  // A caller arriving during a run only waits; finish hands it the same outcome.
  if (running_) return;
  running_ = true;
  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  if (!user) return finish(Outcome::kUnavailable);

  const std::string stored = core_.store().get(kActiveClubKey).value_or("");
  if (!stored.empty()) {
    // Already configured for the stored club, with cloud keys, and not needing selection: nothing
    // is fetched.
    if (core_.CLUB_CONFIG.clubId == stored && !core_.CLUB_CONFIG.firestoreKey.empty() &&
        !needed()) {
      return finish(Outcome::kActivated);
    }
    return activate(stored, [this](Outcome outcome) { finish(outcome); });
  }
  fromIndex("");
}

void ClubPicker::resolveForAccount(const std::string& pageClub, std::function<void(Outcome)> done) {
  waiting_.push_back(std::move(done));
  if (running_) return;
  running_ = true;
  fromIndex(pageClub);
}

void ClubPicker::fromIndex(const std::string& keep) {
  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  if (!user) return finish(Outcome::kUnavailable);
  QuerySpec clubsOfAccount;
  clubsOfAccount.collection = "user_clubs/" + user->uid + "/clubs";
  cloud->getQuery(clubsOfAccount, Source::kDefault, [this, keep](Result<QuerySnapshot> index) {
    if (!index) {
      log::warn("accounts", "index des clubs illisible : " + index.error().message);
      return finish(Outcome::kUnavailable);
    }
    std::vector<std::pair<std::string, Json>> docs;
    for (const DocSnapshot& doc : index->docs) docs.emplace_back(doc.id(), doc.data);
    entries_ = accounts::clubIndexEntries(docs);
    for (const accounts::ClubIndexEntry& entry : entries_) {
      // The index is consulted for the page's club only when keep is set. A listed club already
      // known here answers at once; otherwise it is built once.
      if (keep.empty() || entry.clubId != keep) continue;
      // A club the address named but this browser never opened is built from its documents
      // once, and remembered, so the next start opens it without asking.
      if (isKnownClub(core_.store(), keep)) return finish(Outcome::kActivated);
      return activate(keep, [this](Outcome outcome) { finish(outcome); });
    }
    if (entries_.empty()) {
      // On the web the page's own club still decides then, by its member document.
      if (keep.empty()) showPanel(Panel::kNoClub);
      return finish(Outcome::kNoClub);
    }
    if (entries_.size() == 1) {
      return activate(entries_.front().clubId, [this](Outcome outcome) { finish(outcome); });
    }
    showPanel(Panel::kChooser);
    finish(Outcome::kChooser);
  });
}

void ClubPicker::activate(const std::string& clubId, std::function<void(Outcome)> done) {
  Cloud* cloud = core_.cloud();
  // The active club is written before fetching. A store that refuses the write is treated as a
  // configuration failure.
  if (!cloud || !core_.store().set(kActiveClubKey, clubId)) return configFailed(done);
  const std::optional<ClubConfig> known = knownClubConfig(core_.store(), clubId);
  cloud->getDoc(
      "clubs/" + clubId, Source::kDefault,
      [this, cloud, clubId, known, done](Result<DocSnapshot> doc) {
        // With no document, a club already known here is adopted without teams or document, so no
        // club refresh is applied.
        if (!doc || !doc->exists) {
          // A club this device knows opens without its document (offline); any other cannot.
          if (!known) {
            log::warn("accounts", "club " + clubId + " introuvable : " +
                                      (doc ? std::string("document absent") : doc.error().message));
            return configFailed(done);
          }
          adopt(*known, {}, std::nullopt);
          return done(Outcome::kActivated);
        }
        const Json clubDocument = doc->data;
        QuerySpec teams;
        teams.collection = "clubs/" + clubId + "/teams";
        teams.limit = kListedTeams;
        cloud->getQuery(teams, Source::kDefault,
                        [this, clubId, known, clubDocument, done](Result<QuerySnapshot> snapshot) {
                          // A failed teams query gives an empty list. The teams then count as
                          // unknown, so any stored team is kept.
                          const Json list = snapshot ? teamsJson(*snapshot) : Json::array();
                          const std::string teamKey = activeTeamKey(clubId);
                          const accounts::OpeningTeam opening = accounts::openingTeam(
                              clubDocument, teamInfos(list), core_.store().get(teamKey));
                          if (opening.forgetStoredTeam) core_.store().remove(teamKey);
                          // A known configuration is reused, but its teamId is replaced and its
                          // cloud keys recomputed for the opening team.
                          ClubConfig config = known ? *known
                                                    : accounts::clubConfigFromDocument(
                                                          clubId, clubDocument, opening.teamId);
                          config.teamId = opening.teamId;
                          setCloudKeys(config);
                          adopt(std::move(config), teamInfos(list), clubDocument);
                          done(Outcome::kActivated);
                        });
      });
}

void ClubPicker::adopt(ClubConfig config, std::vector<TeamInfo> teams,
                       const std::optional<Json>& clubDocument) {
  if (clubDocument) {
    Json list = Json::array();
    for (const TeamInfo& t : teams) list.push_back({{"id", t.id}, {"name", t.name}});
    const ClubRefreshOutcome refreshed =
        applyClubRefresh(config, clubDocument, list, core_.store());
    // Core's teams are replaced only when the refresh produced some, so an empty result keeps the
    // previous list.
    if (!refreshed.TROKA_TEAMS.empty()) core_.TROKA_TEAMS = refreshed.TROKA_TEAMS;
  }
  const std::string clubId = config.clubId;
  // Remembered at once: the next start opens it without the network, and needed() turns false.
  if (!rememberActivatedClub(core_.store(), config))
    log::warn("accounts", "club non mémorisé : stockage plein");
  core_.CLUB_CONFIG = std::move(config);
  core_.flags.TROKA_CLUB_ID = clubId;
  rememberClubOnThisHost(core_, clubId);
  core_.flags.TROKA_NEEDS_CLUB_SELECTION = false;
  accounts::clearConfigReloads(core_.store());
  // Adopting a club hides any chooser or error panel, so render falls through to the sign-in view.
  panel_ = Panel::kNone;
  core_.bus().emit("troka:club-logo");
  core_.bus().emit("troka-club-activated", {{"clubId", clubId}});
}

void rememberClubOnThisHost(Core& core, const std::string& clubId) {
  core.store().set(kActiveClubKey, clubId);
  const auto& dev = core.settings().host.devHosts;
  const bool devHost = std::find(dev.begin(), dev.end(), core.host.hostname) != dev.end();
  // On a development host, outside the bundled applications, the development club is updated too,
  // so the address-based page opens this club next time.
  if (devHost && !core.flags.TROKA_IS_BUNDLED) (void)trokaDevSetClub(core.store(), true, clubId);
}

void ClubPicker::configFailed(const std::function<void(Outcome)>& done) {
  if (accounts::mayReloadForConfig(core_.store())) {
    // The first failure flags the next start to skip sign-in once and reloads after kConfigReload.
    // A second failure in a row shows the error panel instead. done always gets kFailed.
    core_.store().set(accounts::kSkipAuthOnceKey, "1");
    core_.after(kConfigReload, [this] { core_.command("reload"); });
  } else {
    showPanel(Panel::kConfigError);
  }
  done(Outcome::kFailed);
}

void ClubPicker::showPanel(Panel panel) {
  panel_ = panel;
  core_.welcome().hide();
  // The splash is hidden and "troka-auth-resolved" raised only after the next paint, so the panel
  // is drawn before it is revealed.
  core_.afterPaint([this] {
    core_.overlay().hideSplash();
    core_.bus().emit("troka-auth-resolved");
  });
}

void ClubPicker::finish(Outcome outcome) {
  running_ = false;
  // running_ is cleared and the queue moved out before the calls, so a callback that calls resolve
  // again starts a new run with its own queue.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(outcome);
}

}  // namespace troka
