#pragma once
// Slows down and then refuses repeated failed sign-ins for one account from one client (its
// remote address). After kFreeFailures failures in a row, each new attempt must wait a delay that
// doubles with every failure (1 s, 2 s, 4 s…); from kLockFailures on the account is refused to
// that client for kLockSeconds. Keying by client as well means a stranger guessing passwords
// elsewhere locks only himself out, never the account's owner. A lock always ends kLockSeconds
// after the failure that set it: failures during the lock do not extend it. A success clears the
// count; failures older than kLockSeconds are forgotten. Pure: time comes in as an argument.
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace troka::cloud {

class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr int kLockFailures = 10;
  static constexpr std::int64_t kLockSeconds = 15 * 60;

  // Whether an attempt on `account` from `client` may be checked at `nowMs`.
  bool allowed(const std::string& account, const std::string& client, std::int64_t nowMs);
  void recordFailure(const std::string& account, const std::string& client, std::int64_t nowMs);
  void recordSuccess(const std::string& account, const std::string& client);
  // Clears the counts of `account` from every client (its password was reset).
  void forgetAccount(const std::string& account);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t lastFailureMs = 0;
  };
  using Key = std::pair<std::string, std::string>;  // account, client
  std::mutex mutex_;
  std::map<Key, Entry> entries_;
};

}  // namespace troka::cloud
