#include "cloud/listen_hub.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <set>
#include <thread>
#include <unordered_map>

#include "base/log.h"
#include "wire/document_path.h"
#include "wire/error_codes.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

// Past this many logged changes a resume costs more than a reset snapshot.
constexpr std::int64_t kMaxResumeChanges = 50000;
// One socket may hold this many targets: a page listens to a dozen.
constexpr std::size_t kMaxTargetsPerConnection = 500;
// Browsers answer pings by themselves: a socket silent this long has lost its peer.
constexpr std::chrono::seconds kIdleTimeout{60};
// Listen sockets open at once from one address: every tab of every device behind one router
// (a club's gym Wi-Fi) counts against it.
constexpr std::size_t kMaxSocketsPerClient = 100;
// Changes waiting for a listener that does not read them. A resume after reconnecting costs
// less than holding them.
constexpr std::size_t kMaxQueuedBytes = 32u << 20;

using TargetKey = std::pair<std::uint64_t, std::int64_t>;  // connection id, target id

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Target {
  std::int64_t id = 0;
  std::string path;  // document path, or the scanned collection path of a query
  std::optional<Query> query;
  std::map<std::string, std::int64_t> known;  // documents the client holds → their updateTime
};

struct Connection {
  std::shared_ptr<net::WebSocketConnection> socket;
  Caller caller;
  std::string token;  // the identity token `caller` came from, checked again at every add
  std::map<std::int64_t, Target> targets;
};

std::string errorMessage(std::optional<std::int64_t> targetId, const Error& error) {
  Json message = {{"type", "error"},
                  {"error",
                   {{"code", apiHttpStatus(error.code)},
                    {"status", apiStatusName(error.code)},
                    {"message", error.message}}}};
  if (targetId) message["targetId"] = *targetId;
  return message.dump();
}

}  // namespace

struct ListenHub::Impl : std::enable_shared_from_this<Impl> {
  Impl(Engine& e, DocumentService& d, VerifyToken v)
      : engine(e), documents(d), verify(std::move(v)) {}

  Engine& engine;
  DocumentService& documents;
  VerifyToken verify;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool changesPending = false;
  bool stopping = false;
  std::thread thread;
  std::atomic<std::uint64_t> nextConnection{1};

