/*
 * Keeps a local view of remote documents and delivers snapshots of it to registered listeners. The
 * view is the offline cache of server documents with the queue of pending write batches replayed
 * over it, counting only batches of the signed-in uid. Reads go to the server over authorized HTTP
 * and, depending on Source, fall back to that view. Writes are persisted as batches and sent one
 * at a time by pump(); acknowledge() folds committed writes into the cache, and reject() drops
 * refused ones, with each step refreshing the affected listeners. Transactions record the update
 * time of each document they read and commit those times as verify preconditions ahead of their
 * writes, retrying on contention. Every answer reaches callers through later(), which is guarded
 * by the alive_ flag.
 */
#include "core/cloud/cloud_client.h"

#include <mutex>
#include <random>

#include "base/log.h"
#include "core/cloud/client_errors.h"
#include "core/cloud/cloud_mailbox.h"
#include "core/cloud/wire_format.h"
#include "net/http_client.h"
#include "net/http_types.h"
#include "wire/query.h"
#include "wire/value.h"
#include "wire/wire_values.h"

namespace troka {

namespace {

// Network timeouts for commits (plain writes and transactions) and for single-document or query
// reads.
constexpr auto kCommitTimeout = std::chrono::seconds(15);
constexpr auto kReadTimeout = std::chrono::seconds(15);

// Returns everything before the last slash, or empty if there is none: "rooms/a/msgs/b" gives
// "rooms/a/msgs". A document therefore belongs only to its direct collection, so "rooms/a/msgs/b"
// does not count as part of "rooms".
std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Converts scheduler milliseconds to the microsecond timestamps that locally replayed writes are
// stamped with: 1500 ms gives 1500000.
std::int64_t micros(std::int64_t ms) { return ms * 1000; }

}  // namespace



// Rebuilds the write queue from disk before connecting. Each stored batch is re-parsed into
// planned writes and a path set, because localDoc and the listeners need them and only the wire
// form is persisted.
CloudClient::CloudClient(Scheduler& scheduler, CloudEndpoint endpoint,
                         const std::string& cacheFile, Deliver deliver)
    : scheduler_(scheduler), endpoint_(std::move(endpoint)), deliver_(std::move(deliver)) {
  // Without a deliver hook, answers are posted onto the scheduler.
  if (!deliver_) deliver_ = [this](std::function<void()> fn) { scheduler_.post(std::move(fn)); };
  // An empty bucket or functions URL is derived from the project id or the base URL.
  if (endpoint_.bucket.empty()) endpoint_.bucket = endpoint_.projectId + ".appspot.com";
  if (endpoint_.functionsUrl.empty()) endpoint_.functionsUrl = endpoint_.baseUrl + "/functions";
  // Network callbacks reach the scheduler through this shared mailbox, so the destructor can cut
  // them off under its mutex.
  mailbox_ = std::make_shared<CloudMailbox>();
  mailbox_->scheduler = &scheduler_;
  cache_ = OfflineCache::open(cacheFile);
  restoreAccount();
  for (auto& stored : cache_->batches()) {
    Batch batch;
    batch.id = stored.id;
    batch.writeId = stored.writeId;
    batch.uid = stored.uid;
    batch.writes = std::move(stored.writes);
    // If any write in a batch cannot be parsed, the whole batch is dropped from memory and disk,
    // so a batch is never replayed in part.
    bool readable = true;
    for (const Json& w : batch.writes) {
      // Stored names must be strings; any other JSON is reported as kInvalidArgument, and the
      // batch becomes unreadable.
      auto planned = cloud::parseWrite(w, [](const Json& name) -> Result<std::string> {
        if (!name.is_string()) return makeError(ErrorCode::kInvalidArgument, "nom");
        return pathOfDocumentName(name.get<std::string>());
      });
      if (!planned) {
        readable = false;
        break;
      }
      batch.paths.insert(planned->path);
      batch.planned.push_back(std::move(*planned));
    }
    if (!readable) {
      log::warn("cloud", "écriture en attente illisible, ignorée");
      cache_->removeBatch(batch.id);
      continue;
    }
    queue_.push_back(std::move(batch));
  }
  if (!queue_.empty())
    log::info("cloud", std::to_string(queue_.size()) + " écriture(s) en attente reprise(s)");
  connect();
}

// Setting the scheduler to null under the mailbox mutex stops network answers still in flight from
// being posted. Setting *alive_ false makes tasks that were already queued through later() or the
// mailbox return without touching this object.
CloudClient::~CloudClient() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->scheduler = nullptr;
  }
  *alive_ = false;
  // Each armed timer captures this, so it is cancelled here. A zero id means the timer is not
  // armed.
  for (TimerId t : {sendRetry_, reconnectTimer_, tokenTimer_})
    if (t) scheduler_.cancel(t);
  if (socket_) socket_->close();
}

