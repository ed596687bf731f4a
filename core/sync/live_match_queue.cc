/*
 * Keeps at most one unsent live-match summary and writes it to the team's live_match document,
 * optionally mirroring it to a public broadcast path. queueLiveMatchSync replaces the pending
 * summary and bumps a version. flush writes a copy while flushing_ blocks any overlap, and on
 * success it clears the summary only if no newer one arrived, otherwise it sends again. Failures
 * and offline attempts go through retryLater's single timer, and start() adds a network listener
 * that flushes on reconnect. render draws the badge from the same fields.
 */
#include "core/sync/live_match_queue.h"

#include "base/html.h"
#include "base/log.h"
#include "core/core.h"
#include "core/sync/team_sync.h"

namespace troka {

namespace {
constexpr Millis kRetry{10000};
constexpr Millis kBadgeTick{1000};
// Milliseconds the badge keeps showing the synced state once the queue is idle; after that render
// draws nothing.
constexpr std::int64_t kGreenMs = 2000;
}  // namespace

LiveMatchQueue::LiveMatchQueue(Core& core) : core_(core) {}

LiveMatchQueue::~LiveMatchQueue() {
  if (networkListener_ && core_.cloud()) core_.cloud()->stopListening(networkListener_);
}

bool LiveMatchQueue::online() const { return core_.cloud() && core_.cloud()->online(); }

void LiveMatchQueue::start() {
  // The guard keeps repeated start() calls to a single tick timer, and the listener below gets the
  // same guard.
  if (!badgeTimer_) badgeTimer_ = core_.every(kBadgeTick, [] {});  // the flush re-renders it
  if (core_.cloud() && !networkListener_) {
    networkListener_ = core_.cloud()->onNetworkChange([this](bool isOnline) {
      if (isOnline && pending_) flush();
    });
  }
}

// Only the latest document is kept, so a newer call overwrites an unsent one. pendingCount_ grows
// only while offline; for example, three calls offline leave it at 3.
void LiveMatchQueue::queueLiveMatchSync(Json document) {
  pending_ = std::move(document);
  // The version lets a finishing write tell whether pending_ was replaced while that write was in
  // flight.
  ++pendingVersion_;
  if (!online()) {
    ++pendingCount_;
    return;
  }
  flush();
}

void LiveMatchQueue::retryLater() {
  // At most one retry timer exists, so failures within the 10 s window share it.
  if (retryTimer_) return;
  retryTimer_ = core_.after(kRetry, [this] {
    retryTimer_ = 0;
    flush();
  });
}

void LiveMatchQueue::flush() {
  // Only one write is in flight at a time; a summary queued meanwhile waits for the current
  // write's callback, which flushes again.
  if (flushing_ || !pending_) return;
  if (!online()) {
    retryLater();
    return;
  }
  TeamSync& sync = core_.sync();
  CloudRef ref = sync.teamRef("live_match");
  // Works on a copy, so the stored summary carries no isLive flag and can be replaced while the
  // write runs.
  Json doc = *pending_;
  doc["isLive"] = true;
  const std::uint64_t version = pendingVersion_;
  flushing_ = true;
  // The mirror is written only when a broadcast with a non-empty key is set. Its result touches
  // neither pending_ nor the retry.
  if (broadcast && !broadcast->key.empty() && core_.cloud()) {
    Json mirrored = doc;
    mirrored["clubId"] = broadcast->clubId;
    mirrored["teamId"] = broadcast->teamId;
    mirrored["clubName"] = broadcast->clubName;
    mirrored["clubShort"] = broadcast->clubShort;
    mirrored["updatedAt"] = core_.scheduler().now();
    core_.cloud()->commit({Write::set("live_broadcasts/" + broadcast->key, mirrored)},
                          [](Status) {});  // the broadcast copy is best effort
  }
  ref.set(doc, [this, version](Status status) {
    flushing_ = false;
    if (status) {
      // Example: version 5 is sent and a new summary arrives as version 6; on success pending_ is
      // kept because 5 != 6, and the next lines send version 6.
      if (pendingVersion_ == version) pending_.reset();
      pendingCount_ = 0;
      lastSyncedAt_ = core_.scheduler().now();
      if (pending_) flush();  // a newer summary arrived meanwhile
      return;
    }
    log::warn("sync", "résumé du match en direct non envoyé : " + status.error().message);
    // A failed write leaves pendingCount_ at 1 or more, so the badge keeps showing waiting work.
    pendingCount_ = std::max(pendingCount_, 1);
    retryLater();
  });
}

void LiveMatchQueue::dropPending() {
  pending_.reset();
  pendingCount_ = 0;
  // The scheduled retry is cancelled too, so nothing is sent for the match that ended here.
  core_.cancel(retryTimer_);
  retryTimer_ = 0;
}

// Any unsent summary is discarded first, so no later flush recreates the document. When offline,
// the delete is skipped and not queued.
void LiveMatchQueue::queueLiveMatchDelete() {
  pending_.reset();
  pendingCount_ = 0;
  if (!online()) return;
  core_.sync().teamRef("live_match").remove([](Status) {});
  if (broadcast && !broadcast->key.empty() && core_.cloud())
    core_.cloud()->commit({Write::remove("live_broadcasts/" + broadcast->key)}, [](Status) {});
}

LiveMatchQueue::OfflineSyncStatus LiveMatchQueue::getOfflineSyncStatus() const {
  return {online(), pendingCount_, flushing_, pending_.has_value(), lastSyncedAt_};
}

void LiveMatchQueue::render(Html& h) const {
  // An unset consoleShown or savedLocallyOnly counts as false.
  const bool console = consoleShown && consoleShown();
  const bool busy = flushing_ || pending_.has_value() || pendingCount_ > 0;
  // Nothing to show: clearing idleSince_ makes the next idle period start its 2 s count afresh.
  if (!console && !busy) {
    idleSince_ = 0;
    return;
  }
  std::string colour, text;
  const Json n = {{"n", pendingCount_}};
  // States are tried in order: offline, then busy, then saved locally only, then idle.
  if (!online()) {
    colour = "#ef4444";
    text = pendingCount_ > 0 ? core_._tkT("m.offlinePending", "Hors-ligne — {n} en attente", n)
                             : core_._tkT("x.0810abee", "Hors-ligne");
  } else if (busy) {
    colour = "#f59e0b";
    text = pendingCount_ > 0 ? core_._tkT("m.syncPending", "Synchronisation — {n} en attente", n)
                             : core_._tkT("x.cc8ad3ae", "Synchronisation…");
  } else if (savedLocallyOnly && savedLocallyOnly()) {
    colour = "#f59e0b";
    text = core_._tkT("sync.localOnly", "Sauvegarde locale seulement");
  } else {
    const std::int64_t now = core_.scheduler().now();
    // idleSince_ is mutable so this const method can record when idle began. For example, a first
    // idle render at 10000 ms shows the badge until 12000 ms and draws nothing after that.
    if (!idleSince_) idleSince_ = now;
    if (now - idleSince_ >= kGreenMs) return;
    colour = "#22c55e";
    text = core_._tkT("x.ee193058", "Synchronisé");
  }
  // Every non-idle badge clears idleSince_, so each return to idle gets a full 2 s.
  if (colour != "#22c55e") idleSince_ = 0;
  h.open("div", {{"id", "offline-sync-badge"},
                 {"class", "offline-sync-badge"},
                 {"role", "status"},
                 {"style", "position:fixed;right:14px;bottom:calc(14px + env(safe-area-inset-bottom));"
                           "z-index:8000;display:flex;align-items:center;gap:6px;padding:6px 12px;"
                           "border-radius:999px;background:rgba(15,23,42,.92);color:#fff;"
                           "font-size:12px;font-weight:600;border:1px solid " + colour}});
  h.element("span", {{"class", "offline-sync-dot"},
                     {"style", "width:8px;height:8px;border-radius:50%;background:" + colour}},
            "");
  h.element("span", {{"class", "offline-sync-text"}}, text);
  h.close("div");
}

}  // namespace troka