  // Hub thread only.
  std::map<std::uint64_t, Connection> connections;
  std::unordered_map<std::string, std::set<TargetKey>> documentIndex;
  std::unordered_map<std::string, std::set<TargetKey>> collectionIndex;
  std::unordered_map<std::string, std::set<TargetKey>> groupIndex;
  std::int64_t lastSequence = 0;

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      tasks.push_back(std::move(task));
    }
    wake.notify_one();
  }

  void run() {
    while (true) {
      std::deque<std::function<void()>> batch;
      {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::seconds(1),
                      [&] { return stopping || !tasks.empty() || changesPending; });
        if (stopping) break;
        batch.swap(tasks);
        changesPending = false;
      }
      // One bad message or a storage failure must not end listening for everyone.
      for (auto& task : batch) {
        try {
          task();
        } catch (const std::exception& e) {
          log::error("listen", std::string("message handling failed: ") + e.what());
        }
      }
      // Also runs on the one-second tick, which covers any notice a database failed to send.
      try {
        processChanges();
      } catch (const std::exception& e) {
        log::error("listen", std::string("change delivery failed: ") + e.what());
      }
    }
    for (auto& [id, connection] : connections) connection.socket->close();
    connections.clear();
  }

  // --- targets -------------------------------------------------------------------------------

  std::set<TargetKey>* indexFor(const Target& t) {
    if (!t.query) return &documentIndex[t.path];
    if (t.query->allDescendants) return &groupIndex[t.query->collectionId];
    return &collectionIndex[t.path];
  }

  void unindex(std::uint64_t connectionId, const Target& t) {
    auto* index = indexFor(t);
    index->erase({connectionId, t.id});
  }

  void handleMessage(std::uint64_t connectionId, const std::string& text) {
    auto it = connections.find(connectionId);
    if (it == connections.end()) return;
    try {
      handleMessageOf(connectionId, it->second, text);
    } catch (const Json::exception& e) {
      // A field of the wrong JSON type somewhere in the message.
      it->second.socket->send(errorMessage(
          std::nullopt,
          makeError(ErrorCode::kInvalidArgument, std::string("Invalid message: ") + e.what())));
    }
  }

  void handleMessageOf(std::uint64_t connectionId, Connection& connection,
                       const std::string& text) {
    const Json message = text.size() > kMaxJsonBodyBytes
                             ? Json()
                             : parseJsonWithin(text, kMaxJsonDepth).value_or(Json());
    if (!message.is_object()) {
      connection.socket->send(errorMessage(
          std::nullopt, makeError(ErrorCode::kInvalidArgument, "Invalid JSON message.")));
      return;
    }
    if (message.contains("auth")) {
      auto caller = message["auth"].is_string()
                        ? verify(message["auth"].get<std::string>())
                        : Result<Caller>(makeError(ErrorCode::kUnauthenticated, "bad token"));
      if (!caller) {
        connection.socket->send(errorMessage(
            std::nullopt, makeError(ErrorCode::kUnauthenticated, "Invalid identity token.")));
        return;
      }
      connection.caller = *caller;
      connection.token = message["auth"].get<std::string>();
    }
    if (message.contains("remove")) {
      const Json& id = message["remove"];
      if (!id.is_number_integer()) return;
      auto target = connection.targets.find(id.get<std::int64_t>());
      if (target == connection.targets.end()) return;
      unindex(connectionId, target->second);
      connection.targets.erase(target);
    }
    if (message.contains("add")) addTarget(connectionId, connection, message);
  }

  void addTarget(std::uint64_t connectionId, Connection& connection, const Json& message) {
    const Json& add = message["add"];
    if (!add.is_object() || !add.value("targetId", Json()).is_number_integer()) {
      connection.socket->send(errorMessage(
          std::nullopt, makeError(ErrorCode::kInvalidArgument, "add needs a targetId.")));
      return;
    }
    Target target;
    target.id = add["targetId"].get<std::int64_t>();
    auto fail = [&](const Error& error) {
      connection.socket->send(errorMessage(target.id, error));
    };
    if (connection.targets.size() >= kMaxTargetsPerConnection) {
      return fail(makeError(ErrorCode::kResourceExhausted, "Too many targets on one connection."));
    }
    if (connection.targets.count(target.id))
      return fail(makeError(ErrorCode::kInvalidArgument, "targetId already in use."));
    // The account behind the token may have been deleted or disabled, or its password changed,
    // since the socket signed in.
    if (!connection.token.empty() && !verify(connection.token)) {
      connection.caller = Caller{};
      connection.token.clear();
      return fail(makeError(ErrorCode::kUnauthenticated, "Invalid identity token."));
    }
    bool collection = false;
    if (add.contains("document") && add["document"].is_string()) {
      std::string path = add["document"].get<std::string>();
      if (auto rel = relativePath(documents.project(), path)) path = *rel;
      auto checked = checkDocumentPath(path);
      if (!checked) return fail(checked.error());
      target.path = path;
    } else if (add.contains("query") && add["query"].is_object()) {
      const Json& q = add["query"];
      std::string parent = q.value("parent", "");
      if (auto rel = relativePath(documents.project(), parent)) parent = *rel;
      if (!parent.empty()) {
        if (auto checked = checkDocumentPath(parent); !checked) return fail(checked.error());
      }
      auto query = parseQuery(q.value("structuredQuery", Json()), documents.project(), parent);
      if (!query) return fail(query.error());
      target.query = std::move(*query);
      target.path = target.query->collectionPath();
      collection = true;
      if (target.query->allDescendants && !connection.caller.admin) {
        return fail(
            makeError(ErrorCode::kPermissionDenied, "Missing or insufficient permissions."));
      }
    } else {
      return fail(makeError(ErrorCode::kInvalidArgument, "add needs a document or a query."));
    }
    std::optional<std::int64_t> resumeAfter;
    if (message.value("resumeAfter", Json()).is_number_integer())
      resumeAfter = message["resumeAfter"].get<std::int64_t>();
    auto current = currentResult(target);
    if (!current) return fail(current.error());
    // Some reads depend on the document itself or on what the query keeps to.
    if (!target.query || !target.query->allDescendants) {
      const Json* stored = !collection && !current->empty() ? &current->front().fields : nullptr;
      if (!documents.mayRead(connection.caller, target.path, collection, stored,
                             target.query ? &*target.query : nullptr)) {
        return fail(
            makeError(ErrorCode::kPermissionDenied, "Missing or insufficient permissions."));
      }
    }
    // What this reader does not see stays out of his snapshot; a document target on one is refused.
    DocumentService::ReaderView view(documents, connection.caller);
    const std::size_t found = current->size();
    std::erase_if(*current, [&](const Document& doc) { return view.hides(doc); });
    if (!collection && current->size() != found) {
      return fail(makeError(ErrorCode::kPermissionDenied, "Missing or insufficient permissions."));
    }
    std::string snapshot;
    try {
      if (resumeAfter && !(target.query && target.query->limit >= 0)) {
        snapshot = resumeSnapshot(target, *current, *resumeAfter, view);
      }
      if (snapshot.empty()) snapshot = resetSnapshot(target, *current, view);
    } catch (const std::exception& e) {
      log::error("listen", std::string("cannot encode a snapshot: ") + e.what());
      return fail(makeError(ErrorCode::kInternal, "A document of this target cannot be sent."));
    }
    for (const Document& doc : *current) target.known[doc.path] = doc.updateTime;
    indexFor(target)->insert({connectionId, target.id});
    const std::int64_t id = target.id;
    connection.targets.emplace(id, std::move(target));
    connection.socket->send(std::move(snapshot));
  }

  // The documents a target shows now, in the query's order.
  Result<std::vector<Document>> currentResult(const Target& target) {
    if (!target.query) {
      auto doc = engine.get(target.path);
      if (!doc) return doc.error();
      if (!*doc) return std::vector<Document>{};
      return std::vector<Document>{**doc};
    }
    auto docs = target.query->allDescendants
                    ? engine.listCollectionGroup(target.query->collectionId)
                    : engine.listCollection(target.path);
    if (!docs) return docs.error();
    return evaluateQuery(*target.query, std::move(*docs));
  }

  std::string header(std::int64_t targetId, bool reset) const {
    return "{\"targetId\":" + std::to_string(targetId) +
           ",\"type\":\"snapshot\",\"reset\":" + (reset ? "true" : "false") +
           ",\"sequence\":" + std::to_string(lastSequence) + ",\"readTime\":\"" +
           formatTimestamp(nowMicros()) + "\"";
  }

  std::string resetSnapshot(const Target& target, const std::vector<Document>& current,
                            DocumentService::ReaderView& view) {
    std::string docs, changes;
    for (const Document& doc : current) {
      const std::string encoded = view.encode(doc).dump();
      if (!docs.empty()) {
        docs += ',';
        changes += ',';
      }
      docs += encoded;
      changes += "{\"type\":\"added\",\"document\":" + encoded + "}";
    }
    return header(target.id, true) + ",\"documents\":[" + docs + "],\"changes\":[" + changes + "]}";
  }

  // The changes since `after` for `target`, or "" when the log cannot tell (too old, too long).
  //
  // `current` was read after the hub delivered up to lastSequence, while commits go on: it may
  // already hold writes logged past lastSequence. Every document the log shows changed after
  // `after` is sent as it stands in `current`, up to the log's end and not only to lastSequence:
  // a document written past lastSequence and already in `current` would otherwise be recorded as
  // known, and its delivery later skipped as a repeat, although the client never received it.
  // Writes logged after `current` was read are sent again by the delivery (they differ from
  // what the target knows), so nothing falls between the snapshot and the stream.
  std::string resumeSnapshot(const Target& target, const std::vector<Document>& current,
                             std::int64_t after, DocumentService::ReaderView& view) {
    auto first = engine.firstRetainedSequence();
    if (!first || after > lastSequence || (*first > 0 && after < *first - 1)) return "";
    std::set<std::string> changed;
    std::int64_t cursor = after;
    while (true) {
      auto page = engine.changesAfter(cursor, 5000);
      if (!page) return "";
      if (page->empty()) break;
      for (const Change& c : *page) {
        const bool covered =
            target.query ? target.query->coversPath(c.path) : c.path == target.path;
        if (covered) changed.insert(c.path);
      }
      cursor = page->back().sequence;
      if (cursor - after > kMaxResumeChanges) return "";
    }
    std::map<std::string, const Document*> now;
    for (const Document& doc : current) now[doc.path] = &doc;
    std::string changes;
    for (const std::string& path : changed) {
      if (!changes.empty()) changes += ',';
      auto it = now.find(path);
      if (it != now.end()) {
        changes +=
            "{\"type\":\"modified\",\"document\":" + view.encode(*it->second).dump() + "}";
      } else {
        changes += "{\"type\":\"removed\",\"name\":" +
                   Json(documentName(documents.project(), path)).dump() + "}";
      }
    }
    return header(target.id, false) + ",\"changes\":[" + changes + "]}";
  }

  // --- change delivery -----------------------------------------------------------------------

  void processChanges() {
    while (true) {
      auto page = engine.changesAfter(lastSequence, 2000);
      if (!page) {
        log::warn("listen", "cannot read the change log: " + page.error().message);
        return;
      }
      if (page->empty()) return;
      deliver(*page);
    }
  }

  void deliver(const std::vector<Change>& changes) {
    std::set<std::string> paths;
    for (const Change& c : changes) paths.insert(c.path);
    lastSequence = changes.back().sequence;
    recheckMembers(paths);

    std::map<TargetKey, std::string> pending;  // target → comma-separated change entries
    // What each connection's reader may see of member documents, learned once per round.
    std::map<std::uint64_t, DocumentService::ReaderView> views;
    auto viewOf = [&](const TargetKey& key) -> DocumentService::ReaderView& {
      auto it = views.find(key.first);
      if (it == views.end())
        it = views.try_emplace(key.first, documents, connections.at(key.first).caller).first;
      return it->second;
    };
    std::set<TargetKey> rerun;
    std::set<TargetKey> failed;
    auto append = [&](const TargetKey& key, const std::string& entry) {
      std::string& list = pending[key];
      if (!list.empty()) list += ',';
      list += entry;
    };
    // A document one target cannot be sent (a stored name or field that is not valid UTF-8, say)
    // costs that target alone: it gets an error and is dropped, everyone else gets their changes.
    auto isolate = [&](const TargetKey& key, auto&& work) {
      if (failed.count(key)) return;
      try {
        work();
      } catch (const std::exception& e) {
        log::error("listen", std::string("target dropped, cannot encode a change: ") + e.what());
        failed.insert(key);
      }
    };
    for (const std::string& path : paths) {
      // Most writes have no listener: skip reading them back.
      const std::string parent = parentCollection(path);
      auto anyTarget = [](const auto& index, const std::string& key) {
        auto it = index.find(key);
        return it != index.end() && !it->second.empty();
      };
      if (!anyTarget(documentIndex, path) && !anyTarget(collectionIndex, parent) &&
          !anyTarget(groupIndex, lastSegment(parent))) {
        continue;
      }
      auto read = engine.get(path);
      if (!read) {
        log::warn("listen", "cannot read a changed document: " + read.error().message);
        continue;
      }
      const std::optional<Document>& doc = *read;
      std::string encoded, redacted;  // encoded once for every target, in both forms
      auto encodedDoc = [&](const TargetKey& key) -> const std::string& {
        if (viewOf(key).redacts(path)) {
          if (redacted.empty() && doc) redacted = viewOf(key).encode(*doc).dump();
          return redacted;
        }
        if (encoded.empty() && doc) encoded = documents.encodeDocument(*doc).dump();
        return encoded;
      };
      std::string removed;
      auto removedEntry = [&]() -> const std::string& {
        if (removed.empty()) {
          removed = "{\"type\":\"removed\",\"name\":" +
                    Json(documentName(documents.project(), path)).dump() + "}";
        }
        return removed;
      };
      auto offer = [&](const TargetKey& key, Target& target, bool matches) {
        isolate(key, [&] {
          auto known = target.known.find(path);
          if (matches) {
            if (known != target.known.end() && known->second == doc->updateTime) return;
            append(key, std::string("{\"type\":\"") +
                            (known == target.known.end() ? "added" : "modified") +
                            "\",\"document\":" + encodedDoc(key) + "}");
            target.known[path] = doc->updateTime;
          } else if (known != target.known.end()) {
            append(key, removedEntry());
            target.known.erase(known);
          }
        });
      };
      if (auto it = documentIndex.find(path); it != documentIndex.end()) {
        for (const TargetKey& key : it->second) {
          if (Target* t = find(key)) offer(key, *t, doc && !viewOf(key).hides(*doc));
        }
      }
      const std::string collection = parentCollection(path);
      std::vector<const std::set<TargetKey>*> queryTargets;
      if (auto it = collectionIndex.find(collection); it != collectionIndex.end())
        queryTargets.push_back(&it->second);
      if (auto it = groupIndex.find(lastSegment(collection)); it != groupIndex.end())
        queryTargets.push_back(&it->second);
      for (const auto* keys : queryTargets) {
        for (const TargetKey& key : *keys) {
          Target* t = find(key);
          if (!t || !t->query->coversPath(path)) continue;
          if (t->query->limit >= 0) {
            rerun.insert(key);
          } else {
            offer(key, *t, doc && queryMatches(*t->query, *doc) && !viewOf(key).hides(*doc));
          }
        }
      }
    }
    // Limited queries: a change may pull another document into the window, so evaluate again
    // and compare with what the client holds.
    for (const TargetKey& key : rerun) {
      Target* t = find(key);
      if (!t) continue;
      auto result = currentResult(*t);
      if (!result) continue;
      std::erase_if(*result, [&](const Document& doc) { return viewOf(key).hides(doc); });
      isolate(key, [&] {
        std::map<std::string, const Document*> now;
        for (const Document& doc : *result) now[doc.path] = &doc;
        for (auto it = t->known.begin(); it != t->known.end();) {
          if (!now.count(it->first)) {
            append(key, "{\"type\":\"removed\",\"name\":" +
                            Json(documentName(documents.project(), it->first)).dump() + "}");
            it = t->known.erase(it);
          } else {
            ++it;
          }
        }
        for (const Document& doc : *result) {
          auto known = t->known.find(doc.path);
          if (known != t->known.end() && known->second == doc.updateTime) continue;
          append(key, std::string("{\"type\":\"") +
                          (known == t->known.end() ? "added" : "modified") +
                          "\",\"document\":" + viewOf(key).encode(doc).dump() + "}");
          t->known[doc.path] = doc.updateTime;
        }
      });
    }
    for (const TargetKey& key : failed) {
      pending.erase(key);
      auto connection = connections.find(key.first);
      if (connection == connections.end()) continue;
      auto target = connection->second.targets.find(key.second);
      if (target == connection->second.targets.end()) continue;
      unindex(key.first, target->second);
      connection->second.targets.erase(target);
      connection->second.socket->send(errorMessage(
          key.second,
          makeError(ErrorCode::kInternal,
                    "A document of this target cannot be sent; the target is dropped.")));
    }
    for (auto& [key, entries] : pending) {
      auto connection = connections.find(key.first);
      if (connection == connections.end()) continue;
      connection->second.socket->send(header(key.second, false) + ",\"changes\":[" + entries +
                                      "]}");
    }
  }

  // A member whose document changed (removed from the club, moved to another team) may have lost
  // access to what he listens to: his targets are checked again before any change goes out, and
  // those he may no longer read end with an error.
  void recheckMembers(const std::set<std::string>& paths) {
    std::set<std::string> uids;
    for (const std::string& path : paths) {
      const auto s = splitPath(path);
      if (s && s->size() == 4 && (*s)[0] == "clubs" && (*s)[2] == "users") uids.insert((*s)[3]);
    }
    if (uids.empty()) return;
    for (auto& [connectionId, connection] : connections) {
      if (connection.caller.admin || !uids.count(connection.caller.uid)) continue;
      for (auto it = connection.targets.begin(); it != connection.targets.end();) {
        Target& target = it->second;
        const bool group = target.query && target.query->allDescendants;
        // As when it was added: some reads depend on the document or on what the query keeps to.
        std::optional<Document> stored;
        if (!target.query) {
          auto read = engine.get(target.path);
          if (read && *read) stored = std::move(**read);
        }
        if (group || documents.mayRead(connection.caller, target.path, target.query.has_value(),
                                       stored ? &stored->fields : nullptr,
                                       target.query ? &*target.query : nullptr)) {
          ++it;
          continue;
        }
        unindex(connectionId, target);
        connection.socket->send(
            errorMessage(it->first, makeError(ErrorCode::kPermissionDenied, "Missing or insufficient permissions.")));
        it = connection.targets.erase(it);
      }
    }
  }

  Target* find(const TargetKey& key) {
    auto connection = connections.find(key.first);
    if (connection == connections.end()) return nullptr;
    auto target = connection->second.targets.find(key.second);
    return target == connection->second.targets.end() ? nullptr : &target->second;
  }
};