// --- plumbing -------------------------------------------------------------------------------

std::string CloudClient::url(const std::string& pathAndQuery) const {
  // The API key goes on as a first or an added query parameter: "/x:commit" becomes
  // "/x:commit?key=K", and "/x?a=1" becomes "/x?a=1&key=K".
  std::string out = endpoint_.baseUrl + pathAndQuery;
  if (!endpoint_.apiKey.empty())
    out += (pathAndQuery.find('?') == std::string::npos ? "?key=" : "&key=") + endpoint_.apiKey;
  return out;
}

std::string CloudClient::documentsUrl(const std::string& suffix) const {
  return url("/v1/projects/" + endpoint_.projectId + "/databases/(default)/documents" + suffix);
}

// The network callback holds only weak references. It first hops onto the scheduler through the
// mailbox, then checks that the client is still alive, then hands the answer to later(). As a
// result, done runs on the delivery path and never after destruction.
void CloudClient::http(net::ClientRequest request,
                       std::function<void(Result<net::ClientResponse>)> done) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<CloudMailbox> box = mailbox_;
  net::sendRequest(std::move(request), [this, alive, box, done = std::move(done)](
                                           Result<net::ClientResponse> response) mutable {
    auto mailbox = box.lock();
    if (!mailbox) return;
    // Back on the scheduler, the answer is handed on through `deliver_` (later()), so the page
    // that asked is drawn again once it has taken the answer in.
    mailbox->post([this, alive, done = std::move(done), response = std::move(response)]() mutable {
      if (alive.expired() || !*alive.lock()) return;
      // The response sits behind a shared pointer, so the task given to later() can be copied
      // without copying the response.
      auto answer = std::make_shared<Result<net::ClientResponse>>(std::move(response));
      later([done = std::move(done), answer]() mutable { done(std::move(*answer)); });
    });
  });
}

void CloudClient::authorizedHttp(net::ClientRequest request,
                                 std::function<void(Result<net::ClientResponse>)> done) {
  // The generic lambda receives itself as self so it can re-run. The first attempt asks getIdToken
  // with retried=false. A 401 while signed in re-runs once with retried=true, and a second 401 is
  // passed to done.
  auto send = [this, request, done](bool retried, auto&& self) -> void {
    getIdToken(retried, [this, request, done, retried, self](Result<std::string> token) mutable {
      net::ClientRequest withToken = request;
      // If no token can be had, or it is empty, the request goes out without an Authorization
      // header rather than failing here.
      if (token && !token->empty())
        withToken.headers.emplace_back("Authorization", "Bearer " + *token);
      http(std::move(withToken), [this, done, retried, self](Result<net::ClientResponse> r) {
        if (r && r->status == 401 && !retried && account_) {
          self(true, self);  // a stale token: refresh once and try again
          return;
        }
        done(std::move(r));
      });
    });
  };
  send(false, send);
}

// Every callback to user code passes through here. It runs through deliver_ only while alive_
// still holds true.
void CloudClient::later(std::function<void()> fn) {
  std::weak_ptr<bool> alive = alive_;
  deliver_([alive, fn = std::move(fn)] {
    if (auto a = alive.lock(); a && *a) fn();
  });
}

// Builds 16 hex digits from a per-thread 64-bit random draw, then 8 hex digits from the low 32
// bits of the incremented counter. That makes 24 characters, which fits the 40-byte buffer. For
// example, counter value 1 ends the id in "00000001".
std::string CloudClient::newWriteId() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%016llx%08llx",
                static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(++writeCounter_ & 0xffffffff));
  return buffer;
}

// --- local view -------------------------------------------------------------------------------

