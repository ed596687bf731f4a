#pragma once
// Scheduler on the GLib main loop of the desktop shell: timers are GLib timeout sources, posted
// work an idle source, so every callback runs on the interface thread, one at a time.
// after/every/cancel are called on the main thread only; post from any thread. Destroying the
// scheduler removes its pending timers, and work posted afterwards is dropped.

#include <map>
#include <memory>
#include <mutex>

#include "base/scheduler.h"

namespace troka::shell {

class GlibScheduler : public Scheduler {
 public:
  GlibScheduler();
  ~GlibScheduler() override;

  TimerId after(Millis delay, std::function<void()> fn) override;
  TimerId every(Millis period, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  std::int64_t now() const override;
  void post(std::function<void()> fn) override;

  struct Timer;

 private:
  TimerId add(Millis delay, bool repeat, std::function<void()> fn);

  TimerId nextId_ = 1;
  std::map<TimerId, unsigned> sources_;  // timer id → GLib source id
  std::shared_ptr<std::atomic<bool>> alive_;
};

}  // namespace troka::shell
