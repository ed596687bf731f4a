#pragma once
// Group commit for the storage engines: concurrent commits queue up; the first one in becomes the
// leader and hands the queued commits, in batches, to the engine's batch runner (one transaction
// for the batch, so its commits share one flush to disk), then wakes the others with their
// outcomes. Under load this spreads the cost of a transaction over many writes; alone, a commit
// is its own batch.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/engine.h"

namespace troka::cloud {

class CommitQueue {
 public:
  struct Pending {
    Pending(const std::vector<std::string>& p, const DecideWrites& d) : paths(p), decide(d) {}
    const std::vector<std::string>& paths;
    const DecideWrites& decide;
    Result<CommitOutcome> outcome = CommitOutcome{};
    bool done = false;
  };
  using Batch = std::vector<std::shared_ptr<Pending>>;
  // Applies a batch, setting every commit's final outcome; answers whether a change was logged.
  using RunBatch = std::function<bool(Batch&)>;

  static constexpr std::size_t kMaxBatch = 64;

  // Commits through `run`, as part of a batch; after a batch that logged changes, `logged` is
  // called by the leader.
  Result<CommitOutcome> commit(const std::vector<std::string>& paths, const DecideWrites& decide,
                               const RunBatch& run, const std::function<void()>& logged);

 private:
  std::mutex mutex_;
  std::condition_variable committed_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool leaderActive_ = false;
};

}  // namespace troka::cloud
