/*
 * One worker thread, started in the constructor, drains a queue of calls guarded by a mutex. It
 * runs each call through the command table and posts the result to that call's scheduler. The
 * destructor sets the stop flag and clears the queue under the same mutex, then wakes the worker
 * and joins it.
 */
#include "shell/bridge/bridge_runner.h"

namespace troka::shell {

BridgeRunner::BridgeRunner(const CommandTable& table) : table_(table) {
  worker_ = std::thread([this] { work(); });
}

BridgeRunner::~BridgeRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    calls_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void BridgeRunner::invoke(std::string name, Json args, Scheduler& answerOn, Done done) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(Call{std::move(name), std::move(args), &answerOn, std::move(done)});
  }
  wake_.notify_one();
}

void BridgeRunner::work() {
  for (;;) {
    Call call;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
      if (stopping_) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    // The result is held in a shared_ptr so that the posted closure stays copyable, as
    // std::function requires.
    auto result = std::make_shared<Result<Json>>(table_.invoke(call.name, call.args));
    call.answerOn->post([done = std::move(call.done), result] { done(std::move(*result)); });
  }
}

}  // namespace troka::shell
