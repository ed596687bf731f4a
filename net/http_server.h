#pragma once
// The one HTTP and WebSocket listener of a process. Services register routes on it (the web host
// its files and page socket, the cloud service its APIs), then it runs on a few threads. Each
// connection is served on its own strand; handlers may answer later from any thread. A failed
// accept (out of descriptors, say) pauses accepting for a moment instead of retrying at once.

#include <memory>
#include <string>

#include "base/result.h"
#include "base/scheduler.h"
#include "net/http_types.h"

namespace troka::net {

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Sends requests whose path starts with `prefix` (and `method`, or any method when "*") to
  // `handler`. The longest matching prefix wins. Register before `listen`.
  void route(std::string method, std::string prefix, HttpHandler handler);
  // Accepts WebSocket upgrades on exactly `path`, within `limits`.
  void webSocket(std::string path, WebSocketAcceptor acceptor, WebSocketLimits limits = {});
  // Largest request body accepted; larger ones get 413. Default 64 MiB.
  void setBodyLimit(std::size_t bytes);

  // Binds and starts accepting. Returns the bound port (useful with port 0), or kUnavailable with
  // the system's reason when the address cannot be bound.
  Result<int> listen(const std::string& host, int port);
  // Serves on `threads` threads until `stop`; returns after they all finished.
  void run(int threads);
  // Serves in background threads; returns at once.
  void start(int threads);
  // Stops accepting and ends every connection. Safe from any thread and from signal waiters.
  void stop();

  // A serial scheduler running on this server's threads (an Asio strand), for one page core.
  std::unique_ptr<Scheduler> newScheduler();

 struct Impl;  // defined in the .cc, where Beast lives

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace troka::net
