/*
 * Runs an HTTP and WebSocket server on one Asio io_context whose threads come from `start` or
 * `run`. Each listener accepts sockets onto fresh strands and hands them to an HttpSession, plain
 * or TLS, which reads one request at a time and either routes it by method and longest path prefix
 * or, on an upgrade, hands its stream to a WsSession. A WsSession keeps a bounded outgoing queue
 * per socket and gives back a per-address slot in Impl when it is destroyed. Sessions read the
 * route and socket tables without a lock, so registration comes before serving. StrandScheduler
 * puts serial timers and posted work on the same threads.
 */
#include "net/http_server.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "net/pem_file.h"

namespace troka::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// `prefix` is compared with the start of the percent-decoded path; a `method` of "*" matches every
// method.
struct Route {
  std::string method;
  std::string prefix;
  HttpHandler handler;
};

// Looked up by the exact decoded path of an upgrade request, never by prefix.
struct SocketRoute {
  WebSocketAcceptor acceptor;
  WebSocketLimits limits;
};

// One bound address. `tls` set: every connection to it starts with a TLS handshake.
struct Listener {
  explicit Listener(asio::io_context& ioc) : acceptor(ioc) {}
  tcp::acceptor acceptor;
  // Null for plain HTTP; a shared context is used by every session this listener accepts.
  std::shared_ptr<ssl::context> tls;
  // Pause before accepting again after a failed accept; grows while accepts keep failing.
  std::chrono::milliseconds acceptPause{0};
};

// Shared so that pending accepts, sessions and slot-release callbacks each hold it alive. Every
// thread runs `ioc`, so only state behind `clientsMutex` or the strands may change while serving.
struct HttpServer::Impl : std::enable_shared_from_this<Impl> {
  asio::io_context ioc;
  std::vector<std::shared_ptr<Listener>> listeners;
  std::shared_ptr<ssl::context> tls;  // for the addresses `listen` binds next
  std::vector<Route> routes;
  std::unordered_map<std::string, SocketRoute> sockets;
  // 64 << 20 = 67,108,864 bytes, that is 64 MiB.
  std::size_t bodyLimit = 64u << 20;
  std::vector<std::thread> threads;
  // Keeps `ioc.run()` from returning while there is nothing to do; `stop` resets it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;

  // Sockets open per path and remote address, for WebSocketLimits::maxPerClient.
  std::mutex clientsMutex;
  // An entry is erased when its count drops to zero, so only addresses with open sockets are kept.
  std::map<std::pair<std::string, std::string>, std::size_t> openSockets;

  Result<int> bind(const tcp::endpoint& endpoint, std::shared_ptr<ssl::context> tls);
  void accept(std::shared_ptr<Listener> listener);
  // Counts one more socket of `remote` on `path`; false when it already has `max` open.
  bool takeSocketSlot(const std::string& path, const std::string& remote, std::size_t max) {
    std::lock_guard lock(clientsMutex);
    // operator[] creates a zero entry on first use. For example, with max 2 the third call finds 2
    // and refuses.
    std::size_t& open = openSockets[{path, remote}];
    if (open >= max) return false;
    ++open;
    return true;
  }
  void releaseSocketSlot(const std::string& path, const std::string& remote) {
    std::lock_guard lock(clientsMutex);
    auto it = openSockets.find({path, remote});
    // An unknown pair is ignored, so a second release cannot push a count below zero.
    if (it != openSockets.end() && --it->second == 0) openSockets.erase(it);
  }
  // Linear scan; `rfind(prefix, 0) == 0` tests starts-with. For "/api/x" with prefixes "/" and
  // "/api", "/api" wins. The strict `>` lets the first registered route win between equal lengths,
  // and an empty prefix matches every path.
  const Route* findRoute(const std::string& method, const std::string& path) const {
    const Route* best = nullptr;
    for (const Route& r : routes) {
      if ((r.method == "*" || r.method == method) && path.rfind(r.prefix, 0) == 0 &&
          (!best || r.prefix.size() > best->prefix.size())) {
        best = &r;
      }
    }
    return best;
  }
};

