/*
 * Keeps the core's team data in step with the cloud. loadFromCloud stops old listeners, starts a
 * new run, and listens to config, playbook, calendar, trainings, unavailabilities, the registered
 * team documents and two match-history queries; each listener mirrors its data into core fields
 * and local storage and emits a bus event. Readiness waiters are released once every gated
 * document has reported, or once a 4.5 s timer or a listener error sets timedOut_, and run_ lets
 * stale timers and retries do nothing. Writes pass through withWriteTimeout and drive the sync
 * toast, and start() arms the app_settings listener, which can force a reset and reload.
 */
#include "core/sync/team_sync.h"

#include <algorithm>

#include "base/html.h"
#include "base/log.h"
#include "core/club/store_helpers.h"
#include "core/core.h"
#include "core/sync/live_match_queue.h"

namespace troka {

namespace {

// Time after loadFromCloud before readiness is forced, even if some gated documents have not
// reported.
constexpr Millis kReadiness{4500};
// A write with no answer after 5 s is reported as a timeout, which both save paths treat as being
// offline.
constexpr Millis kWriteTimeout{5000};
constexpr Millis kRetryDelay{700};
// Size limit of the live recent-history query.
constexpr int kRecentMatches = 30;

struct ToastStyle {
  const char* key;
  const char* text;
  const char* colour;
  int hideMs;  // 0: stays
};

// Keyed by the state names that showSyncToast accepts; an unknown state is ignored there and
// renders nothing.
const std::map<std::string, ToastStyle>& toastStyles() {
  static const std::map<std::string, ToastStyle> kStyles = {
      {"saving", {"x.cc8ad3ae", "Synchronisation…", "#3b82f6", 0}},
      {"saved", {"x.949ea55c", "Sauvegardé", "#22c55e", 2000}},
      {"offline", {"x.485de718", "Hors ligne — données locales", "#f97316", 0}},
      {"back-online", {"x.12cc5d55", "Connexion rétablie — sync…", "#3b82f6", 0}},
      {"synced", {"x.65199244", "En ligne — synchronisé", "#22c55e", 3000}},
      {"error", {"x.5afaee91", "Erreur de sauvegarde", "#ef4444", 4000}},
  };
  return kStyles;
}

// Runs `task` and answers once: its status, or kTimeout after `ms` (a late answer is dropped).
void withWriteTimeout(Core& core, std::function<void(Done)> task, Millis ms, Done done) {
  // Shared by the timer and the task callback, so whichever fires first sets finished and the
  // other becomes a no-op.
  struct State {
    bool finished = false;
    TimerId timer = 0;
  };
  auto state = std::make_shared<State>();
  state->timer = core.after(ms, [state, done] {
    if (state->finished) return;
    state->finished = true;
    done(makeError(ErrorCode::kTimeout, "TIMEOUT"));
  });
  task([state, done, &core](Status status) {
    if (state->finished) return;
    state->finished = true;
    // Cancelling keeps the timer from firing later; the finished check in the timer still covers a
    // timer that is already due.
    core.cancel(state->timer);
    done(std::move(status));
  });
}

// A numeric id becomes its JSON text, so 42 gives "42". A non-object match or a missing id gives
// "", so all such matches share one key in storeHistory's map.
std::string matchId(const Json& match) {
  const Json& id = match.is_object() ? match.value("id", Json()) : Json();
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number()) return id.dump();
  return "";
}

// Sort key for history: numeric ids are used as they are, and numeric strings are parsed by stod,
// so "1700" gives 1700 and "12abc" gives 12. Anything else gives 0.
double matchOrder(const Json& match) {
  const Json& id = match.is_object() ? match.value("id", Json()) : Json();
  if (id.is_number()) return id.get<double>();
  if (id.is_string()) {
    try {
      return std::stod(id.get<std::string>());
    } catch (...) {
    }
  }
  return 0;
}

}  // namespace

