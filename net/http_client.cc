// Outgoing HTTP and WebSocket on one network thread, written as Asio coroutines.
#include "net/http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <thread>

namespace troka::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t kBodyChunk = 64 * 1024;
constexpr std::uint64_t kResponseLimit = 1024ull * 1024 * 1024;

// The process's network thread. Never destroyed: handlers may still be queued at exit.
struct Runtime {
  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
  std::thread thread{[this] { io.run(); }};
};

Runtime& runtime() {
  static Runtime* instance = [] {
    auto* r = new Runtime;
    r->thread.detach();
    return r;
  }();
  return *instance;
}

Error networkError(const boost::system::error_code& ec) {
  if (ec == beast::error::timeout) return makeError(ErrorCode::kTimeout, "délai dépassé");
  return makeError(ErrorCode::kUnavailable, ec.message());
}

asio::awaitable<void> runRequest(ClientRequest request, ResponseHandler done) {
  auto parsed = parseUrl(request.url);
  if (!parsed) {
    done(parsed.error());
    co_return;
  }
  const http::verb verb = http::string_to_verb(request.method);
  if (verb == http::verb::unknown) {
    done(makeError(ErrorCode::kInvalidArgument, "méthode inconnue " + request.method));
    co_return;
  }
  auto executor = co_await asio::this_coro::executor;
  beast::tcp_stream stream(executor);
  tcp::resolver resolver(executor);
  Result<ClientResponse> outcome = makeError(ErrorCode::kInternal, "no answer");
  try {
    stream.expires_after(request.timeout);
    auto endpoints = co_await resolver.async_resolve(parsed->host, parsed->port, asio::use_awaitable);
    co_await stream.async_connect(endpoints, asio::use_awaitable);

    http::request<http::empty_body> head{verb, parsed->target, 11};
    head.set(http::field::host, parsed->host + ":" + parsed->port);
    head.set(http::field::user_agent, "troka");
    for (const auto& [name, value] : request.headers) head.set(name, value);
    if (!request.body.empty() || verb == http::verb::post || verb == http::verb::put ||
        verb == http::verb::patch) {
      head.content_length(request.body.size());
    }
    http::request_serializer<http::empty_body> serializer{head};
    co_await http::async_write_header(stream, serializer, asio::use_awaitable);
    const std::uint64_t total = request.body.size();
    std::uint64_t sent = 0;
    while (sent < total) {
      const std::size_t n = std::min<std::uint64_t>(kBodyChunk, total - sent);
      co_await asio::async_write(stream, asio::buffer(request.body.data() + sent, n),
                                 asio::use_awaitable);
      sent += n;
      if (request.onUploadProgress) request.onUploadProgress(sent, total);
    }

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(kResponseLimit);
    co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
    auto& response = parser.get();
    ClientResponse out;
    out.status = static_cast<int>(response.result_int());
    for (const auto& field : response) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(field.value());
    }
    out.body = std::move(response.body());
    outcome = std::move(out);
    boost::system::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  } catch (const boost::system::system_error& e) {
    outcome = networkError(e.code());
  }
  done(std::move(outcome));
}

class SocketImpl : public ClientSocket, public std::enable_shared_from_this<SocketImpl> {
 public:
  SocketImpl(ClientSocketHandlers handlers)
      : ws_(asio::make_strand(runtime().io)), handlers_(std::move(handlers)) {}

  void start(ParsedUrl url, std::vector<std::pair<std::string, std::string>> headers,
             std::chrono::milliseconds connectTimeout) {
    asio::co_spawn(ws_.get_executor(),
                   run(shared_from_this(), std::move(url), std::move(headers), connectTimeout),
                   asio::detached);
  }

