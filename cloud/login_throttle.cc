#include "cloud/login_throttle.h"

namespace troka::cloud {

bool LoginThrottle::allowed(const std::string& account, const std::string& client,
                            std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find({account, client});
  if (it == entries_.end()) return true;
  const Entry& e = it->second;
  const std::int64_t since = nowMs - e.lastFailureMs;
  if (since >= kLockSeconds * 1000) {
    entries_.erase(it);
    return true;
  }
  if (e.failures >= kLockFailures) return false;
  if (e.failures < kFreeFailures) return true;
  const std::int64_t waitMs = 1000LL << (e.failures - kFreeFailures);
  return since >= waitMs;
}

void LoginThrottle::recordFailure(const std::string& account, const std::string& client,
                                  std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  Entry& e = entries_[{account, client}];
  if (e.failures > 0 && nowMs - e.lastFailureMs >= kLockSeconds * 1000) e.failures = 0;
  // Attempts checked side by side before the lock was set may still fail into it: they must
  // not move its end.
  if (e.failures >= kLockFailures) return;
  ++e.failures;
  e.lastFailureMs = nowMs;
  // Keep the table bounded under a spray of addresses: forget some entries.
  if (entries_.size() > 100000) entries_.erase(entries_.begin());
}

void LoginThrottle::recordSuccess(const std::string& account, const std::string& client) {
  std::lock_guard lock(mutex_);
  entries_.erase({account, client});
}

void LoginThrottle::forgetAccount(const std::string& account) {
  std::lock_guard lock(mutex_);
  auto it = entries_.lower_bound({account, std::string()});
  while (it != entries_.end() && it->first.first == account) it = entries_.erase(it);
}

}  // namespace troka::cloud
