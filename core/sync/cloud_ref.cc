/*
 * Every operation first checks `inert()`. An inert reference answers within the call itself: a
 * missing document, an empty list, an Ok status, or a stop that does nothing. Otherwise the call
 * is forwarded to `Cloud` with the reference's path. Listening returns a closure that holds the
 * cloud pointer and the listener id and stops that listener.
 */
#include "core/sync/cloud_ref.h"

namespace troka {

void CloudRef::get(std::function<void(Result<DocSnapshot>)> done, Source source) const {
  if (inert()) {
    DocSnapshot missing;
    // The missing snapshot still carries the path, so the caller knows which document it concerns.
    missing.path = path_;
    return done(missing);
  }
  cloud_->getDoc(path_, source, std::move(done));
}

void CloudRef::getAll(std::function<void(Result<QuerySnapshot>)> done, QuerySpec query,
                      Source source) const {
  if (inert()) return done(QuerySnapshot{});
  // The reference's path replaces any collection the caller put in the query.
  query.collection = path_;
  cloud_->getQuery(query, source, std::move(done));
}

void CloudRef::set(Json data, Done done, bool merge) const {
  if (inert()) {
    // `done` is optional for writes, so it is checked before it is called.
    if (done) done(Status::Ok());
    return;
  }
  cloud_->commit({Write::set(path_, std::move(data), merge)}, std::move(done));
}

void CloudRef::update(Json fields, Done done) const {
  if (inert()) {
    if (done) done(Status::Ok());
    return;
  }
  cloud_->commit({Write::update(path_, std::move(fields))}, std::move(done));
}

void CloudRef::remove(Done done) const {
  if (inert()) {
    if (done) done(Status::Ok());
    return;
  }
  cloud_->commit({Write::remove(path_)}, std::move(done));
}

std::function<void()> CloudRef::listen(ListenOptions options,
                                       std::function<void(const DocSnapshot&)> onSnap,
                                       std::function<void(const Error&)> onError) const {
  if (inert()) return [] {};
  // The stop closure keeps a raw `Cloud` pointer, so it must run before that cloud is destroyed.
  Cloud* cloud = cloud_;
  const ListenerId id = cloud->listenDoc(path_, options, std::move(onSnap), std::move(onError));
  return [cloud, id] { cloud->stopListening(id); };
}

std::function<void()> CloudRef::listenAll(QuerySpec query, ListenOptions options,
                                          std::function<void(const QuerySnapshot&)> onSnap,
                                          std::function<void(const Error&)> onError) const {
  if (inert()) return [] {};
  // As in `getAll`, the reference's path becomes the query's collection before the listener is
  // registered.
  query.collection = path_;
  Cloud* cloud = cloud_;
  const ListenerId id = cloud->listenQuery(query, options, std::move(onSnap), std::move(onError));
  return [cloud, id] { cloud->stopListening(id); };
}

}  // namespace troka
