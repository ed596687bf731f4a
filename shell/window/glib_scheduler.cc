/*
 * Runs timers and posted work on the GLib default main loop. Each timer becomes a GLib timeout
 * source holding a heap Timer record. `sources_` maps the scheduler's own timer ids to GLib source
 * ids, so `cancel` and the destructor can remove them. Posted work becomes an idle source that
 * carries a shared `alive` flag. That flag lets work still queued after the scheduler is destroyed
 * be skipped rather than run. GLib frees every Timer and Posted record through the destroy notify
 * passed with its source.
 */
#include "shell/window/glib_scheduler.h"

#include <glib.h>

#include <atomic>
#include <chrono>

namespace troka::shell {

// Source data for one timer, owned by its GLib source and deleted when that source is removed.
// `owner` lets the static callback reach `sources_`.
struct GlibScheduler::Timer {
  GlibScheduler* owner;
  TimerId id;
  bool repeat;
  std::function<void()> fn;
};

namespace {

// Holds its own share of the alive flag, so the flag outlives the scheduler for as long as any
// idle source is pending.
struct Posted {
  std::shared_ptr<std::atomic<bool>> alive;
  std::function<void()> fn;
};

gboolean runPosted(gpointer data) {
  auto* posted = static_cast<Posted*>(data);
  // The flag is false once the scheduler's destructor has run; the work is then dropped but the
  // record is still freed.
  if (posted->alive->load()) posted->fn();
  return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) { delete static_cast<Posted*>(data); }

}  // namespace

GlibScheduler::GlibScheduler() : alive_(std::make_shared<std::atomic<bool>>(true)) {}

GlibScheduler::~GlibScheduler() {
  // The flag is cleared first, so idle work already queued does nothing. Removing each remaining
  // timer source then deletes its Timer. Fired one-shot timers are no longer in `sources_`, so
  // they are not removed twice.
  alive_->store(false);
  for (const auto& [id, source] : sources_) g_source_remove(source);
}

TimerId GlibScheduler::add(Millis delay, bool repeat, std::function<void()> fn) {
  const TimerId id = nextId_++;
  auto* timer = new Timer{this, id, repeat, std::move(fn)};
  // Negative delays clamp to 0. For example, -5 ms becomes a 0 ms timeout that fires on a later
  // loop iteration.
  const auto interval = static_cast<guint>(std::max<Millis::rep>(delay.count(), 0));
  sources_[id] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, interval,
      [](gpointer data) -> gboolean {
        auto* t = static_cast<Timer*>(data);
        // A one-shot timer forgets its source first: the callback may arm a new timer or cancel.
        if (!t->repeat) t->owner->sources_.erase(t->id);
        t->fn();
        // A repeating timer keeps its source until `cancel` removes it, which it may do from
        // inside its own callback.
        return t->repeat ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      timer, [](gpointer data) { delete static_cast<Timer*>(data); });
  return id;
}

TimerId GlibScheduler::after(Millis delay, std::function<void()> fn) {
  return add(delay, false, std::move(fn));
}

TimerId GlibScheduler::every(Millis period, std::function<void()> fn) {
  return add(period, true, std::move(fn));
}

void GlibScheduler::cancel(TimerId id) {
  auto it = sources_.find(id);
  // Unknown ids and one-shot timers that already fired are ignored.
  if (it == sources_.end()) return;
  const unsigned source = it->second;
  // The map entry is erased before GLib removes the source, which in turn deletes the Timer
  // through its destroy notify.
  sources_.erase(it);
  g_source_remove(source);
}

std::int64_t GlibScheduler::now() const {
  // Wall-clock milliseconds since the epoch, not a monotonic count.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void GlibScheduler::post(std::function<void()> fn) {
  // g_idle_add_full is safe from any thread and wakes the default main context.
  g_idle_add_full(G_PRIORITY_DEFAULT, runPosted, new Posted{alive_, std::move(fn)}, deletePosted);
}

}  // namespace troka::shell
