/*
 * Keeps an in-memory map from announcement paths to their publication times and, on one worker
 * thread, sets `published` to true once each time has passed. start reads the last log sequence,
 * scans every announcements document to fill the map, then launches run. run follows the change
 * log from that sequence, calls track on each announcement path, and calls publishDue once the log
 * is drained. Only start, before the thread exists, and the worker afterwards touch the map. stop
 * sets stopping_ under the mutex and wakes the wait.
 */
#include "cloud/scheduled_publisher.h"

#include <algorithm>
#include <vector>

#include "base/log.h"
#include "wire/document_path.h"
#include "wire/plain_fields.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The publication time of a stored announcement still waiting for it, else nullopt.
std::optional<std::int64_t> waitingUntil(const Document& doc) {
  const Json plain = fromWireFields(doc.fields);
  // A missing `published` field counts as published, so only announcements marked false wait. A
  // missing publishAt gives nullopt, and the announcement is not tracked.
  if (boolField(plain, "published", true)) return std::nullopt;
  return numberField(plain, "publishAt");
}

}  // namespace

bool isAnnouncementPath(const std::string& path) {
  const auto s = splitPath(path);
  // Example: clubs/c1/teams/t1/app/messages/announcements/a1 has eight segments and matches. A
  // document one collection deeper has more segments and does not.
  return s && s->size() == 8 && (*s)[0] == "clubs" && (*s)[2] == "teams" && (*s)[4] == "app" &&
         (*s)[5] == "messages" && (*s)[6] == "announcements";
}

ScheduledPublisher::ScheduledPublisher(Engine& engine, std::chrono::milliseconds poll)
    : engine_(engine), poll_(poll) {}

ScheduledPublisher::~ScheduledPublisher() { stop(); }

void ScheduledPublisher::start() {
  // The sequence is read before the scan, so a change made during the scan shows up again in the
  // log rather than being lost. If the read fails, lastSequence_ stays 0 and the log is followed
  // from its start.
  if (auto last = engine_.lastSequence()) lastSequence_ = *last;
  if (auto all = engine_.listCollectionGroup("announcements")) {
    for (const Document& doc : *all) {
      if (!isAnnouncementPath(doc.path)) continue;
      if (auto at = waitingUntil(doc)) due_[doc.path] = *at;
    }
  } else {
    log::warn("publisher", "annonces programmées illisibles : " + all.error().message);
  }
  thread_ = std::thread([this] { run(); });
}

void ScheduledPublisher::stop() {
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex so the wait's predicate cannot check it and then sleep past
    // the notify.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ScheduledPublisher::track(const std::string& path) {
  auto read = engine_.get(path);
  if (!read) return;  // read again at its next change
  if (*read) {
    if (auto at = waitingUntil(**read)) {
      due_[path] = *at;
      return;
    }
  }
  // Deleted, already published, or without a time: the path is forgotten.
  due_.erase(path);
}

void ScheduledPublisher::publishDue(std::int64_t now) {
  std::vector<std::string> ready;
  // Due paths are gathered first because the loop below erases map entries and may add them back.
  for (const auto& [path, at] : due_)
    if (at <= now) ready.push_back(path);
  for (const std::string& path : ready) {
    due_.erase(path);
    auto committed = engine_.commit({path}, [&](const CurrentDocuments& current, std::int64_t) {
      std::vector<Mutation> writes;
      const auto& doc = current.at(path);
      // Decided again on what is stored now: it may have been deleted or moved to later.
      if (!doc) return Result<std::vector<Mutation>>(writes);
      const auto at = waitingUntil(*doc);
      if (!at || *at > now) return Result<std::vector<Mutation>>(writes);
      Json fields = doc->fields;
      fields["published"] = {{"booleanValue", true}};
      // The stored createTime is passed on so the rewrite keeps the document's creation time.
      writes.emplace_back(path, std::move(fields), doc->createTime);
      return Result<std::vector<Mutation>>(std::move(writes));
    });
    if (!committed) {
      log::warn("publisher", "publication de " + path + " : " + committed.error().message);
      due_[path] = now + 60'000;  // tried again in a minute
    }
  }
}

void ScheduledPublisher::run() {
  while (true) {
    // Pages of up to 2000 changes are drained back to back before any publishing, so the map
    // reflects the newest writes when due times are checked.
    if (auto page = engine_.changesAfter(lastSequence_, 2000); page && !page->empty()) {
      for (const Change& c : *page)
        if (isAnnouncementPath(c.path)) track(c.path);
      lastSequence_ = page->back().sequence;
      continue;  // the log may hold more
    }
    const std::int64_t now = nowMs();
    publishDue(now);
    auto wait = poll_;
    for (const auto& [path, at] : due_)
      wait = std::min(wait, std::chrono::milliseconds(std::max<std::int64_t>(at - now, 0)));
    std::unique_lock lock(mutex_);
    // Returns only once stop has set stopping_. A timeout or spurious wake loops back to read the
    // log.
    if (wake_.wait_for(lock, wait, [this] { return stopping_; })) return;
  }
}

}  // namespace troka::cloud