namespace {

// Errors the server answers itself, in the error shape the cloud APIs use, so a client of those
// APIs can read them like any other refusal.
HttpResponse serverError(int status, const char* statusName, const char* message) {
  return HttpResponse::json(
      status, {{"error", {{"code", status}, {"message", message}, {"status", statusName}}}});
}

// The path is the decoded part of the target before '?', the query is parsed from the part after
// it, and header names are lowercased. Assigning by name means a repeated header keeps its last
// value.
HttpRequest toRequest(const http::request<http::string_body>& req, const std::string& remote,
                      bool secure) {
  HttpRequest out;
  out.method = std::string(req.method_string());
  out.target = std::string(req.target());
  const auto q = out.target.find('?');
  out.path = percentDecode(std::string_view(out.target).substr(0, q), false);
  if (q != std::string::npos) out.query = parseQuery(std::string_view(out.target).substr(q + 1));
  for (const auto& field : req) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(field.value());
  }
  out.body = req.body();
  out.remoteAddress = remote;
  out.secure = secure;
  return out;
}

// An accepted WebSocket over `Stream`: beast::tcp_stream, or TlsStream once its handshake is done.
template <class Stream>
class WsSession : public WebSocketConnection, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  // `release` runs when the session ends (it gives back the client's socket slot).
  WsSession(Stream&& stream, WebSocketLimits limits, std::function<void()> release)
      : ws_(std::move(stream)), limits_(std::move(limits)), release_(std::move(release)) {}
  ~WsSession() override {
    if (release_) release_();
  }

  // Accepts the upgrade with the request already read by HttpSession, so no bytes are read twice.
  // If the handshake fails, the callback returns and the session dies with its last reference; the
  // destructor then releases the slot.
  void run(http::request<http::string_body> req, WebSocketAcceptor acceptor, HttpRequest info) {
    auto timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
    if (limits_.idleTimeout.count() > 0) {
      // Beast pings at half the idle time; a live peer's pong (browsers answer by themselves)
      // counts as activity, so only a silent peer is closed.
      timeout.idle_timeout = limits_.idleTimeout;
      timeout.keep_alive_pings = true;
    }
    ws_.set_option(timeout);
    // A longer incoming message fails the read, which ends the session through `finish`.
    ws_.read_message_max(limits_.maxMessageBytes);
    ws_.async_accept(req, [self = this->shared_from_this(), acceptor = std::move(acceptor),
                           info = std::move(info)](beast::error_code ec) mutable {
      if (ec) return;
      try {
        // The acceptor gets this session as its connection; its handlers are stored before the
        // first read.
        self->handlers_ = acceptor(info, self);
      } catch (const std::exception& e) {
        log::error("http", std::string("websocket acceptor failed: ") + e.what());
        self->close();
        return;
      }
      self->read();
    });
  }

  // Callable from any thread: the work is posted to the stream's strand, so only that strand
  // touches the queue. With maxQueuedBytes 100, a message of 80 being written and 30 and 50
  // waiting gives 160 - 80 = 80, which is kept. Another 40 gives 120, which overflows.
  void send(std::string text) override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), text = std::move(text)]() mutable {
      if (self->closed_ || self->overflowed_) return;
      self->queuedBytes_ += text.size();
      self->queue_.push_back(std::move(text));
      // What waits behind the message being written counts: one message larger than the bound
      // still goes out on its own.
      const std::size_t writing = self->queue_.size() > 1 ? self->queue_.front().size() : 0;
      if (self->limits_.maxQueuedBytes > 0 &&
          self->queuedBytes_ - writing > self->limits_.maxQueuedBytes && self->queue_.size() > 1)
        return self->overflow();
      // A queue of one means no write is running; otherwise the running write's completion picks
      // the message up.
      if (self->queue_.size() == 1) self->write();
    });
  }

  // With writes pending, `closing_` makes the write chain close after the last one.
  void close() override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
      if (self->closed_) return;
      self->closing_ = true;
      if (self->queue_.empty()) self->doClose();
    });
  }

 private:
  // Reads messages in a loop; each one is copied out and the buffer is emptied before the next
  // read. A throwing handler is logged and reading goes on. Any read error ends the session.
  void read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->finish();
      std::string message = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->handlers_.onMessage) {
        try {
          self->handlers_.onMessage(std::move(message));
        } catch (const std::exception& e) {
          log::error("http", std::string("websocket message handler failed: ") + e.what());
        }
      }
      self->read();
    });
  }

  // The peer does not read as fast as messages come: keep only the message being written (a
  // write cannot be taken back half-way), add the overflow notice and close.
  void overflow() {
    log::warn("http", "websocket dropped: " + std::to_string(queuedBytes_) +
                          " bytes waiting for a peer that does not read them");
    overflowed_ = true;
    closing_ = true;
    const bool writing = queue_.size() > 1;  // the newest entry was just added
    // The front entry stays where it is: the running write points into it.
    queue_.erase(writing ? queue_.begin() + 1 : queue_.begin(), queue_.end());
    if (!limits_.overflowMessage.empty()) queue_.push_back(limits_.overflowMessage);
    queuedBytes_ = 0;
    for (const std::string& text : queue_) queuedBytes_ += text.size();
    if (writing) return;  // the running write goes on with the rest
    if (queue_.empty()) return doClose();
    write();
  }

  // Writes one text frame from the front at a time, because a websocket stream allows one pending
  // write. Each completion pops the message and starts the next one, or closes when the queue is
  // empty and a close was asked.
  void write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      if (ec) return self->finish();
                      // Keeps `queuedBytes_` equal to the size of what remains in the queue.
                      self->queuedBytes_ -= self->queue_.front().size();
                      self->queue_.pop_front();
                      if (!self->queue_.empty()) {
                        self->write();
                      } else if (self->closing_) {
                        self->doClose();
                      }
                    });
  }

  // Whatever the close handshake returns, the session ends through `finish`.
  void doClose() {
    ws_.async_close(websocket::close_code::normal,
                    [self = this->shared_from_this()](beast::error_code) { self->finish(); });
  }

  // Runs once, because `closed_` guards it. `onClose` is moved out and the handlers cleared before
  // the call, so a later `finish` finds no handler and what the handlers capture is released.
  void finish() {
    if (closed_) return;
    closed_ = true;
    queue_.clear();
    if (handlers_.onClose) {
      auto onClose = std::move(handlers_.onClose);
      handlers_ = {};
      onClose();
    }
  }

  websocket::stream<Stream> ws_;
  WebSocketLimits limits_;
  std::function<void()> release_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  WebSocketHandlers handlers_;
  // Set by `close` or overflow: the session closes once the queue drains.
  bool closing_ = false;
  // Set by `finish`; later `send` and `close` calls do nothing.
  bool closed_ = false;
  // After an overflow every further `send` is dropped.
  bool overflowed_ = false;
};