std::optional<cloud::Document> CloudClient::localDoc(const std::string& path, bool* pending,
                                                     bool* known) const {
  // known reports whether the cache holds any entry, including a "missing" marker left by a 404.
  // doc starts from the cached version only when that entry exists.
  auto entry = cache_->doc(path);
  if (known) *known = entry.has_value();
  std::optional<cloud::Document> doc;
  if (entry && entry->exists) doc = entry->doc;
  const std::string uid = account_ ? account_->user.uid : "";
  const std::int64_t now = micros(scheduler_.now());
  bool touched = false;
  // Queued writes of the current uid are replayed in queue order, and each batch's writes in their
  // own order, on top of the cached version. Batches of another uid stay hidden until that user
  // signs in again.
  for (const Batch& batch : queue_) {
    if (batch.uid != uid || !batch.paths.count(path)) continue;
    for (const auto& write : batch.planned) {
      if (write.path != path) continue;
      touched = true;
      // A write the cached version refuses (an update of a missing document) shows nothing.
      (void)cloud::applyWrite(write, doc, now, path);
    }
  }
  if (pending) *pending = touched;
  return doc;
}

// Picks candidate paths in this order: the paths the server last returned for this listener, then
// a stored result for the query key, then the whole cached collection.
std::vector<cloud::Document> CloudClient::localQuery(const Listener& l,
                                                     std::set<std::string>* pendingPaths) const {
  std::set<std::string> paths;
  if (l.hasServerPaths) {
    paths.insert(l.serverPaths.begin(), l.serverPaths.end());
  } else if (auto stored = cache_->queryResult(l.key)) {
    paths.insert(stored->begin(), stored->end());
  } else {
    for (const auto& doc : cache_->collection(l.collection)) paths.insert(doc.path);
  }
  const std::string uid = account_ ? account_->user.uid : "";
  // Pending writes to documents directly in the collection are added, so a locally created
  // document can match before the server knows it.
  for (const Batch& batch : queue_) {
    if (batch.uid != uid) continue;
    for (const auto& p : batch.paths)
      if (parentOf(p) == l.collection) paths.insert(p);
  }
  std::vector<cloud::Document> candidates;
  std::set<std::string> touched;
  for (const auto& p : paths) {
    bool docPending = false;
    if (auto doc = localDoc(p, &docPending, nullptr)) {
      candidates.push_back(std::move(*doc));
      if (docPending) touched.insert(p);
    }
  }
  // The query is encoded to its wire form and parsed back, so local filtering and ordering follow
  // the same rules as the server request. An unparsable query yields no documents.
  auto query = cloud::parseQuery(encodeQuery(l.query), endpoint_.projectId, queryParent(l.query));
  if (!query) return {};
  auto result = cloud::evaluateQuery(*query, std::move(candidates));
  // Only documents that survive the query are reported as pending, so a pending write filtered out
  // of the result does not mark the snapshot.
  if (pendingPaths) {
    pendingPaths->clear();
    for (const auto& doc : result)
      if (touched.count(doc.path)) pendingPaths->insert(doc.path);
  }
  return result;
}

// An older server version never replaces a newer cached one. At equal update times, or over a
// "missing" marker, the incoming version is stored.
void CloudClient::storeServerDoc(const cloud::Document& doc) {
  auto cached = cache_->doc(doc.path);
  if (cached && cached->exists && cached->doc.updateTime > doc.updateTime) return;  // older news
  cache_->putDoc(doc);
}

// A document listener matches only its exact path. A query listener matches any path whose direct
// parent is its collection.
bool CloudClient::affects(const Listener& l, const std::set<std::string>& paths) {
  if (!l.isQuery) return paths.count(l.path) > 0;
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& p) { return parentOf(p) == l.collection; });
}

void CloudClient::refreshListeners(const std::set<std::string>& paths, bool all) {
  for (auto& [id, l] : listeners_) {
    if (all || affects(l, paths)) refreshListener(id, l);
  }
}

