#pragma once
// Time and deferred work for code that must not own threads or read the clock itself (the core,
// the cloud client). Every callback of one scheduler runs serialised: never two at once, so code
// driven only by its scheduler needs no locks. Production schedulers sit on an Asio strand or the
// GTK main loop; tests use FakeScheduler and advance time by hand.

#include <chrono>
#include <cstdint>
#include <functional>

namespace troka {

using Millis = std::chrono::milliseconds;
using TimerId = std::uint64_t;

class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs `fn` once after `delay`. The returned id cancels it; ids are never 0.
  virtual TimerId after(Millis delay, std::function<void()> fn) = 0;
  // Runs `fn` every `period` until cancelled.
  virtual TimerId every(Millis period, std::function<void()> fn) = 0;
  // Forgets a pending timer; unknown or already fired ids are ignored.
  virtual void cancel(TimerId id) = 0;
  // Milliseconds since the Unix epoch, as this scheduler sees them.
  virtual std::int64_t now() const = 0;
  // Runs `fn` soon on this scheduler's serial executor. The only member safe to call from any
  // thread: it is how other threads hand results back.
  virtual void post(std::function<void()> fn) = 0;
};

}  // namespace troka