// One connection's requests over `Stream`: beast::tcp_stream, or TlsStream (HTTPS and WSS), whose
// handshake comes first. A WebSocket upgrade hands the stream over to a WsSession.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  // `stream` is made of the accepted socket (and, over TLS, the listener's context).
  template <class... StreamArgs>
  HttpSession(std::shared_ptr<HttpServer::Impl> server, StreamArgs&&... stream)
      : stream_(std::forward<StreamArgs>(stream)...), server_(std::move(server)) {
    beast::error_code ec;
    auto ep = lowest().socket().remote_endpoint(ec);
    if (!ec) remote_ = ep.address().to_string();
  }

  // Continues on the socket's strand. Over TLS the handshake must finish within 30 seconds. A
  // failed handshake ends silently because nothing holds the session anymore.
  void run() {
    asio::dispatch(lowest().get_executor(), [self = this->shared_from_this()] {
      if constexpr (kTls) {
        self->lowest().expires_after(std::chrono::seconds(30));
        self->stream_.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
          if (!ec) self->read();  // a peer refusing the certificate, or speaking plain HTTP
        });
      } else {
        self->read();
      }
    });
  }

 private:
  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

  // A fresh parser for each request, because a parser handles one message. `buffer_` is kept
  // across requests so bytes already read for the next request are not lost. The 120-second
  // deadline covers the whole request.
  void read() {
    parser_.emplace();
    parser_->body_limit(server_->bodyLimit);
    lowest().expires_after(std::chrono::seconds(120));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       self->onRead(ec);
                     });
  }

  // Ordinary ends of a connection close quietly.
  void onRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::connection_reset || ec == asio::error::eof ||
        ec == ssl::error::stream_truncated) {
      return shutdown();
    }
    if (ec == http::error::body_limit) {
      // The unread rest of the body would be taken for the next request, so the connection closes
      // after the 413.
      return write(serverError(413, "INVALID_ARGUMENT", "Requête trop volumineuse."), false);
    }
    if (ec) return shutdown();

    auto req = parser_->release();
    HttpRequest info = toRequest(req, remote_, kTls);
    // An upgrade never reaches the HTTP routes.
    if (websocket::is_upgrade(req)) {
      auto it = server_->sockets.find(info.path);
      if (it == server_->sockets.end()) {
        return write(serverError(404, "NOT_FOUND", "Introuvable."), false);
      }
      const WebSocketLimits& limits = it->second.limits;
      std::function<void()> release;
      // A `maxPerClient` of 0 means no per-address limit and no slot to release.
      if (limits.maxPerClient > 0) {
        if (!server_->takeSocketSlot(info.path, remote_, limits.maxPerClient)) {
          return write(serverError(429, "RESOURCE_EXHAUSTED",
                                   "Trop de connexions ouvertes depuis cette adresse."),
                       false);
        }
        // Holds the server, so the slot map outlives the socket.
        release = [server = server_, path = info.path, remote = remote_] {
          server->releaseSocketSlot(path, remote);
        };
      }
      // The HTTP read deadline would otherwise cut the WebSocket; from here the websocket timeout
      // option decides.
      lowest().expires_never();
      // `stream_` is moved out; this HttpSession is done once the call returns.
      auto ws = std::make_shared<WsSession<Stream>>(std::move(stream_), limits, std::move(release));
      ws->run(std::move(req), it->second.acceptor, std::move(info));
      return;
    }

    const bool keepAlive = req.keep_alive();
    const Route* route = server_->findRoute(info.method, info.path);
    if (!route) return write(serverError(404, "NOT_FOUND", "Introuvable."), keepAlive);

    auto self = this->shared_from_this();
    // Only the first call to `respond` writes, from whatever thread the handler uses. The flag is
    // atomic because calls may race, and the write is posted to the connection's strand.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Respond respond = [self, keepAlive, answered, head = info.method == "HEAD"](HttpResponse res) {
      if (answered->exchange(true)) return;
      // A HEAD answer is sent without its body.
      if (head) res.body.clear();
      asio::post(self->stream_.get_executor(), [self, keepAlive, res = std::move(res)]() mutable {
        self->write(std::move(res), keepAlive);
      });
    };
    try {
      route->handler(info, respond);
    } catch (const std::exception& e) {
      log::error("http", std::string("handler for ") + info.path + " failed: " + e.what());
      // If the handler already answered before it threw, the flag makes this a no-op.
      respond(serverError(500, "INTERNAL", "Erreur interne."));
    }
  }

  // The message is shared with the completion so it outlives the asynchronous write. Handler
  // headers are set after "server", so a handler can replace it. `prepare_payload` sets
  // Content-Length from the body. Without keep-alive the connection shuts down after the write.
  void write(HttpResponse res, bool keepAlive) {
    auto msg = std::make_shared<http::response<http::string_body>>();
    msg->result(static_cast<http::status>(res.status));
    msg->version(11);
    msg->set(http::field::server, "troka");
    for (auto& [name, value] : res.headers) msg->set(name, value);
    msg->body() = std::move(res.body);
    msg->keep_alive(keepAlive);
    msg->prepare_payload();
    http::async_write(stream_, *msg,
                      [self = this->shared_from_this(), msg, keepAlive](beast::error_code ec, std::size_t) {
                        if (ec || !keepAlive) return self->shutdown();
                        self->read();
                      });
  }

  void shutdown() {
    if constexpr (kTls) {
      // TLS says goodbye first; a peer already gone makes it fail fast, a silent one is waited
      // for a moment only.
      lowest().expires_after(std::chrono::seconds(5));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
        beast::error_code ec;
        self->lowest().socket().shutdown(tcp::socket::shutdown_send, ec);
      });
    } else {
      beast::error_code ec;
      // Plain HTTP only closes the sending half; the session ends when no operation holds it
      // anymore.
      stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }
  }

  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<HttpServer::Impl> server_;
  std::string remote_;
};

