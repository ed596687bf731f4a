#pragma once
// Publishes scheduled announcements when their time comes. An announcement written for later
// (`published` false, `publishAt` in the future) is hidden from players by the service's reads;
// at its time this sets `published` to true, a real write, so every open listener of the team
// receives it at once instead of at its next reload.
//
// One background thread: it learns of scheduled announcements from the change log (polled every
// `poll`) after one scan of them all at start, and wakes at the earliest time due. Stopping
// joins it. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "cloud/engine.h"

namespace troka::cloud {

class ScheduledPublisher {
 public:
  explicit ScheduledPublisher(Engine& engine,
                              std::chrono::milliseconds poll = std::chrono::seconds(1));
  ~ScheduledPublisher();

  void start();
  void stop();

 private:
  void run();
  // Reads the announcement at `path` and keeps (or forgets) its publication time.
  void track(const std::string& path);
  void publishDue(std::int64_t nowMs);

  Engine& engine_;
  const std::chrono::milliseconds poll_;
  std::int64_t lastSequence_ = 0;
  std::map<std::string, std::int64_t> due_;  // path → publication time (ms)
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Whether `path` names an announcement: clubs/*/teams/*/app/messages/announcements/*.
bool isAnnouncementPath(const std::string& path);

}  // namespace troka::cloud
