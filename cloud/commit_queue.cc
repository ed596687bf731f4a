/*
 * Group commit: a caller enqueues its request and, if a leader is running, waits until that leader
 * marks it done. Otherwise it becomes the leader and drains the queue in batches of at most
 * kMaxBatch, running each batch outside the lock.
 */
#include "cloud/commit_queue.h"

#include <algorithm>

namespace troka::cloud {

Result<CommitOutcome> CommitQueue::commit(const std::vector<std::string>& paths, const DecideWrites& decide,
                                          const RunBatch& run, const std::function<void()>& logged) {
  auto request = std::make_shared<Pending>(paths, decide);
  {
    std::unique_lock lock(mutex_);
    queue_.push_back(request);
    if (leaderActive_) {
      committed_.wait(lock, [&] { return request->done; });
      return request->outcome;
    }
    leaderActive_ = true;
  }
  while (true) {
    Batch batch;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        leaderActive_ = false;
        break;
      }
      const std::size_t n = std::min<std::size_t>(queue_.size(), kMaxBatch);
      batch.assign(queue_.begin(), queue_.begin() + static_cast<long>(n));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
    }
    // run sets each outcome before done is set under the lock, so a woken waiter reads a final
    // outcome.
    const bool anyLogged = run(batch);
    {
      std::lock_guard lock(mutex_);
      for (auto& pending : batch) pending->done = true;
    }
    committed_.notify_all();
    if (anyLogged && logged) logged();
  }
  return request->outcome;
}

}  // namespace troka::cloud
