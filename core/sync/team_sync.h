#pragma once
// The team's cloud synchronisation: the references subsystems reach the team's documents through,
// the listeners started after sign-in (the team documents subsystems register, and the shared
// lists) and how their snapshots fill the local store, when the first data counts as ready, the
// team settings listener and its forced reset, the network messages ("sync-toast"), the save
// helpers and the cautious read.
//
// History: the listener of the 30 newest matches keeps the start fast (it decides readiness);
// a second listener holds every match of the current season, so a season of more than 30
// matches loses none of them. The stored "history" is the union of both, newest first.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/scheduler.h"
#include "core/cloud/cloud.h"
#include "core/sync/cloud_ref.h"
#include "core/sync/fsp.h"

namespace troka {

class Core;
class Html;
class LiveMatchQueue;

class TeamSync {
 public:
  explicit TeamSync(Core& core);
  ~TeamSync();

  // --- references (inert without a club) ---
  FSP fsp() const;
  CloudRef teamRef(const std::string& name = "") const;
  CloudRef archivesRef(const std::string& seasonId = "") const;
  // A collection of the team itself, beside its documents (`clubs/{c}/teams/{t}/{name}`).
  CloudRef teamCollection(const std::string& name) const;
  CloudRef usersRef() const;

  // Starts the team listeners; `done` runs when the initial data is ready (at most 4500 ms).
  void loadFromCloud(std::function<void()> done = nullptr);
  void unsubscribeAllListeners();
  bool initialDataReady() const { return initialActionsRun_; }

  // A team document a subsystem keeps in sync. Its listener starts with the others after sign-in
  // and stops with them.
  struct TeamDocument {
    std::string name;  // under the team's root ("roster")
    bool includeMetadataChanges = false;
    // Whether the first data waits for it (as for the match history). Such a document's
    // permission errors right after sign-in are retried with a fresh token.
    bool gatesReadiness = false;
    // Handles one snapshot; answers whether the document now counts as loaded: nullopt not yet,
    // true with data, false without.
    std::function<std::optional<bool>(const DocSnapshot&)> onSnapshot;
  };
  // Registers a team document (at install, before boot).
  void addTeamDocument(TeamDocument document);
  // Registers a change applied to the stat lines of each match of the history as it arrives
  // (staff only); answers whether it changed them, and the match is then written back.
  void addMatchStatsFilter(std::function<bool(Json& stats)> filter);

  struct SaveResult {
    bool ok = false;
    bool offline = false;
    std::string error;
  };
  // Writes `doc` whole as team document `name`, with the network messages and a 5 s time-out:
  // a write the server has not confirmed in time is kept by this device's queue (offline).
  // Without a cloud or a club: not ok, offline.
  void writeTeamDocument(const std::string& name, Json doc, std::function<void(SaveResult)> done);
  // The message a save shows: `okText` on success, else what happened to the change.
  std::string saveMessage(const SaveResult& result, const std::string& okText) const;
  // Mirrors a team list into the local store under its team key.
  void storeTeamJson(const std::string& name, const Json& value);
  // Writes the calendar (`upcomingMatches`) and the trainings (`trainingsData`) whole.
  void saveToCloud(std::function<void(Status)> done = nullptr);
  void saveTrainingsToCloud(std::function<void(Status)> done = nullptr);
  // A read that does not trust an empty answer from the cache.
  void trokaDocGet(const CloudRef& ref, std::function<void(Result<DocSnapshot>)> done);
  // Fills `cachedArchives` once (when empty), then sends "troka:archives-ready".
  void loadArchivesIntoCache(std::function<void()> done = nullptr);
  // loadArchivesIntoCache() for the views that browse seasons: a team is asked once, so a team
  // without archives is not read again each time such a view opens.
  void loadArchivesOnce();

  // "saving", "saved", "offline", "back-online", "synced", "error".
  void showSyncToast(const std::string& state);
  const std::string& syncToastState() const { return toastState_; }

  // At page start: the first-visit cleanup, else the network messages and the team settings
  // listener.
  void start();
  void render(Html& h) const;

  LiveMatchQueue& liveQueue() { return *liveQueue_; }

  // Which club refresh is the latest: an older one answering late changes nothing.
  std::uint64_t clubRefreshRun = 0;

 private:
  struct ErrorState {
    int retries = 3;
  };
  void listenConfig();
  void listenPlaybook();
  void listenCalendar();
  void listenTrainings();
  void listenUnavailabilities();
  void listenDocument(const TeamDocument& document);
  void listenHistory();
  void listenSeasonHistory();
  void onHistorySnapshot(const QuerySnapshot& snap, bool seasonListener);
  void storeHistory();
  void onListenerError(const std::string& which, const Error& error);
  void markUsable(const std::string& which, bool withData);
  void checkReady();
  void runInitialActions();
  void listenTeamSettings();
  void onTeamSettings(const DocSnapshot& snap);
  bool isStaff() const;
  void saveList(const std::string& doc, Json data, std::function<void(Status)> done);

  Core& core_;
  std::unique_ptr<LiveMatchQueue> liveQueue_;
  std::vector<std::function<void()>> stops_;   // listeners of loadFromCloud
  std::vector<TeamDocument> documents_;
  std::map<std::string, std::function<void()>> documentStops_;
  std::vector<std::function<bool(Json&)>> statsFilters_;
  std::function<void()> stopHistory_, stopSeasonHistory_, stopSettings_;
  std::map<std::string, ErrorState> errors_;

  // readiness of the current run
  std::uint64_t run_ = 0;
  std::map<std::string, bool> usable_;  // documents the first data waits for → loaded
  bool timedOut_ = false;
  bool initialActionsRun_ = false;
  TimerId readinessTimer_ = 0;
  std::vector<std::function<void()>> readyWaiters_;

  std::vector<Json> recentMatches_, seasonMatches_;
  std::string seasonListened_;

  std::string toastState_;
  TimerId toastTimer_ = 0;
  TimerId syncedTimer_ = 0;
  ListenerId networkListener_ = 0;
  bool archivesLoading_ = false;
  std::string archivesTriedFor_;  // "<clubId>/<teamId>" whose archives loadArchivesOnce() asked for
};

}  // namespace troka