void CloudClient::refreshListener(ListenerId id, Listener& l, bool force) {
  const bool fromCache = !(online_ && l.current);
  bool pending = false;
  Json data;
  std::vector<cloud::Document> docs;
  std::set<std::string> pendingPaths;
  std::optional<cloud::Document> doc;
  if (l.isQuery) {
    docs = localQuery(l, &pendingPaths);
    pending = !pendingPaths.empty();
    // Before the server answers, an empty cached result is not worth showing while online.
    if (!l.delivered && docs.empty() && fromCache && online_ && !force) return;
    data = Json::array();
    for (const auto& d : docs) data.push_back({d.path, cloud::fromWireFields(d.fields)});
  } else {
    bool known = false;
    doc = localDoc(l.path, &pending, &known);
    // For a single document, the first delivery is held back while online only if the cache knows
    // nothing about it and no write is pending.
    if (!l.delivered && !known && !pending && fromCache && online_ && !force) return;
    data = doc ? cloud::fromWireFields(doc->fields) : Json();
  }
  // Changes in metadata alone (fromCache, pending) are delivered only with includeMetadataChanges.
  // Otherwise they are recorded silently, so the next comparison starts from the right state.
  const bool dataChanged = !l.delivered || data != l.lastData;
  const bool metaChanged = fromCache != l.lastFromCache || pending != l.lastPending;
  if (!dataChanged && !(metaChanged && l.options.includeMetadataChanges)) {
    l.lastFromCache = fromCache;
    l.lastPending = pending;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  if (l.isQuery) {
    QuerySnapshot snap;
    snap.fromCache = fromCache;
    snap.hasPendingWrites = pending;
    // lastData holds [path, fields] pairs, which are diffed against the new result. If the last
    // data was a{x:1}, b and the new data is a{x:2}, c, then a is modified, c is added and b is
    // removed with its old data.
    std::map<std::string, Json> before;
    if (l.delivered)
      for (const Json& entry : l.lastData) before[entry[0].get<std::string>()] = entry[1];
    for (const auto& d : docs) {
      DocSnapshot ds = decodeDocument(d, fromCache, pendingPaths.count(d.path) > 0);
      auto it = before.find(d.path);
      if (it == before.end()) {
        snap.changes.push_back({DocChange::Type::kAdded, ds});
      } else {
        if (it->second != ds.data) snap.changes.push_back({DocChange::Type::kModified, ds});
        before.erase(it);
      }
      snap.docs.push_back(std::move(ds));
    }
    for (const auto& [path, old] : before) {
      DocSnapshot gone;
      gone.path = path;
      gone.exists = true;
      gone.data = old;
      snap.changes.push_back({DocChange::Type::kRemoved, std::move(gone)});
    }
    // The listener is looked up again by id when the snapshot is delivered, so a listener stopped
    // in the meantime receives nothing.
    later([this, id, snap = std::move(snap)] {
      auto it = listeners_.find(id);
      if (it != listeners_.end() && it->second.onQuery) it->second.onQuery(snap);
    });
  } else {
    DocSnapshot snap;
    if (doc) snap = decodeDocument(*doc, fromCache, pending);
    snap.path = l.path;
    snap.fromCache = fromCache;
    snap.hasPendingWrites = pending;
    later([this, id, snap = std::move(snap)] {
      auto it = listeners_.find(id);
      if (it != listeners_.end() && it->second.onDoc) it->second.onDoc(snap);
    });
  }
  // Recorded whenever a snapshot is queued, so later refreshes diff against what was sent.
  l.delivered = true;
  l.lastData = std::move(data);
  l.lastFromCache = fromCache;
  l.lastPending = pending;
}

// --- reads ----------------------------------------------------------------------------------

void CloudClient::getDoc(const std::string& path, Source source,
                         std::function<void(Result<DocSnapshot>)> done) {
  // Answers from the local view. A document the cache never saw and that has no pending write is
  // kUnavailable rather than reported as absent.
  auto fromCache = [this, path, done]() {
    bool pending = false, known = false;
    auto doc = localDoc(path, &pending, &known);
    if (!known && !pending) {
      later([done] {
        done(makeError(ErrorCode::kUnavailable,
                       "Document absent du cache local et serveur injoignable."));
      });
      return;
    }
    DocSnapshot snap;
    if (doc) snap = decodeDocument(*doc, true, pending);
    snap.path = path;
    snap.fromCache = true;
    snap.hasPendingWrites = pending;
    later([done, snap] { done(snap); });
  };
  // kCache always reads locally, and kDefault reads locally while offline. Any other source goes
  // to the server.
  if (source == Source::kCache || (source == Source::kDefault && !online_)) {
    fromCache();
    return;
  }
  net::ClientRequest request{"GET", documentsUrl("/" + net::percentEncode(path, true))};
  request.timeout = kReadTimeout;
  authorizedHttp(std::move(request), [this, path, source, done,
                                      fromCache](Result<net::ClientResponse> r) {
    // A network failure or a 5xx falls back to the cache only for kDefault. Other sources report
    // the error.
    if (!r || r->status >= 500) {
      if (source == Source::kDefault) return fromCache();
      return done(r ? httpError(*r) : r.error());
    }
    // A 404 is remembered as a "missing" entry, so later cache reads know the document is absent
    // rather than unknown.
    if (r->status == 404) {
      cache_->putMissing(path);
    } else if (r->status != 200) {
      return done(httpError(*r));
    } else {
      auto doc = parseRestDocument(Json::parse(r->body, nullptr, false));
      if (!doc) return done(doc.error());
      storeServerDoc(*doc);
    }
    // Listeners are refreshed first. The answer is then read back through localDoc, so pending
    // local writes still overlay the server version. done is called directly because
    // authorizedHttp already delivers through later().
    refreshListeners({path});
    bool pending = false;
    auto doc = localDoc(path, &pending, nullptr);
    DocSnapshot snap;
    if (doc) snap = decodeDocument(*doc, false, pending);
    snap.path = path;
    snap.hasPendingWrites = pending;
    done(snap);
  });
}

void CloudClient::getQuery(const QuerySpec& query, Source source,
                           std::function<void(Result<QuerySnapshot>)> done) {
  // Reuses localQuery through a temporary listener. With server paths, the candidates are the
  // server's result plus pending writes, and every document is reported as added.
  auto answer = [this, query, done](const std::optional<std::vector<std::string>>& serverPaths,
                                    bool fromCache) {
    Listener view;
    view.isQuery = true;
    view.query = query;
    view.key = queryKey(query);
    view.collection = query.collection;
    if (serverPaths) {
      view.serverPaths = *serverPaths;
      view.hasServerPaths = true;
    }
    std::set<std::string> pendingPaths;
    QuerySnapshot snap;
    snap.fromCache = fromCache;
    for (auto& d : localQuery(view, &pendingPaths)) {
      snap.docs.push_back(decodeDocument(d, fromCache, pendingPaths.count(d.path) > 0));
      snap.changes.push_back({DocChange::Type::kAdded, snap.docs.back()});
    }
    snap.hasPendingWrites = !pendingPaths.empty();
    later([done, snap = std::move(snap)] { done(snap); });
  };
  if (source == Source::kCache || (source == Source::kDefault && !online_)) {
    answer(std::nullopt, true);
    return;
  }
  // An empty parent runs the query at the documents root (":runQuery"). Otherwise the query runs
  // under "/<parent>:runQuery".
  net::ClientRequest request{"POST", documentsUrl((queryParent(query).empty() ? "" : "/" +
                                                   net::percentEncode(queryParent(query), true)) +
                                                  ":runQuery")};
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = Json{{"structuredQuery", encodeQuery(query)}}.dump();
  request.timeout = kReadTimeout;
  authorizedHttp(std::move(request), [this, source, done, answer](Result<net::ClientResponse> r) {
    if (!r || r->status >= 500) {
      if (source == Source::kDefault) return answer(std::nullopt, true);
      return done(r ? httpError(*r) : r.error());
    }
    if (r->status != 200) return done(httpError(*r));
    Json rows = Json::parse(r->body, nullptr, false);
    std::vector<std::string> paths;
    std::set<std::string> changed;
    if (rows.is_array()) {
      // Rows without a document, or whose document cannot be parsed, are skipped silently. Each
      // parsed document is cached before the answer is built.
      for (const Json& row : rows) {
        if (!row.is_object() || !row.contains("document")) continue;
        auto doc = parseRestDocument(row["document"]);
        if (!doc) continue;
        storeServerDoc(*doc);
        paths.push_back(doc->path);
        changed.insert(doc->path);
      }
    }
    refreshListeners(changed);
    answer(paths, false);
  });
}

// --- writes ---------------------------------------------------------------------------------

void CloudClient::commit(std::vector<Write> writes, Done done) {
  // Each write is encoded, then parsed back to learn its path. The first failure aborts the whole
  // commit before anything is queued, and the error goes out through later().
  Json wire = Json::array();
  std::vector<cloud::PlannedWrite> planned;
  std::set<std::string> paths;
  for (const Write& w : writes) {
    auto encoded = encodeWrite(w, endpoint_.projectId);
    if (!encoded) {
      later([done, e = encoded.error()] {
        if (done) done(e);
      });
      return;
    }
    auto parsed = cloud::parseWrite(*encoded, [](const Json& name) -> Result<std::string> {
      return pathOfDocumentName(name.get<std::string>());
    });
    if (!parsed) {
      later([done, e = parsed.error()] {
        if (done) done(e);
      });
      return;
    }
    paths.insert(parsed->path);
    planned.push_back(std::move(*parsed));
    wire.push_back(std::move(*encoded));
  }
  // An empty write list succeeds without touching the queue or the server.
  if (wire.empty()) {
    later([done] {
      if (done) done(Status::Ok());
    });
    return;
  }
  enqueue(std::move(wire), std::move(planned), std::move(paths), std::move(done));
}

// The batch is persisted before it is queued, so it survives a restart, and pump() reuses its
// writeId when it is resent.
void CloudClient::enqueue(Json wireWrites, std::vector<cloud::PlannedWrite> planned,
                          std::set<std::string> paths, Done done) {
  Batch batch;
  batch.writeId = newWriteId();
  batch.uid = account_ ? account_->user.uid : "";
  auto stored = cache_->addBatch(batch.writeId, batch.uid, wireWrites);
  if (stored) {
    batch.id = *stored;
  } else {
    // The disk refused: the write still goes out from memory, but would not survive a restart.
    log::error("cloud", "écriture gardée en mémoire seulement : " + stored.error().message);
    // Memory-only batches get ids counting down from -1 (-1, -2, ...).
    static std::int64_t memoryIds = 0;
    batch.id = --memoryIds;
  }
  batch.writes = std::move(wireWrites);
  batch.planned = std::move(planned);
  batch.paths = paths;
  if (done) batch.callbacks.push_back(std::move(done));
  queue_.push_back(std::move(batch));
  // Listeners refresh before anything is sent, so the write shows at once as pending.
  refreshListeners(paths);
  pump();
}

// Only one commit is in flight at a time. Sending waits while suspended, offline or in a retry
// delay, and only the first queued batch of the current uid goes out.
void CloudClient::pump() {
  if (sending_ || suspended_ || !online_ || sendRetry_) return;
  const std::string uid = account_ ? account_->user.uid : "";
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [&](const Batch& b) { return b.uid == uid; });
  if (it == queue_.end()) return;
  sending_ = true;
  // The batch id is captured instead of an iterator, because the queue can change while the
  // request is out.
  const std::int64_t batchId = it->id;
  net::ClientRequest request{"POST", documentsUrl(":commit")};
  request.headers.emplace_back("Content-Type", "application/json");
  // The persisted writeId goes with every send of this batch, including resends after a restart.
  request.headers.emplace_back("X-Troka-Write-Id", it->writeId);
  request.body = Json{{"writes", it->writes}}.dump();
  request.timeout = kCommitTimeout;
  authorizedHttp(std::move(request), [this, batchId](Result<net::ClientResponse> r) {
    sending_ = false;
    Error failure;
    bool transient = false;
    if (!r) {
      failure = r.error();
      transient = true;
    } else if (r->status == 200) {
      sendFailures_ = 0;
      acknowledge(batchId, Json::parse(r->body, nullptr, false));
      pump();
      return;
    } else {
      failure = httpError(*r);
      // Network errors, 5xx, kUnauthenticated and kResourceExhausted keep the batch. Any other
      // failure rejects it, and the next batch is tried.
      transient = r->status >= 500 || failure.code == ErrorCode::kUnauthenticated ||
                  failure.code == ErrorCode::kResourceExhausted;
    }
    if (!transient) {
      reject(batchId, failure);
      pump();
      return;
    }
    // Kept in the queue: try again later, sooner when the network comes back.
    const int shift = std::min(sendFailures_++, 5);
    sendRetry_ = scheduler_.after(Millis(1000LL << shift), [this] {
      sendRetry_ = 0;
      pump();
    });
  });
}