// Runs one callback of a page's scheduler. A failure stays with that page: it is logged, and the
// network threads serving every other page and club go on.
void runCaught(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error("page", std::string("tâche interrompue : ") + e.what());
  } catch (...) {
    log::error("page", "tâche interrompue : erreur inconnue");
  }
}

// A Scheduler on an Asio strand: timers are steady_timers bound to the strand, so every callback
// of one scheduler is serialised with the others and with posted work.
class StrandScheduler : public Scheduler, public std::enable_shared_from_this<StrandScheduler> {
 public:
  // Every timer and posted call shares this strand, so no two callbacks of one scheduler ever
  // overlap.
  explicit StrandScheduler(asio::io_context& ioc) : strand_(asio::make_strand(ioc)) {}

  // Cancelled timers complete with an error, so their callbacks return before running anything.
  ~StrandScheduler() override {
    std::lock_guard lock(mutex_);
    for (auto& [id, timer] : timers_) timer->cancel();
  }

  // A period of 0 marks a one-shot timer.
  TimerId after(Millis delay, std::function<void()> fn) override { return arm(delay, 0, std::move(fn)); }
  TimerId every(Millis period, std::function<void()> fn) override {
    // The repeat period is at least 1 ms, so `every(0ms)` fires at once and then each millisecond,
    // and 0 stays reserved for one-shot timers.
    return arm(period, std::max<std::int64_t>(1, period.count()), std::move(fn));
  }
  // After erasure, a wait already completing finds no entry and returns. Unknown ids are ignored.
  void cancel(TimerId id) override {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->cancel();
    timers_.erase(it);
  }
  // Wall-clock milliseconds since the epoch, while timers run on the steady clock.
  std::int64_t now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void post(std::function<void()> fn) override {
    asio::post(strand_, [alive = alive_, fn = std::move(fn)] {
      if (*alive) runCaught(fn);
    });
  }