TeamSync::TeamSync(Core& core) : core_(core), liveQueue_(std::make_unique<LiveMatchQueue>(core)) {}

TeamSync::~TeamSync() {
  unsubscribeAllListeners();
  if (stopSettings_) stopSettings_();
  if (networkListener_ && core_.cloud()) core_.cloud()->stopListening(networkListener_);
}

// --- references -------------------------------------------------------------------------------

FSP TeamSync::fsp() const { return FSP{core_.CLUB_CONFIG.clubId, core_.CLUB_CONFIG.teamId}; }

// Returns an inert CloudRef when there is no firestoreKey or no cloud client, and callers check
// inert(). With root "k", the name "calendar" gives "k/calendar" and an empty name gives "k".
CloudRef TeamSync::teamRef(const std::string& name) const {
  const std::string& root = core_.CLUB_CONFIG.firestoreKey;
  if (root.empty() || !core_.cloud()) return CloudRef();
  return CloudRef(core_.cloud(), name.empty() ? root : root + "/" + name);
}

CloudRef TeamSync::archivesRef(const std::string& seasonId) const {
  const std::string& root = core_.CLUB_CONFIG.archivesKey;
  if (root.empty() || !core_.cloud()) return CloudRef();
  return CloudRef(core_.cloud(), seasonId.empty() ? root : root + "/" + seasonId);
}

// Replaces the last segment of firestoreKey with name, so "clubs/c1/teams/t1/app" and "opponents"
// give "clubs/c1/teams/t1/opponents". A key without a slash, or an empty name, gives an inert
// reference.
CloudRef TeamSync::teamCollection(const std::string& name) const {
  const std::string& root = core_.CLUB_CONFIG.firestoreKey;
  const std::size_t slash = root.rfind('/');
  if (root.empty() || slash == std::string::npos || name.empty() || !core_.cloud()) return CloudRef();
  return CloudRef(core_.cloud(), root.substr(0, slash) + "/" + name);
}

CloudRef TeamSync::usersRef() const {
  const std::string& root = core_.CLUB_CONFIG.usersKey;
  if (root.empty() || !core_.cloud()) return CloudRef();
  return CloudRef(core_.cloud(), root);
}

// --- helpers ----------------------------------------------------------------------------------

bool TeamSync::isStaff() const {
  return core_.currentUserRole == "coach" || core_.currentUserRole == "admin";
}


// A failed local write only logs; the value already held in memory is not touched.
void TeamSync::storeTeamJson(const std::string& name, const Json& value) {
  if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId,
                  trokaTeamKey(core_.CLUB_CONFIG, name), value.dump())) {
    log::warn("sync", "stockage local plein : " + name + " non enregistré");
  }
}

// --- start of synchronisation -------------------------------------------------------------------

void TeamSync::loadFromCloud(std::function<void()> done) {
  // Old listeners and the readiness timer are removed first, so a reload never keeps two sets of
  // callbacks.
  unsubscribeAllListeners();
  // Bumping run_ makes the readiness timer and listener retries from the previous load return
  // without acting.
  ++run_;
  timedOut_ = initialActionsRun_ = false;
  usable_.clear();
  // History always gates readiness, along with each registered document that has gatesReadiness
  // set.
  usable_["history"] = false;
  for (const TeamDocument& document : documents_) {
    if (document.gatesReadiness) usable_[document.name] = false;
  }
  errors_.clear();
  recentMatches_.clear();
  seasonMatches_.clear();
  // Waiters from an earlier run that were never served stay queued and are released by this run's
  // readiness.
  if (done) readyWaiters_.push_back(std::move(done));
  if (teamRef().inert()) {
    // No club or no cloud: nothing will come; the application goes on with its local data.
    for (auto& [name, usable] : usable_) usable = true;
    checkReady();
    return;
  }
  loadArchivesIntoCache();
  listenConfig();
  listenPlaybook();
  listenCalendar();
  listenTrainings();
  listenUnavailabilities();
  for (const TeamDocument& document : documents_) listenDocument(document);
  listenHistory();
  listenSeasonHistory();
  const std::uint64_t run = run_;
  // When the timer fires, timedOut_ lets checkReady release waiters even though some documents
  // never answered.
  readinessTimer_ = core_.after(kReadiness, [this, run] {
    readinessTimer_ = 0;
    if (run != run_) return;
    timedOut_ = true;
    checkReady();
  });
}

