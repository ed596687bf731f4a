/*
 * Checks that BridgeRunner runs commands off the calling thread, in the order they were queued,
 * and answers only through the scheduler's post. QueueScheduler keeps posted closures until the
 * test drains them. The "slow" command blocks on a shared future, so all three calls are queued
 * before any of them can finish.
 */
#include "shell/bridge/bridge_runner.h"

#include <gtest/gtest.h>

#include <future>

namespace troka::shell {
namespace {

// A scheduler whose posted work runs on the test's thread when it drains the queue.
class QueueScheduler : public Scheduler {
 public:
  // The timer members are inert. The runner uses only post.
  TimerId after(Millis, std::function<void()>) override { return 0; }
  TimerId every(Millis, std::function<void()>) override { return 0; }
  void cancel(TimerId) override {}
  std::int64_t now() const override { return 0; }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
    ready_.notify_all();
  }
  // Runs posted work until `count` items ran.
  void runUntil(std::size_t count) {
    for (std::size_t ran = 0; ran < count; ++ran) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        // Waits for the worker to post, then runs the answer here on the test thread.
        ready_.wait(lock, [&] { return !posted_.empty(); });
        fn = std::move(posted_.front());
        posted_.erase(posted_.begin());
      }
      fn();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::function<void()>> posted_;
};

TEST(BridgeRunnerTest, CommandsRunOffTheCallerInOrderAndAnswerThroughItsScheduler) {
  CommandTable table;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto callerThread = std::this_thread::get_id();
  std::thread::id commandThread;
  table.add("slow", [&](const Json& args) -> Result<Json> {
    commandThread = std::this_thread::get_id();
    released.wait();  // the caller is not blocked while this waits
    return args["n"];
  });
  BridgeRunner runner(table);
  QueueScheduler scheduler;
  std::vector<std::string> answers;
  const auto record = [&](Result<Json> r) {
    answers.push_back(r.ok() ? r->dump() : r.error().message);
  };

  runner.invoke("slow", {{"n", 1}}, scheduler, record);
  // An unregistered name gives an error result, which must still arrive second, between the two
  // slow answers.
  runner.invoke("absent", {}, scheduler, record);
  runner.invoke("slow", {{"n", 2}}, scheduler, record);
  // Taken before the release: with the first command blocked and nothing drained, no answer can
  // have run yet.
  const bool answeredEarly = !answers.empty();
  release.set_value();
  scheduler.runUntil(3);

  EXPECT_FALSE(answeredEarly);
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "commande inconnue : absent", "2"}));
  EXPECT_NE(commandThread, callerThread);
}

}  // namespace
}  // namespace troka::shell
