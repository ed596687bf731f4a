#pragma once
// The live match summary's way to the cloud: only the latest summary is kept while offline and
// sent when the network returns, one flush at a time, retried every 10 s after a failure; and
// the sync badge ("offline-sync-badge") that shows where it stands.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/scheduler.h"
#include "core/cloud/cloud.h"

namespace troka {

class Core;
class Html;

class LiveMatchQueue {
 public:
  explicit LiveMatchQueue(Core& core);
  ~LiveMatchQueue();

  void queueLiveMatchSync(Json document);
  void queueLiveMatchDelete();
  // Forgets a summary not sent yet (the match it shows has ended here).
  void dropPending();

  struct OfflineSyncStatus {
    bool online = false;
    int pendingCount = 0;
    bool isFlushing = false;
    bool hasPending = false;
    std::int64_t lastSyncedAt = 0;  // ms, 0 when never
  };
  OfflineSyncStatus getOfflineSyncStatus() const;

  // The public broadcast the summary is mirrored to, while one is on.
  struct Broadcast {
    std::string key, clubId, teamId, clubName, clubShort;
  };
  std::optional<Broadcast> broadcast;
  // Filled by the match modules: whether the console is shown, and whether the running match is
  // saved on this device only.
  std::function<bool()> consoleShown;
  std::function<bool()> savedLocallyOnly;

  // Arms the badge's 1 s re-evaluation and the re-flush when the network returns.
  void start();
  void render(Html& h) const;

 private:
  void flush();
  void retryLater();
  bool online() const;

  Core& core_;
  std::optional<Json> pending_;
  std::uint64_t pendingVersion_ = 0;
  int pendingCount_ = 0;
  bool flushing_ = false;
  std::int64_t lastSyncedAt_ = 0;
  TimerId retryTimer_ = 0;
  TimerId badgeTimer_ = 0;
  ListenerId networkListener_ = 0;
  mutable std::int64_t idleSince_ = 0;  // when the badge last turned green on the console
};

}  // namespace troka