void TeamSync::unsubscribeAllListeners() {
  for (auto& stop : stops_) stop();
  stops_.clear();
  for (auto& [name, stop] : documentStops_) {
    if (stop) stop();
  }
  documentStops_.clear();
  // The two history listeners are kept apart from stops_ because each is re-armed on its own. Each
  // is set to null so a later listen does not call a spent stop.
  for (auto* stop : {&stopHistory_, &stopSeasonHistory_}) {
    if (*stop) (*stop)();
    *stop = nullptr;
  }
  if (readinessTimer_) {
    core_.cancel(readinessTimer_);
    readinessTimer_ = 0;
  }
}

void TeamSync::listenConfig() {
  // Only a non-empty season that differs from the current one acts: it is stored, announced, and
  // the season-history listener restarts on it.
  stops_.push_back(teamRef("config").listen({}, [this](const DocSnapshot& snap) {
    if (!snap.exists) return;
    const Json season = snap.data.value("currentSeason", Json());
    if (!season.is_string() || season.get<std::string>().empty() ||
        season.get<std::string>() == core_.CURRENT_SEASON) {
      return;
    }
    core_.CURRENT_SEASON = season.get<std::string>();
    trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId,
               trokaTeamKey(core_.CLUB_CONFIG, "currentSeason"), core_.CURRENT_SEASON);
    core_.bus().emit("troka:season-changed", {{"season", core_.CURRENT_SEASON}});
    listenSeasonHistory();
  }));
}

void TeamSync::listenPlaybook() {
  stops_.push_back(teamRef("playbook").listen({}, [this](const DocSnapshot& snap) {
    // A missing or non-array plays field leaves the saved plays as they were.
    if (!snap.exists || !snap.data.value("plays", Json()).is_array()) return;
    Json plays = Json::array();
    for (const Json& play : snap.data["plays"]) plays.push_back(play);
    core_.savedPlays = plays;
    storeTeamJson("playbook", plays);
    core_.bus().emit("troka:playbook-changed");
  }));
}

void TeamSync::listenCalendar() {
  stops_.push_back(teamRef("calendar").listen({}, [this](const DocSnapshot& snap) {
    if (!snap.exists) return;
    Json matches = Json::array();
    // A match whose deletion the server has not confirmed yet stays deleted.
    for (const Json& match : snap.data.value("matches", Json::array())) {
      // Pending deletes are looked up by matchId's text, so id 7 is looked up as "7".
      if (!core_.calPendingDeletes.count(matchId(match))) matches.push_back(match);
    }
    core_.upcomingMatches = matches;
    storeTeamJson("calendar", matches);
    core_.bus().emit("troka:calendar-changed");
  }));
}

void TeamSync::listenTrainings() {
  stops_.push_back(teamRef("trainings").listen({}, [this](const DocSnapshot& snap) {
    if (!snap.exists) return;
    core_.trainingsData = snap.data.value("sessions", Json::array());
    storeTeamJson("trainings", core_.trainingsData);
    core_.bus().emit("troka:trainings-changed");
  }));
}

void TeamSync::listenUnavailabilities() {
  stops_.push_back(teamRef("unavailabilities").listen({}, [this](const DocSnapshot& snap) {
    // Unlike the other lists, a missing document resets the unavailabilities to an empty array
    // instead of keeping the old ones.
    Json items = snap.exists ? snap.data.value("items", Json::array()) : Json::array();
    if (!items.is_array()) items = Json::array();
    core_.unavailabilitiesData = items;
    storeTeamJson("unavailabilities", items);
    core_.bus().emit("troka:unavailabilities-changed");
  }));
}

