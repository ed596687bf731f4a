#pragma once
// Runs bridge commands for the core without blocking the interface thread: one worker thread
// takes the calls in order (so two exports never overlap, which the temporary file names rely
// on), and each answer is handed back through the caller's scheduler, on its serial executor.
// The pickers still show their dialogs on the main loop (see window/native_dialogs.h).
// `invoke` is safe from any thread. Destroying the runner waits for the running command and
// drops the calls not yet started.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/scheduler.h"
#include "shell/bridge/command_table.h"

namespace troka::shell {

class BridgeRunner {
 public:
  using Done = std::function<void(Result<Json>)>;

  explicit BridgeRunner(const CommandTable& table);
  ~BridgeRunner();
  BridgeRunner(const BridgeRunner&) = delete;
  BridgeRunner& operator=(const BridgeRunner&) = delete;

  // Queues the command; `done` runs later through `answerOn.post` with its result. `answerOn`
  // must outlive the call's answer.
  void invoke(std::string name, Json args, Scheduler& answerOn, Done done);

 private:
  struct Call {
    std::string name;
    Json args;
    Scheduler* answerOn;
    Done done;
  };
  void work();

  const CommandTable& table_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Call> calls_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace troka::shell