// Removes the batch from both the queue and the disk. It returns nothing if the batch is already
// gone.
std::optional<CloudClient::Batch> CloudClient::takeBatch(std::int64_t batchId) {
  auto it = std::find_if(queue_.begin(), queue_.end(),
                         [&](const Batch& b) { return b.id == batchId; });
  if (it == queue_.end()) return std::nullopt;
  Batch batch = std::move(*it);
  queue_.erase(it);
  cache_->removeBatch(batch.id);
  return batch;
}

// The batch leaves the queue before the listeners refresh, so their pending flag clears.
void CloudClient::acknowledge(std::int64_t batchId, const Json& answer) {
  auto taken = takeBatch(batchId);
  if (!taken) return;
  Batch& batch = *taken;
  // The server's documents now include these writes: fold them into the cached versions so the
  // listeners do not flicker back before the server's snapshot arrives.
  std::int64_t commitTime = 0;
  // A missing or unparsable commitTime counts as 0.
  if (answer.is_object() && answer.value("commitTime", Json()).is_string())
    commitTime = cloud::parseTimestamp(answer["commitTime"].get<std::string>()).value_or(0);
  for (const auto& write : batch.planned) {
    // Verify entries are preconditions, not changes, so they are skipped.
    if (write.kind == cloud::PlannedWrite::Kind::kVerify) continue;
    auto entry = cache_->doc(write.path);
    // A cached version newer than the commit means the server's snapshot already arrived: with
    // cached updateTime 9 and commit 7, the write is skipped, and with cached 5 it is folded in.
    if (entry && entry->exists && entry->doc.updateTime > commitTime) continue;
    std::optional<cloud::Document> doc;
    if (entry && entry->exists) doc = entry->doc;
    if (!cloud::applyWrite(write, doc, commitTime, write.path)) continue;
    if (doc) {
      doc->updateTime = commitTime;
      cache_->putDoc(*doc);
      // Nor may a document this device created drop out of a filtered listing until the server's
      // snapshot names it: the listings consider it (their filters still decide).
      for (auto& [id, l] : listeners_) {
        if (l.isQuery && l.hasServerPaths && parentOf(write.path) == l.collection &&
            std::find(l.serverPaths.begin(), l.serverPaths.end(), write.path) == l.serverPaths.end()) {
          l.serverPaths.push_back(write.path);
        }
      }
    } else {
      // A write that leaves no document, such as a delete, becomes a "missing" marker.
      cache_->putMissing(write.path);
    }
  }
  refreshListeners(batch.paths);
  for (auto& callback : batch.callbacks) {
    later([callback] { callback(Status::Ok()); });
  }
}