// --- registered team documents --------------------------------------------------------------

void TeamSync::addTeamDocument(TeamDocument document) { documents_.push_back(std::move(document)); }

// Filters run on staff clients over each history match's stats array; a filter that returns true
// marks the stats as changed.
void TeamSync::addMatchStatsFilter(std::function<bool(Json& stats)> filter) {
  statsFilters_.push_back(std::move(filter));
}

void TeamSync::listenDocument(const TeamDocument& document) {
  // documentStops_ holds one stop per name, so re-listening to the same name stops the previous
  // listener first.
  auto& stop = documentStops_[document.name];
  if (stop) stop();
  const std::string name = document.name;
  auto handle = document.onSnapshot;
  stop = teamRef(name).listen(
      {document.includeMetadataChanges},
      [this, name, handle](const DocSnapshot& snap) {
        // A handler can return nullopt so a snapshot does not count toward readiness. Without a
        // handler, the document's existence decides. Only gated names are marked.
        const std::optional<bool> loaded = handle ? handle(snap) : std::optional<bool>(snap.exists);
        if (loaded && usable_.count(name)) markUsable(name, *loaded);
      },
      [this, name](const Error& error) { onListenerError(name, error); });
}

// --- history ----------------------------------------------------------------------------------

void TeamSync::listenHistory() {
  if (stopHistory_) stopHistory_();
  QuerySpec recent{"", {}, {{"id", true}}, kRecentMatches};
  stopHistory_ = teamRef("history").child("matches").listenAll(
      recent, {true}, [this](const QuerySnapshot& snap) { onHistorySnapshot(snap, false); },
      [this](const Error& error) { onListenerError("history", error); });
}

void TeamSync::listenSeasonHistory() {
  if (stopSeasonHistory_) stopSeasonHistory_();
  stopSeasonHistory_ = nullptr;
  seasonMatches_.clear();
  const std::string season = core_.CURRENT_SEASON;
  // The season is recorded even when the season is empty or the reference is inert and nothing is
  // listened to.
  seasonListened_ = season;
  if (season.empty() || teamRef().inert()) return;
  QuerySpec wholeSeason{"", {{"season", "==", season}}, {}, -1};
  stopSeasonHistory_ = teamRef("history").child("matches").listenAll(
      wholeSeason, {}, [this](const QuerySnapshot& snap) { onHistorySnapshot(snap, true); },
      [](const Error& error) {
        log::warn("sync", "historique de la saison indisponible : " + error.message);
      });
}

void TeamSync::onHistorySnapshot(const QuerySnapshot& snap, bool seasonListener) {
  std::vector<Json> matches;
  for (const DocSnapshot& doc : snap.docs) {
    Json match = doc.data;
    // Only staff run the filters. `filter(stats) || changed` runs every filter even after one has
    // reported a change, and a changed array is written back with no completion callback.
    if (isStaff() && !statsFilters_.empty() && match.value("stats", Json()).is_array()) {
      Json stats = match["stats"];
      bool changed = false;
      for (const auto& filter : statsFilters_) changed = filter(stats) || changed;
      if (changed) {
        match["stats"] = stats;
        if (core_.cloud()) core_.cloud()->commit({Write::update(doc.path, {{"stats", stats}})}, nullptr);
      }
    }
    matches.push_back(std::move(match));
  }
  (seasonListener ? seasonMatches_ : recentMatches_) = std::move(matches);
  storeHistory();
  // An empty snapshot from the cache is skipped, so an empty local cache does not count as loaded
  // before the server answers; the season listener never affects readiness.
  if (!seasonListener && !(snap.fromCache && snap.docs.empty())) markUsable("history", !snap.docs.empty());
}

