#pragma once
// Hands network answers back to a cloud client's executor. The client empties it when it goes
// away, so a late answer never touches a dead scheduler.

#include <functional>
#include <mutex>

#include "base/scheduler.h"

namespace troka {

struct CloudMailbox {
  std::mutex mutex;
  Scheduler* scheduler = nullptr;
  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    if (scheduler) scheduler->post(std::move(fn));
  }
};

}  // namespace troka