// The dropped batch no longer overlays the cache, so the refresh takes the optimistic change back
// out of the listeners, and each caller receives the error.
void CloudClient::reject(std::int64_t batchId, const Error& error) {
  auto taken = takeBatch(batchId);
  if (!taken) return;
  const Batch& batch = *taken;
  log::warn("cloud", "écriture refusée par le serveur (" + std::string(errorCodeName(error.code)) +
                         ") : " + error.message);
  refreshListeners(batch.paths);
  for (auto& callback : batch.callbacks) {
    later([callback, error] { callback(error); });
  }
}

// Listeners forget the server's paths, so their next local evaluation falls back to the
// now-emptied cache. Queued batches in memory are kept.
Status CloudClient::clearPersistence() {
  auto status = cache_->clear();
  for (auto& [id, l] : listeners_) {
    l.hasServerPaths = false;
    l.serverPaths.clear();
  }
  return status;
}

// --- transactions ---------------------------------------------------------------------------

namespace {

// Collects reads and buffered writes for one attempt. Nothing is sent until runTransaction asks
// for body().
class ClientTransaction : public Transaction {
 public:
  using Send =
      std::function<void(net::ClientRequest, std::function<void(Result<net::ClientResponse>)>)>;
  ClientTransaction(Send send, std::string project,
                    std::function<std::string(const std::string&)> docUrl)
      : send_(std::move(send)), project_(std::move(project)), docUrl_(std::move(docUrl)) {}

