#pragma once
// A loopback TCP relay whose network a test can cut and restore: while cut, every relayed
// connection is dropped and new ones are closed as soon as they are accepted, as when a device
// loses its network. Runs on its own thread.

#include <memory>
#include <string>

#include "base/result.h"

namespace troka::net {

class TcpProxy {
 public:
  // Relays to `upstreamHost`:`upstreamPort`.
  TcpProxy(std::string upstreamHost, int upstreamPort);
  ~TcpProxy();

  // Listens on 127.0.0.1 and returns the port.
  Result<int> start();
  // false: drop every connection and refuse new ones; true: relay again.
  void setOnline(bool online);
  bool online() const;
  // Connections relayed so far.
  int acceptedConnections() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace troka::net