  // Flags every later callback as dead; the owner calls it before destroying what they touch.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 private:
  // Ids start at 1 and increase under the mutex, so each armed timer gets its own id.
  TimerId arm(Millis delay, std::int64_t period, std::function<void()> fn) {
    auto timer = std::make_shared<asio::steady_timer>(strand_);
    TimerId id;
    {
      std::lock_guard lock(mutex_);
      id = nextId_++;
      timers_[id] = timer;
    }
    // The callback lives in a shared pointer so every rearmed wait uses the same one.
    wait(id, timer, delay, period, std::make_shared<std::function<void()>>(std::move(fn)));
    return id;
  }

  void wait(TimerId id, std::shared_ptr<asio::steady_timer> timer, Millis delay, std::int64_t period,
            std::shared_ptr<std::function<void()>> fn) {
    timer->expires_after(delay);
    timer->async_wait([this, alive = alive_, id, timer, period, fn](beast::error_code ec) {
      if (ec || !*alive) return;
      {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        // Skips timers that were cancelled or whose id now maps to another timer.
        if (it == timers_.end() || it->second != timer) return;
        if (period == 0) timers_.erase(it);
      }
      // The next wait is armed before the callback runs, so periods count from each firing, and a
      // callback that cancels its own id stops the next run.
      if (period > 0) wait(id, timer, Millis(period), period, fn);
      runCaught(*fn);
    });
  }