  void get(const std::string& path, std::function<void(Result<DocSnapshot>)> done) override {
    net::ClientRequest request{"GET", docUrl_(path)};
    request.timeout = kReadTimeout;
    send_(std::move(request), [this, path, done](Result<net::ClientResponse> r) {
      if (!r) return done(r.error());
      if (r->status == 404) {
        // A missing document is recorded as version 0 and returned as a snapshot with only its
        // path. A second read of the same path replaces the recorded version.
        reads_[path] = 0;
        DocSnapshot snap;
        snap.path = path;
        return done(snap);
      }
      if (r->status != 200) return done(httpError(*r));
      auto doc = parseRestDocument(Json::parse(r->body, nullptr, false));
      if (!doc) return done(doc.error());
      reads_[path] = doc->updateTime;
      done(decodeDocument(*doc, false, false));
    });
  }

  void write(Write w) override { writes_.push_back(std::move(w)); }

  // The commit body: the writes, each read document checked unchanged.
  Result<Json> body() const {
    // Each read document comes first as a verify entry: it must still not exist (version 0) or
    // still have the read update time. The buffered writes follow.
    Json writes = Json::array();
    for (const auto& [path, version] : reads_) {
      Json check = {{"verify", documentName(project_, path)}};
      if (version == 0) {
        check["currentDocument"] = {{"exists", false}};
      } else {
        check["currentDocument"] = {{"updateTime", cloud::formatTimestamp(version)}};
      }
      writes.push_back(std::move(check));
    }
    for (const Write& w : writes_) {
      auto encoded = encodeWrite(w, project_);
      if (!encoded) return encoded.error();
      writes.push_back(std::move(*encoded));
    }
    return Json{{"writes", std::move(writes)}};
  }
  bool hasWrites() const { return !writes_.empty(); }

