// The listen connection: targets, snapshots and the network state they give.
#include "base/log.h"
#include "core/cloud/client_errors.h"
#include "core/cloud/cloud_client.h"
#include "core/cloud/cloud_mailbox.h"
#include "core/cloud/wire_format.h"
#include "net/http_client.h"
#include "wire/error_codes.h"
#include "wire/value.h"

namespace troka {

namespace {

// The reconnect delay is 1000 << min(failures, 5) ms, that is 1, 2, 4, 8, 16 and then 32 s.
constexpr int kMaxReconnectShift = 5;  // 1 s doubling up to 32 s

std::string listenUrl(const std::string& baseUrl, const std::string& apiKey) {
  std::string url = baseUrl;
  if (url.rfind("http://", 0) == 0) url = "ws://" + url.substr(7);
  if (url.rfind("https://", 0) == 0) url = "wss://" + url.substr(8);
  url += "/v1/listen";
  if (!apiKey.empty()) url += "?key=" + apiKey;
  return url;
}

}  // namespace

// Returns early when suspended or already connected, so a reconnect timer and `resumeNetwork`
// cannot open a second socket. Each socket gets a new generation, and its events carry it, so
// events from a replaced socket are dropped.
void CloudClient::connect() {
  if (suspended_ || socket_) return;
  const std::uint64_t generation = ++socketGeneration_;
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<CloudMailbox> box = mailbox_;
  // Socket callbacks run on the network thread. `post` hands them to the executor through the
  // mailbox, and drops them once the client is destroyed.
  auto post = [alive, box](std::function<void()> fn) {
    if (auto mailbox = box.lock()) {
      mailbox->post([alive, fn = std::move(fn)] {
        if (auto a = alive.lock(); a && *a) fn();
      });
    }
  };
  socket_ = net::openSocket(
      listenUrl(endpoint_.baseUrl, endpoint_.apiKey), {},
      {[this, post, generation] { post([this, generation] { onSocketOpen(generation); }); },
       [this, post, generation](std::string text) {
         post([this, generation, text = std::move(text)] { onSocketMessage(generation, text); });
       },
       [this, post, generation](Error error) {
         post([this, generation, error] { onSocketClosed(generation, error); });
       }});
}

void CloudClient::onSocketOpen(std::uint64_t generation) {
  if (generation != socketGeneration_ || !socket_) return;
  // Authenticate first: targets are authorised when they are added.
  getIdToken(false, [this, generation](Result<std::string> token) {
    if (generation != socketGeneration_ || !socket_) return;
    if (token && !token->empty()) socket_->send(Json{{"auth", *token}}.dump());
    // The backoff is reset only once a connection has really opened and been authenticated.
    reconnectFailures_ = 0;
    for (auto& [id, l] : listeners_) addTarget(id, l);
    setOnline(true);
  });
}

// Each add takes a fresh target id and unmaps the old one, so late messages for the old id are
// ignored. The listener counts as not current until the server answers the new target.
void CloudClient::addTarget(ListenerId id, Listener& l) {
  if (!socket_) return;
  if (l.targetId) targets_.erase(l.targetId);
  l.targetId = nextTarget_++;
  targets_[l.targetId] = id;
  l.current = false;
  Json add = {{"targetId", l.targetId}};
  if (l.isQuery) {
    add["query"] = {{"parent", queryParent(l.query)}, {"structuredQuery", encodeQuery(l.query)}};
  } else {
    add["document"] = l.path;
  }
  Json message = {{"add", std::move(add)}};
  // A listener whose state the cache holds only needs what changed since.
  if (l.everCurrent && lastSequence_ > 0 && (!l.isQuery || l.hasServerPaths))
    message["resumeAfter"] = lastSequence_;
  socket_->send(message.dump());
}

// Does nothing while disconnected, because `onSocketOpen` sends the token itself when the
// connection opens.
void CloudClient::sendAuth() {
  if (!socket_ || !online_) return;
  const std::uint64_t generation = socketGeneration_;
  getIdToken(false, [this, generation](Result<std::string> token) {
    if (generation != socketGeneration_ || !socket_) return;
    socket_->send(Json{{"auth", token ? *token : std::string()}}.dump());
    // Targets were authorised as the previous user: add them again as this one.
    for (auto& [id, l] : listeners_) {
      if (l.targetId) socket_->send(Json{{"remove", l.targetId}}.dump());
      l.everCurrent = false;  // no resume across users
      addTarget(id, l);
    }
  });
}

void CloudClient::onSocketMessage(std::uint64_t generation, const std::string& text) {
  if (generation != socketGeneration_) return;
  Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  // A message without `targetId` reads as 0, which no target has, because `nextTarget_` starts at
  // 1.
  const auto targetIt = targets_.find(message.value("targetId", 0));
  // An error for a known target ends that listener. An error for an unknown target is only logged.
  if (message.value("type", "") == "error") {
    if (targetIt == targets_.end()) {
      log::warn("cloud", "écoute : " + message.value("error", Json::object()).value("message", ""));
      return;
    }
    const ListenerId id = targetIt->second;
    targets_.erase(targetIt);
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    const Json& e = message["error"];
    Error error =
        makeError(cloud::codeOfApiStatus(e.value("status", "")).value_or(ErrorCode::kInternal),
                  e.value("message", ""));
    error.reason = cloud::clientErrorCode(error.code);
    auto onError = it->second.onError;
    listeners_.erase(it);  // a refused listener is over; its owner may listen again
    later([onError, error] {
      if (onError) onError(error);
    });
    return;
  }
  if (message.value("type", "") != "snapshot" || targetIt == targets_.end()) return;
  // The highest sequence seen on any target is kept. It is sent as `resumeAfter` for every target
  // after a reconnect.
  if (message.value("sequence", Json()).is_number_integer())
    lastSequence_ = std::max(lastSequence_, message["sequence"].get<std::int64_t>());
  auto it = listeners_.find(targetIt->second);
  if (it == listeners_.end()) return;
  Listener& l = it->second;
  const bool reset = message.value("reset", false);
  std::set<std::string> changed;

  // In a reset, the documents are the whole current result. A query marks all its previous server
  // paths as changed, so documents that left it are shown again. A document target with no
  // documents is recorded as missing.
  if (reset) {
    std::vector<std::string> paths;
    for (const Json& rest : message.value("documents", Json::array())) {
      auto doc = parseRestDocument(rest);
      if (!doc) continue;
      storeServerDoc(*doc);
      paths.push_back(doc->path);
      changed.insert(doc->path);
    }
    if (l.isQuery) {
      for (const auto& p : l.serverPaths) changed.insert(p);
      l.serverPaths = paths;
    } else if (paths.empty()) {
      cache_->putMissing(l.path);
      changed.insert(l.path);
    }
  } else {
    for (const Json& change : message.value("changes", Json::array())) {
      if (change.value("type", "") == "removed") {
        const std::string path = pathOfDocumentName(change.value("name", ""));
        changed.insert(path);
        if (l.isQuery) {
          l.serverPaths.erase(std::remove(l.serverPaths.begin(), l.serverPaths.end(), path),
                              l.serverPaths.end());
          // Gone from an unfiltered, unlimited listing means deleted.
          if (l.query.where.empty() && l.query.limit < 0) cache_->putMissing(path);
        } else {
          cache_->putMissing(path);
        }
        continue;
      }
      auto doc = parseRestDocument(change.value("document", Json()));
      if (!doc) continue;
      storeServerDoc(*doc);
      changed.insert(doc->path);
      if (l.isQuery && std::find(l.serverPaths.begin(), l.serverPaths.end(), doc->path) ==
                           l.serverPaths.end()) {
        l.serverPaths.push_back(doc->path);
      }
    }
    // A document target is always refreshed, even when the change list is empty.
    if (!l.isQuery) changed.insert(l.path);
  }
  if (l.isQuery) {
    l.hasServerPaths = true;
    cache_->putQueryResult(l.key, l.serverPaths);
  }
  // The listener is marked current before refreshing, so its snapshots stop saying fromCache.
  l.current = true;
  l.everCurrent = true;
  refreshListeners(changed);
  // fromCache may have changed even when no document did.
  if (!affects(l, changed)) refreshListener(it->first, l);
}

// Closes from an old generation are ignored. Every target is dropped here, because the next
// `onSocketOpen` adds all listeners again.
void CloudClient::onSocketClosed(std::uint64_t generation, const Error& error) {
  if (generation != socketGeneration_) return;
  socket_.reset();
  if (online_) log::info("cloud", "connexion perdue : " + error.message);
  for (auto& [id, l] : listeners_) {
    l.current = false;
    l.targetId = 0;
  }
  targets_.clear();
  setOnline(false);
  if (suspended_) return;
  // For example, the first failure waits 1 s, the fourth waits 8 s, and the seventh and later wait
  // 32 s.
  const int shift = std::min(reconnectFailures_++, kMaxReconnectShift);
  if (reconnectTimer_) scheduler_.cancel(reconnectTimer_);
  reconnectTimer_ = scheduler_.after(Millis(1000LL << shift), [this] {
    reconnectTimer_ = 0;
    connect();
  });
}

// Only real transitions notify. Every listener is refreshed so that fromCache follows the state.
// Going online cancels any pending send retry, resets the failure count and resumes sending queued
// batches at once.
void CloudClient::setOnline(bool online) {
  if (online_ == online) return;
  online_ = online;
  for (const auto& [id, callback] : networkListeners_) {
    later([this, id = id, online] {
      auto it = networkListeners_.find(id);
      if (it != networkListeners_.end()) it->second(online);
    });
  }
  refreshListeners({}, true);
  if (online) {
    if (sendRetry_) {
      scheduler_.cancel(sendRetry_);
      sendRetry_ = 0;
    }
    sendFailures_ = 0;
    pump();
  }
}

// `suspended_` is set first so that `onSocketClosed` schedules no reconnect. The close is handled
// directly so that the client goes offline at once.
void CloudClient::suspendNetwork() {
  suspended_ = true;
  if (reconnectTimer_) {
    scheduler_.cancel(reconnectTimer_);
    reconnectTimer_ = 0;
  }
  if (socket_) {
    socket_->close();
    onSocketClosed(socketGeneration_, makeError(ErrorCode::kUnavailable, "réseau suspendu"));
  }
}

// Clears the failure count, so a failure after resuming starts again at a 1 s delay.
void CloudClient::resumeNetwork() {
  suspended_ = false;
  reconnectFailures_ = 0;
  if (reconnectTimer_) {
    scheduler_.cancel(reconnectTimer_);
    reconnectTimer_ = 0;
  }
  connect();
}

}  // namespace troka
