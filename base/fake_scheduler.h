#pragma once
// A scheduler whose clock only moves when a test says so. `advance` fires due timers in time
// order, each seeing `now()` equal to its due time; posted work runs at the next `runPending`
// or `advance`. Single-threaded.

#include <map>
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
  void post(std::function<void()> fn) override { posted_.push_back(std::move(fn)); }

  // Moves the clock forward, running posted work and every timer that falls due on the way.
  void advance(Millis by);
  // Runs posted work (and work it posts) without moving the clock.
  void runPending();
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
  std::vector<std::function<void()>> posted_;
};

}  // namespace troka