  void send(std::string text) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->closed_) return;
      self->outbox_.push_back(std::move(text));
      if (self->open_ && !self->writing_) self->startWriting();
    });
  }

  void close() override {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      self->closed_ = true;
      self->outbox_.clear();
      boost::system::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(self->ws_).close();
    });
  }

 private:
  static asio::awaitable<void> run(std::shared_ptr<SocketImpl> self, ParsedUrl url,
                                   std::vector<std::pair<std::string, std::string>> headers,
                                   std::chrono::milliseconds connectTimeout) {
    try {
      tcp::resolver resolver(self->ws_.get_executor());
      auto& lowest = beast::get_lowest_layer(self->ws_);
      lowest.expires_after(connectTimeout);
      auto endpoints = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
      co_await lowest.async_connect(endpoints, asio::use_awaitable);
      lowest.expires_never();
      auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = connectTimeout;
      timeouts.idle_timeout = std::chrono::seconds(20);
      timeouts.keep_alive_pings = true;
      self->ws_.set_option(timeouts);
      self->ws_.set_option(websocket::stream_base::decorator(
          [headers](websocket::request_type& req) {
            req.set(http::field::user_agent, "troka");
            for (const auto& [name, value] : headers) req.set(name, value);
          }));
      self->ws_.read_message_max(64u << 20);
      co_await self->ws_.async_handshake(url.host + ":" + url.port, url.target,
                                         asio::use_awaitable);
      if (self->closed_) co_return;
      self->open_ = true;
      if (self->handlers_.onOpen) self->handlers_.onOpen();
      if (!self->outbox_.empty() && !self->writing_) self->startWriting();
      for (;;) {
        beast::flat_buffer buffer;
        co_await self->ws_.async_read(buffer, asio::use_awaitable);
        if (self->closed_) co_return;
        if (self->handlers_.onMessage) self->handlers_.onMessage(beast::buffers_to_string(buffer.data()));
      }
    } catch (const boost::system::system_error& e) {
      self->fail(e.code());
    }
  }

  void startWriting() {
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), writeLoop(shared_from_this()), asio::detached);
  }

  static asio::awaitable<void> writeLoop(std::shared_ptr<SocketImpl> self) {
    try {
      while (!self->outbox_.empty() && !self->closed_) {
        std::string frame = std::move(self->outbox_.front());
        self->outbox_.pop_front();
        self->ws_.text(true);
        co_await self->ws_.async_write(asio::buffer(frame), asio::use_awaitable);
      }
    } catch (const boost::system::system_error& e) {
      self->writing_ = false;
      self->fail(e.code());
      co_return;
    }
    self->writing_ = false;
  }

  void fail(const boost::system::error_code& ec) {
    if (closed_ || failed_) return;
    failed_ = true;
    closed_ = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).close();
    if (handlers_.onClose) handlers_.onClose(makeError(ErrorCode::kUnavailable, ec.message()));
  }

  websocket::stream<beast::tcp_stream> ws_;
  ClientSocketHandlers handlers_;
  std::deque<std::string> outbox_;
  bool open_ = false;
  bool writing_ = false;
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace

Result<ParsedUrl> parseUrl(const std::string& url) {
  std::string rest;
  if (url.rfind("http://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("ws://", 0) == 0) {
    rest = url.substr(5);
  } else {
    return makeError(ErrorCode::kInvalidArgument, "adresse non prise en charge : " + url);
  }
  ParsedUrl out;
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  const auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    out.host = authority.substr(0, colon);
    out.port = authority.substr(colon + 1);
  } else {
    out.host = authority;
    out.port = "80";
  }
  if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  if (out.host.empty() || out.port.empty())
    return makeError(ErrorCode::kInvalidArgument, "adresse incomplète : " + url);
  return out;
}

void sendRequest(ClientRequest request, ResponseHandler done) {
  asio::co_spawn(asio::make_strand(runtime().io),
                 runRequest(std::move(request), std::move(done)), asio::detached);
}

std::shared_ptr<ClientSocket> openSocket(const std::string& url,
                                         std::vector<std::pair<std::string, std::string>> headers,
                                         ClientSocketHandlers handlers,
                                         std::chrono::milliseconds connectTimeout) {
  auto parsed = parseUrl(url);
  if (!parsed) {
    // A bad address is reported like any other failure, on the network thread.
    asio::post(runtime().io, [onClose = handlers.onClose, error = parsed.error()] {
      if (onClose) onClose(error);
    });
    auto socket = std::make_shared<SocketImpl>(ClientSocketHandlers{});
    socket->close();
    return socket;
  }
  auto socket = std::make_shared<SocketImpl>(std::move(handlers));
  socket->start(std::move(*parsed), std::move(headers), connectTimeout);
  return socket;
}

}  // namespace troka::net