void TeamSync::storeHistory() {
  // Merging by id drops matches found in both lists; the season copy wins because it is read
  // second.
  std::map<std::string, Json> byId;
  for (const auto* list : {&recentMatches_, &seasonMatches_})
    for (const Json& m : *list) byId[matchId(m)] = m;
  std::vector<Json> all;
  for (auto& [id, m] : byId) all.push_back(std::move(m));
  // Sorted newest first by matchOrder. stable_sort keeps the map's id order among equal keys, such
  // as several non-numeric ids that all sort as 0.
  std::stable_sort(all.begin(), all.end(),
                   [](const Json& a, const Json& b) { return matchOrder(a) > matchOrder(b); });
  storeTeamJson("history", Json(all));
  core_.bus().emit("troka:history-changed");
}

// --- readiness and errors -----------------------------------------------------------------------

void TeamSync::onListenerError(const std::string& which, const Error& error) {
  ErrorState& state = errors_[which];
  const bool authError =
      error.code == ErrorCode::kPermissionDenied || error.code == ErrorCode::kUnauthenticated;
  Cloud* cloud = core_.cloud();
  // An auth error is retried only while signed in and while retries remain for that listener; any
  // other error, or one with no retries left, falls through to the warning.
  if (authError && cloud && cloud->currentUser() && state.retries > 0) {
    --state.retries;
    // Often the rules have not seen the fresh sign-in yet: a new token, then listen again.
    auto& stop = which == "history" ? stopHistory_ : documentStops_[which];
    if (stop) stop();
    stop = nullptr;
    const std::uint64_t run = run_;
    // The token result is ignored; the listener is re-armed after kRetryDelay unless a newer load
    // has started.
    cloud->getIdToken(true, [this, which, run](Result<std::string>) {
      core_.after(kRetryDelay, [this, which, run] {
        if (run != run_) return;
        if (which == "history") return listenHistory();
        for (const TeamDocument& document : documents_) {
          if (document.name == which) listenDocument(document);
        }
      });
    });
    return;
  }
  log::warn("sync", "écoute " + which + " : " + error.message);
  // An error sets timedOut_, so readiness is not held back by a listener that will not answer.
  timedOut_ = true;
  markUsable(which, false);
}

// A name that does not gate readiness changes nothing in usable_ but still reruns checkReady.
void TeamSync::markUsable(const std::string& which, bool withData) {
  if (usable_.count(which)) usable_[which] = true;
  // After a timeout, the initial actions wait for the first listener that brings real data.
  if (timedOut_ && withData && !initialActionsRun_) runInitialActions();
  checkReady();
}

void TeamSync::checkReady() {
  const bool allUsable = std::all_of(usable_.begin(), usable_.end(),
                                     [](const auto& entry) { return entry.second; });
  const bool ready = allUsable || timedOut_;
  // Initial actions fire once every gated document is usable, even before the timer; a timeout
  // alone releases the waiters without them.
  if (allUsable && !initialActionsRun_) runInitialActions();
  if (!ready) return;
  if (readinessTimer_) {
    core_.cancel(readinessTimer_);
    readinessTimer_ = 0;
  }
  // Moving the waiters out first means a waiter that queues a new waiter neither runs it in this
  // loop nor loses it.
  auto waiters = std::move(readyWaiters_);
  readyWaiters_.clear();
  for (auto& waiter : waiters) waiter();
}

void TeamSync::runInitialActions() {
  initialActionsRun_ = true;
  core_.bus().emit("cloud:initial-data-ready");
}

// --- saving -----------------------------------------------------------------------------------

