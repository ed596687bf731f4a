#pragma once
// Plain HTTP request and response values handed between the network layer and the services that
// answer (the web host, the cloud service). No Boost here: only net/*.cc sees Beast.

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"

namespace troka::net {

struct HttpRequest {
  std::string method;             // "GET", "POST"…
  std::string target;             // as received: path and query
  std::string path;               // percent-decoded path, without the query
  std::map<std::string, std::string> query;  // decoded query parameters (last one wins)
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string remoteAddress;
  bool secure = false;  // came over TLS

  // "https://host[:port]" or "http://…" as the client addressed this server (its Host header):
  // https when the connection is TLS, or when the reverse proxy in front says it received https
  // (X-Forwarded-Proto). For the addresses an answer hands back to the same client.
  std::string origin() const;
  // The header's value, or "" when absent. `name` in lower case.
  std::string header(std::string_view name) const;
  // The named cookie's value, or "".
  std::string cookie(std::string_view name) const;
  std::string queryParam(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  HttpResponse& setHeader(std::string name, std::string value);
  static HttpResponse text(int status, std::string body,
                           std::string contentType = "text/plain; charset=utf-8");
  static HttpResponse json(int status, const Json& body);
};

using Respond = std::function<void(HttpResponse)>;
// Answers one request. `respond` must be called exactly once, from any thread.
using HttpHandler = std::function<void(const HttpRequest&, Respond)>;

// One accepted WebSocket, as its handler sees it. `send` and `close` are safe from any thread.
class WebSocketConnection {
 public:
  virtual ~WebSocketConnection() = default;
  virtual void send(std::string text) = 0;
  virtual void close() = 0;
};

struct WebSocketHandlers {
  std::function<void(std::string message)> onMessage;
  std::function<void()> onClose;
};

// Called once when a WebSocket is accepted; returns the handlers for its messages.
using WebSocketAcceptor =
    std::function<WebSocketHandlers(const HttpRequest&, std::shared_ptr<WebSocketConnection>)>;

// Bounds on the WebSockets of one path. Zero leaves a bound off.
struct WebSocketLimits {
  // A socket from which nothing (not even the answer to a ping, sent at half this time) arrived
  // for this long is closed.
  std::chrono::seconds idleTimeout{0};
  // Sockets open at once from one remote address; the upgrade of one more answers 429.
  std::size_t maxPerClient = 0;
  // Bytes waiting to be sent on one socket behind the message being written (so one message
  // larger than the bound still goes out). A send past it drops what is waiting, sends
  // `overflowMessage` (when not empty) and closes the socket: a peer too slow to read its
  // messages is let go rather than kept in memory.
  std::size_t maxQueuedBytes = 0;
  std::string overflowMessage;
  // The largest message read from the peer; a larger one closes the socket.
  std::size_t maxMessageBytes = 16u << 20;
};

// Escapes every byte but letters, digits and "-_.~" (and '/' when `keepSlash`) as %XX.
std::string percentEncode(std::string_view text, bool keepSlash = false);
// Decodes %XX escapes (and '+' as a space when `plusIsSpace`).
std::string percentDecode(std::string_view text, bool plusIsSpace);
// Splits "a=1&b=x%20y" into decoded pairs.
std::map<std::string, std::string> parseQuery(std::string_view query);

}  // namespace troka::net
