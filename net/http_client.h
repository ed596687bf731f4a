#pragma once
// Outgoing HTTP requests and WebSocket connections, for the cloud client. Everything runs on one
// process-wide network thread; handlers are called on that thread, so callers hand results back
// to their own executor (Scheduler::post). http:// and ws:// addresses, and https:// and wss://
// over TLS: the server's certificate must chain to an authority of the system's store (or of the
// file given to setExtraCaFile) and name the host of the address.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace troka::net {

struct ClientRequest {
  std::string method = "GET";
  std::string url;  // http[s]://host[:port]/target
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds timeout{30000};
  // Called on the network thread while the body goes out: bytes sent so far, total.
  std::function<void(std::uint64_t, std::uint64_t)> onUploadProgress;
};

struct ClientResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

using ResponseHandler = std::function<void(Result<ClientResponse>)>;

// Sends `request`; `done` runs once on the network thread. kUnavailable when the host cannot be
// reached, the connection drops or the server's certificate is refused ("Certificat du serveur
// refusé : …"), kTimeout after `request.timeout`, kInvalidArgument for an address this client
// cannot use.
void sendRequest(ClientRequest request, ResponseHandler done);

// One client WebSocket connection.
class ClientSocket {
 public:
  virtual ~ClientSocket() = default;
  // Queues a text frame; frames go out in order. Ignored once closed.
  virtual void send(std::string text) = 0;
  // Closes the connection; onClose is not called after an explicit close.
  virtual void close() = 0;
};

struct ClientSocketHandlers {
  std::function<void()> onOpen;
  std::function<void(std::string)> onMessage;
  // The connection failed or ended (not after close()): kUnavailable with the reason.
  std::function<void(Error)> onClose;
};

// Connects to ws[s]://host[:port]/target with the extra request `headers`. Handlers run on the
// network thread; onOpen or onClose always comes first.
std::shared_ptr<ClientSocket> openSocket(
    const std::string& url, std::vector<std::pair<std::string, std::string>> headers,
    ClientSocketHandlers handlers, std::chrono::milliseconds connectTimeout = std::chrono::seconds(10));

// Splits http://host:port/target (also ws://, https:// and wss://). The port defaults to 80, or
// 443 over TLS.
struct ParsedUrl {
  std::string host;
  std::string port;
  std::string target;
  bool tls = false;  // https:// or wss://
};
Result<ParsedUrl> parseUrl(const std::string& url);

// Trusts the certificate authorities of the PEM file at `path` besides the system's, for the
// connections opened from now on (a club that signs its service's certificate itself); "" goes
// back to the system's alone. kInvalidArgument, with OpenSSL's reason, when the file cannot be
// read: the previous setting stays.
Status setExtraCaFile(const std::string& path);

}  // namespace troka::net