void TeamSync::writeTeamDocument(const std::string& name, Json doc,
                                 std::function<void(SaveResult)> done) {
  Cloud* cloud = core_.cloud();
  CloudRef ref = teamRef(name);
  // With no cloud client or no team key, the result is not saved and offline, and no toast is
  // shown.
  if (!cloud || ref.inert()) {
    if (done) done({false, true, ""});
    return;
  }
  showSyncToast("saving");
  withWriteTimeout(
      core_, [ref, doc = std::move(doc)](Done finish) { ref.set(doc, finish); }, kWriteTimeout,
      [this, done, cloud](Status status) {
        if (status) {
          // A write that resolves while offline was accepted on the device, so it counts as ok but
          // is flagged offline.
          const bool offline = !cloud->online();
          showSyncToast(offline ? "offline" : "saved");
          if (done) done({true, offline, ""});
          return;
        }
        // A timeout is treated like a missing network, so the user sees the offline message rather
        // than an error.
        const bool offline = status.error().isTimeout() || !cloud->online();
        showSyncToast(offline ? "offline" : "error");
        if (done) done({false, offline, status.error().message});
      });
}

std::string TeamSync::saveMessage(const SaveResult& result, const std::string& okText) const {
  if (result.ok) return okText;
  if (result.offline) {
    return core_._tkT("x.1f232a05",
                      "Enregistré sur cet appareil. La synchronisation partira au retour du réseau.");
  }
  return core_._tkT("x.6c9efde5",
                    "Échec de l'enregistrement dans le cloud. Vos modifications sont gardées sur cet "
                    "appareil — vérifiez votre connexion avant de fermer l'app.");
}

void TeamSync::saveList(const std::string& name, Json data, std::function<void(Status)> done) {
  CloudRef ref = teamRef(name);
  Cloud* cloud = core_.cloud();
  // With nothing to write to, done receives Ok, so callers go on with their local data.
  if (!cloud || ref.inert()) {
    if (done) done(Status::Ok());
    return;
  }
  showSyncToast("saving");
  withWriteTimeout(
      core_, [ref, data](Done finish) { ref.set(data, finish); }, kWriteTimeout,
      [this, done, cloud, name](Status status) {
        if (status) {
          showSyncToast(cloud->online() ? "saved" : "offline");
        } else if (status.error().isTimeout() || !cloud->online()) {
          // Still queued on this device: it goes out when the network returns.
          showSyncToast("offline");
          core_.showToast(core_._tkT("x.1f232a05",
                                     "Enregistré sur cet appareil. La synchronisation partira "
                                     "au retour du réseau."),
                          "warning");
        } else {
          log::warn("sync", name + " : " + status.error().message);
          showSyncToast("error");
        }
        if (done) done(status);
      });
}

void TeamSync::saveToCloud(std::function<void(Status)> done) {
  saveList("calendar", {{"matches", core_.upcomingMatches}}, std::move(done));
}

void TeamSync::saveTrainingsToCloud(std::function<void(Status)> done) {
  // The trainings mirror is written locally before the cloud write, so it is kept even if that
  // write fails; saveToCloud does not mirror the calendar.
  storeTeamJson("trainings", core_.trainingsData);
  saveList("trainings", {{"sessions", core_.trainingsData}}, std::move(done));
}

// --- reads ------------------------------------------------------------------------------------

void TeamSync::trokaDocGet(const CloudRef& ref, std::function<void(Result<DocSnapshot>)> done) {
  // A live reference with an empty path is rejected at once.
  if (ref.path().empty() && !ref.inert()) {
    done(makeError(ErrorCode::kInvalidArgument, "référence invalide"));
    return;
  }
  // Asks the server; if the server read fails, the cached miss is passed on instead.
  auto second = [ref, done](const DocSnapshot& cached) {
    ref.get([cached, done](Result<DocSnapshot> server) { done(server ? *server : cached); },
            Source::kServer);
  };
  // A failed first read is tried once more, and that result goes to done unchanged; a cached "does
  // not exist" is checked against the server before it is believed.
  ref.get([ref, done, second](Result<DocSnapshot> first) {
    if (!first) {
      ref.get(done);  // once more, then give up
      return;
    }
    if (!first->exists && first->fromCache) return second(*first);
    done(*first);
  });
}

