#pragma once
// Client tests: the loopback cloud and a way to wait for a callback on the fake clock.

#include <gtest/gtest.h>

#include "base/fake_scheduler.h"
#include "core/cloud/test_cloud.h"

namespace troka::testing {

// Waits (running posted work) for a callback's answer.
template <typename T>
T await(FakeScheduler& scheduler, const std::function<void(std::function<void(T)>)>& start) {
  std::optional<T> answer;
  start([&](T value) { answer.emplace(std::move(value)); });
  EXPECT_TRUE(scheduler.runUntil([&] { return answer.has_value(); })) << "no answer";
  if (!answer) return T(makeError(ErrorCode::kTimeout, "no answer"));
  return std::move(*answer);
}

}  // namespace troka::testing