 private:
  std::function<void(net::ClientRequest, std::function<void(Result<net::ClientResponse>)>)> send_;
  std::string project_;
  std::function<std::string(const std::string&)> docUrl_;
  std::map<std::string, std::int64_t> reads_;  // path → update time read (0: missing)
  std::vector<Write> writes_;
};

}  // namespace

// Refused at once while offline. Each attempt gets a fresh transaction and re-runs body from
// scratch.
void CloudClient::runTransaction(TransactionBody body, Done done, int attempts) {
  if (!online_) {
    later([done] {
      done(makeError(ErrorCode::kUnavailable, "Transaction impossible hors ligne."));
    });
    return;
  }
  auto send = [this](net::ClientRequest request,
                     std::function<void(Result<net::ClientResponse>)> cb) {
    authorizedHttp(std::move(request), std::move(cb));
  };
  auto docUrl = [this](const std::string& path) {
    return documentsUrl("/" + net::percentEncode(path, true));
  };
  auto tx = std::make_shared<ClientTransaction>(send, endpoint_.projectId, docUrl);
  body(*tx, [this, tx, body, done, attempts](Status finished) {
    if (!finished) return done(finished);
    // With no writes nothing is committed, so the reads are not checked against the server.
    if (!tx->hasWrites()) return done(Status::Ok());
    auto payload = tx->body();
    if (!payload) return done(payload.error());
    net::ClientRequest request{"POST", documentsUrl(":commit")};
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = payload->dump();
    request.timeout = kCommitTimeout;
    authorizedHttp(std::move(request), [this, tx, body, done,
                                        attempts](Result<net::ClientResponse> r) {
      if (!r) return done(r.error());
      if (r->status == 200) {
        // The listeners learn the result from the server's snapshots.
        return done(Status::Ok());
      }
      Error error = httpError(*r);
      // These codes mean a read document changed underneath. With attempts=3, two retries follow,
      // and a third contended failure is reported as kAborted. Network failures are not retried.
      const bool contended = error.code == ErrorCode::kFailedPrecondition ||
                             error.code == ErrorCode::kAborted ||
                             error.code == ErrorCode::kAlreadyExists ||
                             error.code == ErrorCode::kNotFound;
      if (contended && attempts > 1) return runTransaction(body, done, attempts - 1);
      if (contended) error.code = ErrorCode::kAborted;
      done(error);
    });
  });
}

// --- listener registry ----------------------------------------------------------------------

ListenerId CloudClient::listenDoc(const std::string& path, ListenOptions options,
                                  std::function<void(const DocSnapshot&)> onSnapshot,
                                  std::function<void(const Error&)> onError) {
  // Ids come from the same counter as network listeners, so stopListening can try each registry in
  // turn.
  const ListenerId id = nextId_++;
  Listener& l = listeners_[id];
  l.path = path;
  l.options = options;
  l.onDoc = std::move(onSnapshot);
  l.onError = std::move(onError);
  // The local view is delivered first. It may be held back until the server answers.
  refreshListener(id, l);
  if (online_ && socket_) addTarget(id, l);
  return id;
}

ListenerId CloudClient::listenQuery(const QuerySpec& query, ListenOptions options,
                                    std::function<void(const QuerySnapshot&)> onSnapshot,
                                    std::function<void(const Error&)> onError) {
  const ListenerId id = nextId_++;
  Listener& l = listeners_[id];
  l.isQuery = true;
  l.query = query;
  l.key = queryKey(query);
  l.collection = query.collection;
  l.options = options;
  l.onQuery = std::move(onSnapshot);
  l.onError = std::move(onError);
  refreshListener(id, l);
  if (online_ && socket_) addTarget(id, l);
  return id;
}

void CloudClient::stopListening(ListenerId id) {
  auto it = listeners_.find(id);
  if (it != listeners_.end()) {
    // A listener with a server target is dropped from targets_, and the socket is told when
    // connected.
    if (it->second.targetId) {
      targets_.erase(it->second.targetId);
      if (socket_ && online_) socket_->send(Json{{"remove", it->second.targetId}}.dump());
    }
    listeners_.erase(it);
    return;
  }
  // An id not found among data listeners may belong to a network or auth listener. Erasing an
  // unknown id does nothing.
  networkListeners_.erase(id);
  authListeners_.erase(id);
}

ListenerId CloudClient::onNetworkChange(std::function<void(bool)> callback) {
  const ListenerId id = nextId_++;
  networkListeners_[id] = std::move(callback);
  return id;
}

}  // namespace troka