void TeamSync::loadArchivesIntoCache(std::function<void()> done) {
  // Skipped when archives are already cached, a load is running, or no archives key exists; done
  // still runs in each case.
  if (!core_.cachedArchives.empty() || archivesLoading_ || archivesRef().inert()) {
    if (done) done();
    return;
  }
  archivesLoading_ = true;
  archivesRef().getAll([this, done](Result<QuerySnapshot> snap) {
    archivesLoading_ = false;
    if (snap) {
      for (const DocSnapshot& doc : snap->docs) {
        const Json& d = doc.data;
        auto list = [&](const char* key) {
          const Json v = d.value(key, Json());
          return v.is_array() ? v : Json::array();
        };
        // Missing or non-array lists become empty arrays, and seasonName falls back to the
        // document id.
        core_.cachedArchives[doc.id()] = {
            {"history", list("history")},         {"roster", list("roster")},
            {"standings", list("standings")},     {"trainings", list("trainings")},
            {"standingsFull", d.value("standingsFull", Json())},
            {"seasonName", d.value("seasonName", Json(doc.id()))}};
      }
      core_.bus().emit("troka:archives-ready");
    }
    // On failure nothing is cached and no event fires.
    if (done) done();
  });
}

void TeamSync::loadArchivesOnce() {
  const std::string team = core_.CLUB_CONFIG.clubId + "/" + core_.CLUB_CONFIG.teamId;
  // Tries once per club/team pair such as "c1/t1", so switching teams allows a new attempt.
  if (!core_.cachedArchives.empty() || archivesTriedFor_ == team || !core_.cloud()) return;
  archivesTriedFor_ = team;
  loadArchivesIntoCache();
}

// --- network messages ---------------------------------------------------------------------------

void TeamSync::showSyncToast(const std::string& state) {
  auto it = toastStyles().find(state);
  if (it == toastStyles().end()) return;
  // A new state replaces the previous one and its hide timer; a state with hideMs 0 stays until it
  // is replaced.
  if (toastTimer_) core_.cancel(toastTimer_);
  toastTimer_ = 0;
  toastState_ = state;
  if (it->second.hideMs > 0) {
    toastTimer_ = core_.after(Millis(it->second.hideMs), [this] {
      toastTimer_ = 0;
      toastState_.clear();
    });
  }
}

void TeamSync::start() {
  Cloud* cloud = core_.cloud();
  if (!cloud) return;
  const std::string& club = core_.CLUB_CONFIG.clubId;
  // A first visit needs a club id, no stored version, roster or role for it, and none of: a
  // bundled build, fan mode or a running match.
  const bool firstVisit = !club.empty() && !core_.store().get(club + "_app_version") &&
                          !core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "roster")) &&
                          !core_.store().get(club + "_user_role") && !core_.flags.TROKA_IS_BUNDLED &&
                          !core_.fanMode && !core_.matchInProgress();
  // A device's first visit starts from a clean cache, unless it still holds writes to send.
  if (firstVisit && cloud->pendingWriteCount() == 0 && cloud->persistence().enabled) {
    // A failure to clear only logs; sync goes on with the existing cache.
    if (auto s = cloud->clearPersistence(); !s)
      log::warn("sync", "nettoyage du cache impossible : " + s.error().message);
  }
  // Going offline shows the offline toast at once. Coming back shows back-online, then synced
  // after 2.5 s if still online, and any earlier synced timer is cancelled.
  networkListener_ = cloud->onNetworkChange([this](bool online) {
    if (syncedTimer_) core_.cancel(syncedTimer_);
    syncedTimer_ = 0;
    if (!online) {
      showSyncToast("offline");
      return;
    }
    showSyncToast("back-online");
    syncedTimer_ = core_.after(Millis(2500), [this] {
      syncedTimer_ = 0;
      if (core_.cloud() && core_.cloud()->online()) showSyncToast("synced");
    });
  });
  // 1.5 s after start, a device that is offline and shows no toast gets the offline toast.
  core_.after(Millis(1500), [this] {
    if (core_.cloud() && !core_.cloud()->online() && toastState_.empty()) showSyncToast("offline");
  });
  listenTeamSettings();
}