ListenHub::ListenHub(Engine& engine, DocumentService& documents, VerifyToken verify)
    : impl_(std::make_shared<Impl>(engine, documents, std::move(verify))) {}

ListenHub::~ListenHub() { stop(); }

void ListenHub::start() {
  auto last = impl_->engine.lastSequence();
  impl_->lastSequence = last ? *last : 0;
  std::weak_ptr<Impl> weak = impl_;
  impl_->engine.onChanges([weak] {
    if (auto impl = weak.lock()) {
      {
        std::lock_guard lock(impl->mutex);
        impl->changesPending = true;
      }
      impl->wake.notify_one();
    }
  });
  impl_->thread = std::thread([impl = impl_] { impl->run(); });
}

void ListenHub::stop() {
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
  }
  impl_->wake.notify_one();
  if (impl_->thread.joinable()) impl_->thread.join();
}

net::WebSocketHandlers ListenHub::attach(std::shared_ptr<net::WebSocketConnection> socket,
                                         Caller caller, std::string token) {
  const std::uint64_t id = impl_->nextConnection++;
  impl_->post([impl = impl_.get(), id, socket, caller, token] {
    impl->connections[id] = Connection{socket, caller, token, {}};
  });
  std::weak_ptr<Impl> weak = impl_;
  net::WebSocketHandlers handlers;
  handlers.onMessage = [weak, id](std::string message) {
    if (auto impl = weak.lock()) {
      impl->post([impl = impl.get(), id, message = std::move(message)] {
        impl->handleMessage(id, message);
      });
    }
  };
  handlers.onClose = [weak, id] {
    if (auto impl = weak.lock()) {
      impl->post([impl = impl.get(), id] {
        auto it = impl->connections.find(id);
        if (it == impl->connections.end()) return;
        for (const auto& [targetId, target] : it->second.targets) impl->unindex(id, target);
        impl->connections.erase(it);
      });
    }
  };
  return handlers;
}

