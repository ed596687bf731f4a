/*
 * A simulated clock for tests. Timers sit in a map keyed by increasing id and fire only inside
 * advance. Posted callbacks queue under a mutex and run in batches from runPending, advance and
 * runUntil.
 */
#include "base/fake_scheduler.h"

namespace troka {

TimerId FakeScheduler::after(Millis delay, std::function<void()> fn) {
  const TimerId id = nextId_++;
  timers_[id] = Timer{now_ + delay.count(), 0, std::move(fn)};
  return id;
}

TimerId FakeScheduler::every(Millis period, std::function<void()> fn) {
  const TimerId id = nextId_++;
  // A period below 1 ms is raised to 1, since a period of 0 marks a one-shot timer.
  const auto p = std::max<std::int64_t>(1, period.count());
  timers_[id] = Timer{now_ + p, p, std::move(fn)};
  return id;
}

void FakeScheduler::cancel(TimerId id) { timers_.erase(id); }

void FakeScheduler::post(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  arrived_.notify_all();
}

void FakeScheduler::runPending() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      if (posted_.empty()) return;
      // The swap takes the queue under the lock but runs it outside, so callbacks may post again.
      // The outer loop then picks that work up.
      batch.swap(posted_);
    }
    for (auto& fn : batch) fn();
  }
}

bool FakeScheduler::runUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds realTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + realTimeout;
  for (;;) {
    runPending();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    // On a timeout, work that arrived at the last moment still runs once before done() gives the
    // answer.
    if (!arrived_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) {
      lock.unlock();
      runPending();
      return done();
    }
  }
}

void FakeScheduler::advance(Millis by) {
  const std::int64_t end = now_ + by.count();
  runPending();
  for (;;) {
    // Earliest due timer; ties go to the one armed first (lowest id).
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    now_ = next->second.due;
    const TimerId id = next->first;
    // The callback is copied, and the timer rescheduled or erased, before it runs, so a callback
    // that cancels its own timer or arms new ones leaves the map consistent. Example: after(100)
    // and every(40) from time 0, then advance(100) fires the periodic timer at 40 and 80, then the
    // one-shot at 100.
    std::function<void()> fn = next->second.fn;
    if (next->second.period > 0) {
      next->second.due += next->second.period;
    } else {
      timers_.erase(next);
    }
    fn();
    (void)id;
    runPending();
  }
  now_ = end;
}

}  // namespace troka