void TeamSync::listenTeamSettings() {
  if (stopSettings_) stopSettings_();
  stopSettings_ = teamRef("app_settings").listen(
      {}, [this](const DocSnapshot& snap) { onTeamSettings(snap); });
}

void TeamSync::onTeamSettings(const DocSnapshot& snap) {
  if (!snap.exists) return;
  const Json& d = snap.data;
  // Each setting acts only when present: hidden tabs must be an array, and playerStatsSeeTeam is
  // stored as "1" only for a JSON true.
  if (d.value("hiddenPlayerTabs", Json()).is_array()) {
    storeTeamJson("hiddenPlayerTabs", d["hiddenPlayerTabs"]);
    core_.bus().emit("troka:hidden-tabs-changed");
  }
  if (d.contains("playerStatsSeeTeam")) {
    core_.store().set(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam"),
                      d["playerStatsSeeTeam"] == true ? "1" : "0");
    core_.bus().emit("troka:stats-scope-changed");
  }
  const Json version = d.value("force_update_version", Json());
  // A null or empty version means no forced update.
  if (version.is_null() || (version.is_string() && version.get<std::string>().empty())) return;
  // A numeric version is compared as its JSON text, so 3 becomes "3".
  const std::string wanted = version.is_string() ? version.get<std::string>() : version.dump();
  const std::string versionKey = core_.CLUB_CONFIG.clubId + "_app_version";
  // A version already applied, fan mode, or a running match each prevent the reset.
  if (core_.store().get(versionKey) == wanted || core_.fanMode || core_.matchInProgress()) return;
  // Forced reset: drop the team's mirrors and the cloud cache, then start again.
  for (const char* name : {"history", "roster", "playbook", "calendar"})
    core_.store().remove(trokaTeamKey(core_.CLUB_CONFIG, name));
  // The version is stored before the reload, so the reset runs once per version.
  core_.store().set(versionKey, wanted);
  unsubscribeAllListeners();
  if (core_.cloud()) {
    if (auto s = core_.cloud()->clearPersistence(); !s)
      log::warn("sync", "cache non effacé : " + s.error().message);
  }
  log::info("sync", "réinitialisation forcée vers la version " + wanted);
  core_.command("reload");
}

// The toast is drawn only for a known state; the live queue's badge is always given its turn to
// draw.
void TeamSync::render(Html& h) const {
  auto it = toastStyles().find(toastState_);
  if (it != toastStyles().end()) {
    const ToastStyle& s = it->second;
    h.open("div", {{"id", "sync-toast"},
                   {"class", "sync-toast visible sync-" + toastState_},
                   {"role", "status"},
                   {"style", std::string("position:fixed;top:14px;left:50%;transform:translateX(-50%);"
                                         "z-index:9000;padding:8px 14px;border-radius:999px;"
                                         "font-size:13px;font-weight:600;color:#fff;"
                                         "display:flex;gap:8px;align-items:center;"
                                         "box-shadow:0 4px 14px rgba(0,0,0,.3);background:") +
                                 s.colour}});
    if (toastState_ == "saving") {
      h.element("span", {{"class", "sync-toast-spin"},
                         {"style", "width:12px;height:12px;border:2px solid rgba(255,255,255,.4);"
                                   "border-top-color:#fff;border-radius:50%;"
                                   "animation:troka-spin 0.8s linear infinite"}},
                "");
    }
    h.element("span", {{"class", "sync-toast-text"}}, core_._tkT(s.key, s.text));
    h.close("div");
  }
  liveQueue_->render(h);
}

}  // namespace troka
