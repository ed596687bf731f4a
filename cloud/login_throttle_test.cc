#include "cloud/login_throttle.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

TEST(LoginThrottleTest, SlowsDownThenRefusesThenForgets) {
  LoginThrottle throttle;
  std::int64_t now = 1000000;
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
    ASSERT_TRUE(throttle.allowed("a@b.fr", now));
    throttle.recordFailure("a@b.fr", now);
  }
  // Third failure in a row: the next try waits 1 s, then 2 s after the fourth.
  EXPECT_FALSE(throttle.allowed("a@b.fr", now + 999));
  EXPECT_TRUE(throttle.allowed("a@b.fr", now + 1000));
  now += 1000;
  throttle.recordFailure("a@b.fr", now);
  EXPECT_FALSE(throttle.allowed("a@b.fr", now + 1999));
  EXPECT_TRUE(throttle.allowed("a@b.fr", now + 2000));
  EXPECT_TRUE(throttle.allowed("other@b.fr", now));

  for (int i = 4; i < LoginThrottle::kLockFailures; ++i) throttle.recordFailure("a@b.fr", now);
  EXPECT_FALSE(throttle.allowed("a@b.fr", now + 60 * 1000));
  EXPECT_TRUE(throttle.allowed("a@b.fr", now + LoginThrottle::kLockSeconds * 1000));
}

TEST(LoginThrottleTest, SuccessClears) {
  LoginThrottle throttle;
  for (int i = 0; i < 5; ++i) throttle.recordFailure("a@b.fr", 0);
  throttle.recordSuccess("a@b.fr");
  EXPECT_TRUE(throttle.allowed("a@b.fr", 1));
}

}  // namespace
}  // namespace troka::cloud