void ListenHub::registerRoutes(net::HttpServer& server) {
  server.webSocket("/v1/listen", [this](const net::HttpRequest& request,
                                        std::shared_ptr<net::WebSocketConnection> socket) {
    Caller caller;
    std::string token = request.queryParam("access_token");
    const std::string header = request.header("authorization");
    if (header.rfind("Bearer ", 0) == 0) token = header.substr(7);
    if (!token.empty()) {
      auto verified = impl_->verify(token);
      if (verified) {
        caller = *verified;
      } else {
        token.clear();
        socket->send(errorMessage(
            std::nullopt, makeError(ErrorCode::kUnauthenticated, "Invalid identity token.")));
      }
    }
    return attach(std::move(socket), caller, token);
  }, net::WebSocketLimits{.idleTimeout = kIdleTimeout,
                          .maxPerClient = kMaxSocketsPerClient,
                          .maxQueuedBytes = kMaxQueuedBytes,
                          .overflowMessage = errorMessage(
                              std::nullopt,
                              makeError(ErrorCode::kResourceExhausted,
                                        "Trop de changements en attente pour cette connexion : "
                                        "elle est fermée. Reconnectez-vous pour reprendre."))});
}

void ListenHub::drain() {
  auto target = impl_->engine.lastSequence();
  while (true) {
    auto done = std::make_shared<std::promise<std::int64_t>>();
    auto future = done->get_future();
    impl_->post([impl = impl_.get(), done] {
      impl->processChanges();
      done->set_value(impl->lastSequence);
    });
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
    if (!target || future.get() >= *target) return;
  }
}

}  // namespace troka::cloud
