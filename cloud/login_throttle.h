#pragma once
// Slows down and then refuses repeated failed sign-ins for one account. After kFreeFailures
// failures in a row, each new attempt must wait a delay that doubles with every failure (1 s,
// 2 s, 4 s…); from kLockFailures on the account is refused for kLockSeconds. A success clears the
// count; failures older than kLockSeconds are forgotten. Pure: time comes in as an argument.
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace troka::cloud {

class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr int kLockFailures = 10;
  static constexpr std::int64_t kLockSeconds = 15 * 60;

  // Whether an attempt for `key` may be checked at `nowMs`.
  bool allowed(const std::string& key, std::int64_t nowMs);
  void recordFailure(const std::string& key, std::int64_t nowMs);
  void recordSuccess(const std::string& key);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t lastFailureMs = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace troka::cloud