  asio::strand<asio::io_context::executor_type> strand_;
  std::mutex mutex_;
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, std::shared_ptr<asio::steady_timer>> timers_;
};

// Owns the strand scheduler and marks it dead on destruction so no late timer runs into a
// destroyed core.
class OwnedStrandScheduler : public Scheduler {
 public:
  explicit OwnedStrandScheduler(asio::io_context& ioc)
      : inner_(std::make_shared<StrandScheduler>(ioc)) {}
  ~OwnedStrandScheduler() override { *inner_->alive_ = false; }
  TimerId after(Millis d, std::function<void()> fn) override { return inner_->after(d, std::move(fn)); }
  TimerId every(Millis d, std::function<void()> fn) override { return inner_->every(d, std::move(fn)); }
  void cancel(TimerId id) override { inner_->cancel(id); }
  std::int64_t now() const override { return inner_->now(); }
  void post(std::function<void()> fn) override { inner_->post(std::move(fn)); }

 private:
  std::shared_ptr<StrandScheduler> inner_;
};

}  // namespace

// Each accepted socket gets a new strand, which serialises its session. A success resets the
// pause, starts an HTTP or HTTPS session and accepts again.
void HttpServer::Impl::accept(std::shared_ptr<Listener> listener) {
  listener->acceptor.async_accept(asio::make_strand(ioc), [self = shared_from_this(), listener](
                                                              beast::error_code ec, tcp::socket socket) {
    // The acceptor was closed by `stop`: the loop ends.
    if (!listener->acceptor.is_open() || ec == asio::error::operation_aborted) return;
    if (!ec) {
      listener->acceptPause = std::chrono::milliseconds(0);
      if (listener->tls) {
        std::make_shared<HttpSession<TlsStream>>(self, std::move(socket), *listener->tls)->run();
      } else {
        std::make_shared<HttpSession<beast::tcp_stream>>(self, std::move(socket))->run();
      }
      return self->accept(listener);
    }
    // Out of descriptors (EMFILE, ENFILE) or memory, the pending connection stays in the backlog
    // and the next accept fails at once: retrying straight away would spin. Wait, longer while
    // it lasts (up to a second), until connections close and free descriptors.
    const bool first = listener->acceptPause.count() == 0;
    // The pause runs 10, 20, 40 … 640 ms, then 1000, because 1280 is capped at a second.
    listener->acceptPause =
        std::min(std::chrono::milliseconds(1000),
                 std::max(std::chrono::milliseconds(10), listener->acceptPause * 2));
    if (first) log::warn("http", "accept failed, pausing: " + ec.message());
    // The timer captures itself so it lives until it fires.
    auto timer = std::make_shared<asio::steady_timer>(self->ioc, listener->acceptPause);
    timer->async_wait([self, listener, timer](beast::error_code) {
      if (listener->acceptor.is_open()) self->accept(listener);
    });
  });
}

// The first failing step among open, reuse_address, bind and listen gives kUnavailable. The port
// is read back so port 0 yields the real one. The listener is kept so `stop` can close it.
Result<int> HttpServer::Impl::bind(const tcp::endpoint& endpoint, std::shared_ptr<ssl::context> tls) {
  auto listener = std::make_shared<Listener>(ioc);
  listener->tls = std::move(tls);
  beast::error_code ec;
  listener->acceptor.open(endpoint.protocol(), ec);
  if (!ec) listener->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) listener->acceptor.bind(endpoint, ec);
  if (!ec) listener->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return makeError(ErrorCode::kUnavailable, ec.message());
  const int bound = listener->acceptor.local_endpoint().port();
  listeners.push_back(listener);
  accept(std::move(listener));
  return bound;
}

HttpServer::HttpServer() : impl_(std::make_shared<Impl>()) {}

// Stops and then joins threads left by `start`; `run` has already joined and cleared its own.
HttpServer::~HttpServer() {
  stop();
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
}

