/*
 * Relays loopback TCP connections to an upstream host on one io_context, run by a dedicated
 * thread. acceptLoop accepts each client, connects it upstream and spawns two pipe coroutines, one
 * per direction, that share a Pair. The pairs set is touched only on that thread, so setOnline and
 * the destructor post their work to it. start() must be called for anything to run;
 * setOnline(false) returns only after the current pairs are closed.
 */
#include "net/tcp_proxy.h"

#include <atomic>
#include <future>
#include <boost/asio.hpp>
#include <mutex>
#include <set>
#include <thread>

namespace troka::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct TcpProxy::Impl : std::enable_shared_from_this<TcpProxy::Impl> {
  struct Pair {
    tcp::socket client;
    tcp::socket upstream;
    explicit Pair(asio::io_context& io) : client(io), upstream(io) {}
    void close() {
      boost::system::error_code ignored;
      client.close(ignored);
      upstream.close(ignored);
    }
  };

  // Concurrency hint 1: a single thread runs this context.
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::string upstreamHost;
  int upstreamPort = 0;
  std::atomic<bool> isOnline{true};
  std::atomic<int> accepted{0};
  std::set<std::shared_ptr<Pair>> pairs;  // network thread only
  std::thread thread;

  // When either direction ends, by EOF or error, closing both sockets makes the other pipe's
  // pending operation fail, so it ends too. The second erase finds nothing to remove.
  asio::awaitable<void> pipe(std::shared_ptr<Pair> pair, tcp::socket& from, tcp::socket& to) {
    char data[16 * 1024];
    try {
      for (;;) {
        std::size_t n = co_await from.async_read_some(asio::buffer(data), asio::use_awaitable);
        co_await asio::async_write(to, asio::buffer(data, n), asio::use_awaitable);
      }
    } catch (const boost::system::system_error&) {
    }
    pair->close();
    pairs.erase(pair);
  }

  asio::awaitable<void> acceptLoop() {
    for (;;) {
      auto pair = std::make_shared<Pair>(io);
      try {
        co_await acceptor.async_accept(pair->client, asio::use_awaitable);
      } catch (const boost::system::system_error&) {
        // Any accept error, including the acceptor being closed by the destructor, ends the loop
        // for good.
        co_return;
      }
      // While offline, an accepted connection is closed at once, like a dropped network.
      if (!isOnline) {
        pair->close();
        continue;
      }
      try {
        tcp::resolver resolver(io);
        auto endpoints = co_await resolver.async_resolve(
            upstreamHost, std::to_string(upstreamPort), asio::use_awaitable);
        co_await asio::async_connect(pair->upstream, endpoints, asio::use_awaitable);
      } catch (const boost::system::system_error&) {
        pair->close();
        continue;
      }
      // Counted only after the upstream connection succeeded.
      ++accepted;
      pairs.insert(pair);
      asio::co_spawn(io, pipe(pair, pair->client, pair->upstream), asio::detached);
      asio::co_spawn(io, pipe(pair, pair->upstream, pair->client), asio::detached);
    }
  }
};

TcpProxy::TcpProxy(std::string upstreamHost, int upstreamPort) : impl_(std::make_shared<Impl>()) {
  impl_->upstreamHost = std::move(upstreamHost);
  impl_->upstreamPort = upstreamPort;
}

TcpProxy::~TcpProxy() {
  // Posted because the acceptor and pairs belong to the network thread. Capturing impl by value
  // keeps Impl alive while the lambda runs.
  asio::post(impl_->io, [impl = impl_] {
    boost::system::error_code ignored;
    impl->acceptor.close(ignored);
    for (const auto& pair : impl->pairs) pair->close();
    impl->pairs.clear();
    impl->io.stop();
  });
  // Without start() there is no thread to join. Otherwise join waits for io.stop() in the posted
  // lambda.
  if (impl_->thread.joinable()) impl_->thread.join();
}

Result<int> TcpProxy::start() {
  boost::system::error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl_->acceptor.bind(endpoint, ec);
  if (!ec) impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return makeError(ErrorCode::kUnavailable, ec.message());
  // Port 0 was bound, so the kernel's choice is read back here.
  const int port = impl_->acceptor.local_endpoint().port();
  asio::co_spawn(impl_->io, impl_->acceptLoop(), asio::detached);
  impl_->thread = std::thread([impl = impl_] { impl->io.run(); });
  return port;
}

void TcpProxy::setOnline(bool online) {
  // Stored before the posted close, so connections accepted from now on are refused.
  impl_->isOnline = online;
  if (online) return;
  std::promise<void> done;
  // Capturing `done` by reference is fine because this call waits for it. The set is moved out
  // first, so the pipes' own erases find nothing.
  asio::post(impl_->io, [impl = impl_, &done] {
    auto pairs = std::move(impl->pairs);
    impl->pairs.clear();
    for (const auto& pair : pairs) pair->close();
    done.set_value();
  });
  done.get_future().wait();
}

bool TcpProxy::online() const { return impl_->isOnline; }
int TcpProxy::acceptedConnections() const { return impl_->accepted; }

}  // namespace troka::net
