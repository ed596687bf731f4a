#pragma once
// A scheduler whose clock only moves when a test says so. `advance` fires due timers in time
// order, each seeing `now()` equal to its due time; posted work runs at the next `runPending`
// or `advance`. Driven from one test thread; `post` may also come from other threads (network
// answers), which `runUntil` waits for.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/scheduler.h"

namespace troka {

class FakeScheduler : public Scheduler {
 public:
  explicit FakeScheduler(std::int64_t startMillis = 1'767'225'600'000)  // 2026-01-01T00:00Z
      : now_(startMillis) {}

  TimerId after(Millis delay, std::function<void()> fn) override;
  TimerId every(Millis period, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  std::int64_t now() const override { return now_; }
  void post(std::function<void()> fn) override;

  // Moves the clock forward, running posted work and every timer that falls due on the way.
  void advance(Millis by);
  // Runs posted work (and work it posts) without moving the clock.
  void runPending();
  // Runs posted work as it arrives, without moving the clock, until `done()` holds or
  // `realTimeout` of real time has passed. Returns done().
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds realTimeout = std::chrono::seconds(10));
  // Number of timers still armed.
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  struct Timer {
    std::int64_t due;
    std::int64_t period;  // 0: one-shot
    std::function<void()> fn;
  };
  TimerId nextId_ = 1;
  std::int64_t now_;
  std::map<TimerId, Timer> timers_;
  std::mutex mutex_;  // guards posted_
  std::condition_variable arrived_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace troka
