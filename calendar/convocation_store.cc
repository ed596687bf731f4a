/*
 * Keeps the team's convocations in memory and writes to them. Each time the bus reports the
 * initial cloud data ready, listen() drops any earlier listener and subscribes again, rebuilding
 * all_ from every snapshot. stop_ holds the unsubscribe that both listen() and the destructor
 * call. send() writes a new announcement, and answer() rewrites one convocation's replies, through
 * the local cache offline or in a transaction online.
 */
#include "calendar/convocation_store.h"

#include <algorithm>

#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/sync/team_sync.h"

namespace troka {
namespace {

// A team keeps a season or two of convocations; the listener reads at most this many.
constexpr int kMostConvocations = 300;

}  // namespace

ConvocationStore::ConvocationStore(Core& core) : core_(core) {
  core_.bus().on("cloud:initial-data-ready", [this](const Json&) { listen(); });
}

ConvocationStore::~ConvocationStore() {
  if (stop_) stop_();
}

void ConvocationStore::listen() {
  if (stop_) stop_();
  all_.clear();
  QuerySpec query;
  query.where.push_back({"type", "==", "convocation"});
  query.limit = kMostConvocations;
  // At most kMostConvocations documents come back. Each snapshot replaces all_ entirely and sorts
  // it newest first by timestamp, skipping documents readConvocation rejects. On a listen error
  // all_ keeps what it last held.
  stop_ = core_.sync().teamRef("messages").child("announcements").listenAll(
      query, {},
      [this](const QuerySnapshot& snap) {
        all_.clear();
        for (const DocSnapshot& doc : snap.docs)
          if (auto c = calendar::readConvocation(doc.id(), doc.data)) all_.push_back(std::move(*c));
        std::sort(all_.begin(), all_.end(), [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
      },
      [](const Error& error) { log::warn("calendar", "convocations illisibles : " + error.message); });
}

void ConvocationStore::send(Json announcement, std::function<void(Status)> done) {
  // The id is the timestamp as decimal text, so an announcement without one goes under "0", and
  // two sent with the same timestamp share an id.
  const std::string id = std::to_string(announcement.value("timestamp", std::int64_t{0}));
  core_.sync().teamRef("messages").child("announcements").child(id).set(std::move(announcement), std::move(done));
}

void ConvocationStore::answer(const std::string& id, calendar::Reply reply, std::function<void(Status)> done) {
  Cloud* cloud = core_.cloud();
  const CloudRef ref = core_.sync().teamRef("messages").child("announcements").child(id);
  // With no cloud or an inert reference, done gets kUnavailable at once and nothing is written.
  if (!cloud || ref.inert()) return done(makeError(ErrorCode::kUnavailable, "hors ligne"));
  if (!cloud->online()) {
    // This device's copy is the best it knows; the write waits in its queue.
    ref.get([ref, reply, done](Result<DocSnapshot> doc) {
      if (!doc || !doc->exists) return done(doc ? makeError(ErrorCode::kNotFound, "convocation") : doc.error());
      ref.update({{"replies", calendar::withAnswer(doc->data.value("replies", Json::array()), reply)}}, done);
    }, Source::kCache);
    return;
  }
  const std::string path = ref.path();
  cloud->runTransaction(
      [path, reply](Transaction& tx, Done finish) {
        tx.get(path, [&tx, path, reply, finish](Result<DocSnapshot> doc) {
          if (!doc) return finish(doc.error());
          if (!doc->exists) return finish(makeError(ErrorCode::kNotFound, "convocation"));
          tx.write(Write::update(path, {{"replies", calendar::withAnswer(doc->data.value("replies", Json::array()), reply)}}));
          finish(Status::Ok());
        });
      },
      std::move(done));
}

}  // namespace troka