// Appended without checks; between equal prefixes, the first registered route wins.
void HttpServer::route(std::string method, std::string prefix, HttpHandler handler) {
  impl_->routes.push_back({std::move(method), std::move(prefix), std::move(handler)});
}

// Registering the same path again replaces the earlier acceptor and limits.
void HttpServer::webSocket(std::string path, WebSocketAcceptor acceptor, WebSocketLimits limits) {
  impl_->sockets[std::move(path)] = {std::move(acceptor), std::move(limits)};
}

void HttpServer::setBodyLimit(std::size_t bytes) { impl_->bodyLimit = bytes; }

// Loads the chain, then the key. The key bytes are wiped from memory once loaded, whether loading
// worked or not. `impl_->tls` changes only when everything succeeded, so a failure leaves the
// previous setting in place.
Status HttpServer::useTls(const std::string& certFile, const std::string& keyFile) {
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
  // A key protected by a passphrase is refused rather than asked for on the terminal.
  context->set_password_callback([](std::size_t, ssl::context::password_purpose) { return std::string(); });
  auto refused = [](const char* what, const std::string& file, const std::string& reason) {
    return makeError(ErrorCode::kInvalidArgument, std::string(what) + " (" + file + ") : " + reason);
  };
  auto chain = readPemFile(certFile);
  if (!chain) return refused("certificat TLS illisible", certFile, chain.error().message);
  beast::error_code ec;
  context->use_certificate_chain(asio::buffer(*chain), ec);
  if (ec) return refused("certificat TLS illisible", certFile, ec.message());
  auto key = readPemFile(keyFile);
  if (!key) return refused("clé privée TLS illisible", keyFile, key.error().message);
  context->use_private_key(asio::buffer(*key), ssl::context::pem, ec);
  OPENSSL_cleanse(key->data(), key->size());
  if (ec) return refused("clé privée TLS illisible", keyFile, ec.message());
  impl_->tls = std::move(context);
  return {};
}

// Only "localhost" is mapped; any other name that is not an IP literal fails as an invalid
// address.
Result<int> HttpServer::listen(const std::string& host, int port) {
  beast::error_code ec;
  auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) return makeError(ErrorCode::kInvalidArgument, "adresse invalide : " + host);
  auto bound = impl_->bind({address, static_cast<unsigned short>(port)}, impl_->tls);
  if (!bound)
    return makeError(ErrorCode::kUnavailable, "impossible d'écouter sur " + host + ":" +
                                                  std::to_string(port) + " : " +
                                                  bound.error().message);
  return bound;
}

Result<int> HttpServer::listenLoopback() {
  // A null context serves plain HTTP whatever `useTls` set.
  auto bound = impl_->bind({asio::ip::address_v4::loopback(), 0}, nullptr);
  if (!bound)
    return makeError(ErrorCode::kUnavailable,
                     "impossible d'écouter sur la boucle locale : " + bound.error().message);
  return bound;
}

// At least one thread. The work guard keeps them running while idle.
void HttpServer::start(int threads) {
  impl_->work.emplace(impl_->ioc.get_executor());
  for (int i = 0; i < std::max(1, threads); ++i) {
    impl_->threads.emplace_back([impl = impl_] { impl->ioc.run(); });
  }
}

void HttpServer::run(int threads) {
  start(threads);
  for (auto& t : impl_->threads) t.join();
  // Cleared so the destructor finds nothing left to join.
  impl_->threads.clear();
}

// Closing the acceptors and dropping the guard are posted for a server thread. `ioc.stop()` makes
// each `run()` return as soon as it can, so the threads end without waiting for open connections.
void HttpServer::stop() {
  asio::post(impl_->ioc, [impl = impl_] {
    beast::error_code ec;
    for (const auto& listener : impl->listeners) listener->acceptor.close(ec);
    impl->work.reset();
  });
  impl_->ioc.stop();
}

// The scheduler's strand runs on this server's threads; the wrapper marks it dead when destroyed.
std::unique_ptr<Scheduler> HttpServer::newScheduler() {
  return std::make_unique<OwnedStrandScheduler>(impl_->ioc);
}

}  // namespace troka::net
