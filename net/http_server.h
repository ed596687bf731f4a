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

// Request threads of a server that answers cloud requests. A write waits on its thread until the
// transaction it shares with the writes arriving with it is on disk, so the batches of the group
// commit can only grow as large as the writes served at once: more threads than cores pay off.
inline constexpr int kCloudServerThreads = 16;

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

  // Serves HTTPS and WSS instead of plain HTTP on the addresses `listen` binds after this call,
  // with the certificate chain (the server's certificate first) and the private key of these PEM
  // files. Routes and WebSockets answer alike either way. kInvalidArgument, in French with
  // OpenSSL's reason, when a file cannot be read, the key is protected by a passphrase or does not
  // match the certificate.
  Status useTls(const std::string& certFile, const std::string& keyFile);

  // Binds and starts accepting. Returns the bound port (useful with port 0), or kUnavailable with
  // the system's reason when the address cannot be bound.
  Result<int> listen(const std::string& host, int port);
  // Binds one more address, 127.0.0.1 on a port the system picks, serving the same routes in
  // plain HTTP even when `useTls` was called: for clients inside this process, whose traffic never
  // leaves the machine. Returns the port.
  Result<int> listenLoopback();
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
