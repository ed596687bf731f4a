#pragma once
// The team's cloud synchronisation: the references modules reach the team's documents through,
// the listeners started after sign-in and how their snapshots fill the local store and the
// core's lists, when the first data counts as ready, the roster's revision guard, the team
// settings listener and its forced reset, the network messages ("sync-toast"), the save helpers
// and the cautious read.
//
// History: the listener of the 30 newest matches keeps the start fast (it decides readiness);
// a second listener holds every match of the current season, so a season of more than 30
// matches loses none of them. The stored "history" is the union of both, newest first.

#include <functional>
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

// A roster snapshot from the cache, without pending writes, while a local save is not yet
// confirmed by the server: it predates that save and must not replace it.
inline bool rosterSnapshotIsStale(bool fromCache, bool hasPendingWrites, int confirmedRev,
                                  int localRev) {
  return fromCache && !hasPendingWrites && confirmedRev < localRev;
}

class TeamSync {
 public:
  explicit TeamSync(Core& core);
  ~TeamSync();

  // --- references (inert without a club) ---
  FSP fsp() const;
  CloudRef teamRef(const std::string& name = "") const;
  CloudRef archivesRef(const std::string& seasonId = "") const;
  CloudRef usersRef() const;

  // Starts the team listeners; `done` runs when the initial data is ready (at most 4500 ms).
  void loadFromCloud(std::function<void()> done = nullptr);
  void unsubscribeAllListeners();
  bool initialDataReady() const { return initialActionsRun_; }

  struct SaveResult {
    bool ok = false;
    bool offline = false;
    std::string error;
  };
  void persistRoster(std::function<void(SaveResult)> done = nullptr);
  std::string rosterSaveMessage(const SaveResult& result, const std::string& okText) const;
  // Writes the calendar (`upcomingMatches`) and the trainings (`trainingsData`) whole.
  void saveToCloud(std::function<void(Status)> done = nullptr);
  void saveTrainingsToCloud(std::function<void(Status)> done = nullptr);
  // A read that does not trust an empty answer from the cache.
  void trokaDocGet(const CloudRef& ref, std::function<void(Result<DocSnapshot>)> done);
  // Fills `cachedArchives` once (when empty), then sends "troka:archives-ready".
  void loadArchivesIntoCache(std::function<void()> done = nullptr);

  // "saving", "saved", "offline", "back-online", "synced", "error".
  void showSyncToast(const std::string& state);
  const std::string& syncToastState() const { return toastState_; }

  // At page start: the first-visit cleanup, else the network messages and the team settings
  // listener.
  void start();
  void render(Html& h) const;

  LiveMatchQueue& liveQueue() { return *liveQueue_; }

  // What later modules plug in; each may stay empty.
  struct Hooks {
    // The canonical position code of a stored position word.
    std::function<std::string(const std::string&)> normalisePosition;
    // Gives the roster's players their missing stable identities; answers whether any was added.
    std::function<bool(Json& players)> ensureRosterUids;
    // Stamps identities from the roster into a match's player lines; answers whether it did.
    std::function<bool(Json& stats, const Json& roster)> stampMatchUids;
    // A stored play decoded for the play list.
    std::function<Json(const Json& play)> decodePlay;
  } hooks;

  // Which club refresh is the latest: an older one answering late changes nothing.
  std::uint64_t clubRefreshRun = 0;

  // The roster revision counters (tests and diagnostics).
  int rosterLocalRev() const { return rosterLocalRev_; }
  int rosterConfirmedRev() const { return rosterConfirmedRev_; }

 private:
  struct ErrorState {
    int retries = 3;
  };
  void listenConfig();
  void listenPlaybook();
  void listenCalendar();
  void listenTrainings();
  void listenUnavailabilities();
  void listenRoster();
  void listenHistory();
  void listenSeasonHistory();
  void onRosterSnapshot(const DocSnapshot& snap);
  void onHistorySnapshot(const QuerySnapshot& snap, bool seasonListener);
  void storeHistory();
  void onListenerError(const std::string& which, const Error& error);
  void markUsable(const std::string& which, bool withData);
  void checkReady();
  void runInitialActions();
  void listenTeamSettings();
  void onTeamSettings(const DocSnapshot& snap);
  bool matchRunning() const;
  bool isStaff() const;
  void storeTeamJson(const std::string& name, const Json& value);
  void saveList(const std::string& doc, Json data, std::function<void(Status)> done);

  Core& core_;
  std::unique_ptr<LiveMatchQueue> liveQueue_;
  std::vector<std::function<void()>> stops_;   // listeners of loadFromCloud
  std::function<void()> stopRoster_, stopHistory_, stopSeasonHistory_, stopSettings_;
  std::map<std::string, ErrorState> errors_;

  // readiness of the current run
  std::uint64_t run_ = 0;
  bool rosterUsable_ = false;
  bool historyUsable_ = false;
  bool timedOut_ = false;
  bool initialActionsRun_ = false;
  TimerId readinessTimer_ = 0;
  std::vector<std::function<void()>> readyWaiters_;

  std::vector<Json> recentMatches_, seasonMatches_;
  std::string seasonListened_;

  int rosterLocalRev_ = 0;
  int rosterConfirmedRev_ = 0;

  std::string toastState_;
  TimerId toastTimer_ = 0;
  TimerId syncedTimer_ = 0;
  ListenerId networkListener_ = 0;
  bool archivesLoading_ = false;
};

}  // namespace troka
