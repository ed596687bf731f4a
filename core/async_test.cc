/*
 * Drives withTimeout with a fake scheduler through three races: the time-out first, a failure
 * first, and the default message.
 */
#include "core/async.h"

#include <gtest/gtest.h>

#include "base/fake_scheduler.h"

namespace troka {
namespace {

using namespace std::chrono_literals;

TEST(WithTimeoutTest, FirstOfResultAndTimeOutWinsOnce) {
  FakeScheduler scheduler;
  Callback<int> finishTask;
  std::vector<Result<int>> results;
  // Each withTimeout call replaces finishTask, so finishTask always completes the latest task.
  auto start = [&](Callback<int> done) { finishTask = done; };
  auto record = [&](Result<int> r) { results.push_back(std::move(r)); };

  withTimeout<int>(scheduler, start, 5000ms, record, "Délai dépassé");
  // The time-out fires at exactly 5000 ms: nothing at 4999, one result after one more millisecond.
  scheduler.advance(4999ms);
  EXPECT_TRUE(results.empty());
  scheduler.advance(1ms);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].error().isTimeout());
  EXPECT_EQ(results[0].error().message, "Délai dépassé");
  finishTask(42);  // too late: dropped
  EXPECT_EQ(results.size(), 1u);

  results.clear();
  withTimeout<int>(scheduler, start, 5000ms, record);
  // The failure arrives before the deadline. Advancing 10 s then adds no time-out, and the
  // cancelled timer leaves none pending.
  finishTask(makeError(ErrorCode::kPermissionDenied, "refusé"));
  scheduler.advance(10s);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error().code, ErrorCode::kPermissionDenied);  // a failure, not a time-out
  EXPECT_EQ(scheduler.pendingTimers(), 0u);

  results.clear();
  withTimeout<int>(scheduler, start, 10ms, record);
  scheduler.advance(10ms);
  EXPECT_EQ(results[0].error().message, "TIMEOUT");
}

}  // namespace
}  // namespace troka
