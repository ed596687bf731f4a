#pragma once
// Completion callbacks for work that finishes later (a cloud call, a dialog answer), and the
// time-out wrapper every module uses around it.

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/scheduler.h"

namespace troka {

template <typename T>
using Callback = std::function<void(Result<T>)>;

// Starts `task` and calls `done` once: with the task's result, or with a kTimeout error whose
// message is `message` when `ms` pass first. A result arriving after the time-out is dropped.
template <typename T>
void withTimeout(Scheduler& scheduler, std::function<void(Callback<T>)> task, Millis ms,
                 Callback<T> done, std::string message = "TIMEOUT") {
  struct State {
    bool finished = false;
    TimerId timer = 0;
    Callback<T> done;
  };
  auto state = std::make_shared<State>();
  state->done = std::move(done);
  state->timer = scheduler.after(ms, [state, message] {
    if (state->finished) return;
    state->finished = true;
    state->done(makeError(ErrorCode::kTimeout, message));
  });
  task([state, &scheduler](Result<T> result) {
    if (state->finished) return;
    state->finished = true;
    scheduler.cancel(state->timer);
    state->done(std::move(result));
  });
}

}  // namespace troka
