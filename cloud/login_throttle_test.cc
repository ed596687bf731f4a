#include "cloud/login_throttle.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

constexpr char kOwner[] = "192.0.2.10";
constexpr char kStranger[] = "198.51.100.7";

TEST(LoginThrottleTest, SlowsDownThenRefusesThenForgets) {
  LoginThrottle throttle;
  std::int64_t now = 1000000;
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
    ASSERT_TRUE(throttle.allowed("a@b.fr", kStranger, now));
    throttle.recordFailure("a@b.fr", kStranger, now);
  }
  // Third failure in a row: the next try waits 1 s, then 2 s after the fourth.
  EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, now + 999));
  EXPECT_TRUE(throttle.allowed("a@b.fr", kStranger, now + 1000));
  now += 1000;
  throttle.recordFailure("a@b.fr", kStranger, now);
  EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, now + 1999));
  EXPECT_TRUE(throttle.allowed("a@b.fr", kStranger, now + 2000));
  EXPECT_TRUE(throttle.allowed("other@b.fr", kStranger, now));

  for (int i = 4; i < LoginThrottle::kLockFailures; ++i)
    throttle.recordFailure("a@b.fr", kStranger, now);
  EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, now + 60 * 1000));
  EXPECT_TRUE(throttle.allowed("a@b.fr", kStranger, now + LoginThrottle::kLockSeconds * 1000));
}

TEST(LoginThrottleTest, AStrangersLockLeavesTheOwnerIn) {
  LoginThrottle throttle;
  for (int i = 0; i < LoginThrottle::kLockFailures; ++i)
    throttle.recordFailure("a@b.fr", kStranger, 0);
  EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, 1));
  EXPECT_TRUE(throttle.allowed("a@b.fr", kOwner, 1));
}

TEST(LoginThrottleTest, ALockEndsOnTimeWhateverHappensDuringIt) {
  LoginThrottle throttle;
  const std::int64_t lockedAt = 5000;
  for (int i = 0; i < LoginThrottle::kLockFailures; ++i)
    throttle.recordFailure("a@b.fr", kStranger, lockedAt);
  // Failures that slipped in while the lock stood (attempts checked side by side) and refused
  // attempts all through it do not push its end back.
  const std::int64_t end = lockedAt + LoginThrottle::kLockSeconds * 1000;
  for (std::int64_t t = lockedAt; t < end; t += 60 * 1000) {
    EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, t));
    throttle.recordFailure("a@b.fr", kStranger, t);
  }
  EXPECT_TRUE(throttle.allowed("a@b.fr", kStranger, end));
}

TEST(LoginThrottleTest, SuccessClearsItsClientAndAResetClearsEveryClient) {
  LoginThrottle throttle;
  for (int i = 0; i < 5; ++i) {
    throttle.recordFailure("a@b.fr", kOwner, 0);
    throttle.recordFailure("a@b.fr", kStranger, 0);
  }
  throttle.recordSuccess("a@b.fr", kOwner);
  EXPECT_TRUE(throttle.allowed("a@b.fr", kOwner, 1));
  EXPECT_FALSE(throttle.allowed("a@b.fr", kStranger, 1));
  throttle.forgetAccount("a@b.fr");
  EXPECT_TRUE(throttle.allowed("a@b.fr", kStranger, 1));
}

}  // namespace
}  // namespace troka::cloud
