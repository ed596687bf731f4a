// Outgoing HTTP and WebSocket on one network thread, written as Asio coroutines.
#include "net/http_client.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include "net/pem_file.h"

namespace troka::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// The body goes out in pieces of this size, with one onUploadProgress call after each: 200 KiB
// gives four calls, at 64, 128, 192 and 200 KiB.
constexpr std::size_t kBodyChunk = 64 * 1024;
// The parser fails any answer whose body exceeds 1 GiB, and that failure reaches the caller as a
// network error.
constexpr std::uint64_t kResponseLimit = 1024ull * 1024 * 1024;

// The process's network thread. Never destroyed: handlers may still be queued at exit.
struct Runtime {
  // The concurrency hint of 1 matches the single thread that runs this context.
  asio::io_context io{1};
  // Without the guard, io.run() would return as soon as no request is pending, and the thread
  // would end between requests.
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
  // Members initialise in declaration order, so the thread starts only once io and guard exist.
  std::thread thread{[this] { io.run(); }};
};

Runtime& runtime() {
  // Function-local static initialisation runs once even with concurrent callers; the detached
  // thread is never joined and the Runtime is never deleted, so no destructor runs at exit.
  static Runtime* instance = [] {
    auto* r = new Runtime;
    r->thread.detach();
    return r;
  }();
  return *instance;
}

// beast::error::timeout comes from the tcp_stream's deadline; every other network failure is
// reported as kUnavailable with the system's message.
Error networkError(const boost::system::error_code& ec) {
  if (ec == beast::error::timeout) return makeError(ErrorCode::kTimeout, "délai dépassé");
  return makeError(ErrorCode::kUnavailable, ec.message());
}

// The client side of TLS: the system's authorities, plus those of setExtraCaFile. Connections keep
// the context they started with; a new setting applies to the next ones.
Result<std::shared_ptr<ssl::context>> makeTlsContext(const std::string& extraCaFile) {
  auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
  // Servers offering only protocols older than TLS 1.2 are refused.
  SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
  context->set_verify_mode(ssl::verify_peer);
  boost::system::error_code ec;
  context->set_default_verify_paths(ec);
  if (ec)
    return makeError(ErrorCode::kUnavailable,
                     "autorités de certification du système illisibles : " + ec.message());
  if (!extraCaFile.empty()) {
    auto authorities = readPemFile(extraCaFile);
    // Either a file that cannot be read or bytes OpenSSL rejects make the whole setting fail, and
    // the message comes from whichever step failed.
    if (authorities) context->add_certificate_authority(asio::buffer(*authorities), ec);
    if (!authorities || ec)
      return makeError(ErrorCode::kInvalidArgument,
                       "autorités de certification illisibles (" + extraCaFile + ") : " +
                           (authorities ? ec.message() : authorities.error().message));
  }
  return context;
}

struct TlsSetting {
  std::mutex mutex;
  std::shared_ptr<ssl::context> context;  // made at the first TLS connection when not set
};

TlsSetting& tlsSetting() {
  static TlsSetting* setting = new TlsSetting;  // never destroyed, like the network thread
  return *setting;
}

// The default context is built lazily under the mutex, and every later connection shares the same
// one until setExtraCaFile replaces it; a failure is not stored, so the next call tries again.
Result<std::shared_ptr<ssl::context>> tlsContext() {
  TlsSetting& setting = tlsSetting();
  std::lock_guard lock(setting.mutex);
  if (!setting.context) {
    auto made = makeTlsContext("");
    if (!made) return made.error();
    setting.context = *made;
  }
  return setting.context;
}

// Names the server this connection expects: SNI for a host name, and the name or address the
// certificate must carry, checked by OpenSSL while it verifies the chain. A name OpenSSL cannot
// take fails the connection rather than leave the certificate's name unchecked.
Status expectServer(TlsStream& stream, const std::string& host) {
  SSL* ssl = stream.native_handle();
  boost::system::error_code notAnAddress;
  // make_address succeeds only for a literal IPv4 or IPv6 address; an error here means the host is
  // treated as a name.
  asio::ip::make_address(host, notAnAddress);
  // A name gets SNI plus SSL_set1_host, so verification checks the certificate's DNS names; an
  // address gets no SNI, which carries only host names, and is set as the IP the certificate must
  // list.
  const bool named = notAnAddress ? SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 &&
                                        SSL_set1_host(ssl, host.c_str()) == 1
                                  : X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  if (!named)
    return makeError(ErrorCode::kInvalidArgument, "nom de serveur inutilisable en TLS : " + host);
  return {};
}

// Why OpenSSL refused the certificate of `host`, in words the user can act on; OpenSSL's own
// reason for the rarer cases.
std::string refusalReason(long verdict, const std::string& host) {
  switch (verdict) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_CERT_UNTRUSTED:
      return "il n'est signé par aucune autorité de certification reconnue par cet appareil. Si "
             "le club signe lui-même ses certificats, donnez son autorité (TROKA_CA_FILE).";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "il n'est pas établi pour « " + host + " ». Vérifiez l'adresse du serveur.";
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "il a expiré.";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "il n'est pas encore valable (vérifiez l'horloge de cet appareil).";
    case X509_V_ERR_CERT_REVOKED:
      return "il a été révoqué.";
    default:
      return std::string("il n'est pas valable (") + X509_verify_cert_error_string(verdict) + ").";
  }
}

// A failed TLS handshake with `host`: the certificate refused, and why, or the network's error.
Error handshakeError(TlsStream& stream, const std::string& host,
                     const boost::system::error_code& ec) {
  // A refused chain also surfaces as a handshake error, so the verification result is read first;
  // only when the certificate passed is the network blamed.
  const long verdict = SSL_get_verify_result(stream.native_handle());
  if (verdict != X509_V_OK)
    return makeError(ErrorCode::kUnavailable,
                     "Certificat du serveur refusé : " + refusalReason(verdict, host));
  Error error = networkError(ec);
  // A timeout keeps its own message without the prefix.
  if (error.code == ErrorCode::kUnavailable)
    error.message = "connexion sécurisée impossible : " + error.message;
  return error;
}

// Writes `request` on a connected stream and reads the answer.
template <class Stream>
asio::awaitable<ClientResponse> exchange(Stream& stream, const ClientRequest& request,
                                         const ParsedUrl& url, http::verb verb) {
  // The request is HTTP/1.1; its Host header always carries the port, even the default one.
  http::request<http::empty_body> head{verb, url.target, 11};
  head.set(http::field::host, url.host + ":" + url.port);
  head.set(http::field::user_agent, "troka");
  for (const auto& [name, value] : request.headers) head.set(name, value);
  // POST, PUT and PATCH send Content-Length even with an empty body ("Content-Length: 0"); other
  // methods send it only when there is a body.
  if (!request.body.empty() || verb == http::verb::post || verb == http::verb::put ||
      verb == http::verb::patch) {
    head.content_length(request.body.size());
  }
  // Only the head goes through the serializer; the body bytes follow it raw in chunks, so progress
  // can be reported between writes.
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
  // Names are lower-cased so lookups ignore case; a header repeated in the answer keeps only its
  // last value.
  for (const auto& field : response) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(field.value());
  }
  out.body = std::move(response.body());
  co_return out;
}

asio::awaitable<void> runRequest(ClientRequest request, ResponseHandler done) {
  auto parsed = parseUrl(request.url);
  if (!parsed) {
    done(parsed.error());
    co_return;
  }
  // Unknown methods are rejected before any connection is made.
  const http::verb verb = http::string_to_verb(request.method);
  if (verb == http::verb::unknown) {
    done(makeError(ErrorCode::kInvalidArgument, "méthode inconnue " + request.method));
    co_return;
  }
  std::shared_ptr<ssl::context> context;
  // The TLS context is taken once, so a setExtraCaFile during this request applies only to later
  // ones.
  if (parsed->tls) {
    auto made = tlsContext();
    if (!made) {
      done(made.error());
      co_return;
    }
    context = *made;
  }
  auto executor = co_await asio::this_coro::executor;
  beast::tcp_stream stream(executor);
  tcp::resolver resolver(executor);
  // Every path through the try or the catch below overwrites this placeholder before done runs.
  Result<ClientResponse> outcome = makeError(ErrorCode::kInternal, "no answer");
  try {
    // One deadline, set once and not renewed, bounds the stream's connect, TLS handshake and
    // exchange together.
    stream.expires_after(request.timeout);
    auto endpoints = co_await resolver.async_resolve(parsed->host, parsed->port, asio::use_awaitable);
    co_await stream.async_connect(endpoints, asio::use_awaitable);
    if (!context) {
      outcome = co_await exchange(stream, request, *parsed, verb);
      boost::system::error_code ignored;
      // The answer has already been read, so a failed shutdown changes nothing.
      stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    } else {
      // The TLS stream takes over the connected tcp_stream; the plain `stream` is not used again.
      TlsStream tls(std::move(stream), *context);
      if (auto named = expectServer(tls, parsed->host); !named) {
        outcome = named.error();
      } else {
        boost::system::error_code handshake;
        // redirect_error returns a failed handshake as a code instead of an exception, so
        // handshakeError can still ask OpenSSL for its verification result.
        co_await tls.async_handshake(ssl::stream_base::client,
                                     asio::redirect_error(asio::use_awaitable, handshake));
        if (handshake) {
          outcome = handshakeError(tls, parsed->host, handshake);
        } else {
          // Once read, the answer is complete: the connection simply closes, without waiting
          // for the server's TLS goodbye.
          outcome = co_await exchange(tls, request, *parsed, verb);
        }
      }
    }
  } catch (const boost::system::system_error& e) {
    // Resolve, connect and exchange failures throw, and become kTimeout or kUnavailable.
    outcome = networkError(e.code());
  }
  // done runs once per request, on the network thread.
  done(std::move(outcome));
}

// One client WebSocket over plain TCP or, when `Tls`, over TLS.
template <bool Tls>
class SocketImpl : public ClientSocket, public std::enable_shared_from_this<SocketImpl<Tls>> {
  using Next = std::conditional_t<Tls, TlsStream, beast::tcp_stream>;

 public:
  // The requires clauses pick the constructor that matches Tls; each socket gets its own strand,
  // so its handlers and its state changes never run concurrently.
  explicit SocketImpl(ClientSocketHandlers handlers)
    requires(!Tls)
      : ws_(asio::make_strand(runtime().io)), handlers_(std::move(handlers)) {}
  // context_ is declared before ws_ and so initialised first; ws_ is built from *context_.
  SocketImpl(ClientSocketHandlers handlers, std::shared_ptr<ssl::context> context)
    requires Tls
      : context_(std::move(context)),
        ws_(asio::make_strand(runtime().io), *context_),
        handlers_(std::move(handlers)) {}

  void start(ParsedUrl url, std::vector<std::pair<std::string, std::string>> headers,
             std::chrono::milliseconds connectTimeout) {
    // The coroutine holds a shared_ptr to the socket, keeping it alive while it runs even after
    // the caller drops its own; shared_from_this needs the object to be owned by a shared_ptr, as
    // openSocket's make_shared ensures.
    asio::co_spawn(ws_.get_executor(),
                   run(this->shared_from_this(), std::move(url), std::move(headers), connectTimeout),
                   asio::detached);
  }

  void send(std::string text) override {
    // Posting to the strand lets send be called from any thread while outbox_ and the flags are
    // touched only on the strand; frames sent before the handshake wait in outbox_.
    asio::post(ws_.get_executor(), [self = this->shared_from_this(), text = std::move(text)]() mutable {
      if (self->closed_) return;
      self->outbox_.push_back(std::move(text));
      // writing_ keeps to one write loop at a time; a loop already running picks up the new frame.
      if (self->open_ && !self->writing_) self->startWriting();
    });
  }

  void close() override {
    asio::post(ws_.get_executor(), [self = this->shared_from_this()] {
      // closed_ is set first, so reads and writes that fail once the socket is shut find it set:
      // fail() returns early and onClose is not called.
      self->closed_ = true;
      self->outbox_.clear();
      boost::system::error_code ignored;
      // Shutting down and closing the TCP socket ends any pending read or write with an error.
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
      // This deadline bounds resolving, connecting and the TLS handshake; expires_never below
      // turns it off, and from then on the websocket stream's own timeouts apply to the long-lived
      // connection.
      lowest.expires_after(connectTimeout);
      auto endpoints = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
      co_await lowest.async_connect(endpoints, asio::use_awaitable);
      if constexpr (Tls) {
        if (auto named = expectServer(self->ws_.next_layer(), url.host); !named) {
          self->fail(named.error());
          co_return;
        }
        boost::system::error_code handshake;
        co_await self->ws_.next_layer().async_handshake(
            ssl::stream_base::client, asio::redirect_error(asio::use_awaitable, handshake));
        if (handshake) {
          self->fail(handshakeError(self->ws_.next_layer(), url.host, handshake));
          co_return;
        }
      }
      lowest.expires_never();
      auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
      timeouts.handshake_timeout = connectTimeout;
      // With keep-alive pings, Beast pings after half the idle time and fails the read once 20 s
      // pass without hearing from the server, so a cut network ends in fail() and onClose.
      timeouts.idle_timeout = std::chrono::seconds(20);
      timeouts.keep_alive_pings = true;
      self->ws_.set_option(timeouts);
      // The decorator copies `headers` and adds them to the upgrade request.
      self->ws_.set_option(websocket::stream_base::decorator(
          [headers](websocket::request_type& req) {
            req.set(http::field::user_agent, "troka");
            for (const auto& [name, value] : headers) req.set(name, value);
          }));
      // A message larger than 64 MiB fails the read, and with it the connection.
      self->ws_.read_message_max(64u << 20);
      co_await self->ws_.async_handshake(url.host + ":" + url.port, url.target,
                                         asio::use_awaitable);
      // A close() that arrived during connection means onOpen never runs.
      if (self->closed_) co_return;
      self->open_ = true;
      if (self->handlers_.onOpen) self->handlers_.onOpen();
      // Frames queued before the connection opened go out now, in order.
      if (!self->outbox_.empty() && !self->writing_) self->startWriting();
      for (;;) {
        beast::flat_buffer buffer;
        co_await self->ws_.async_read(buffer, asio::use_awaitable);
        // A read that completes after close() delivers nothing.
        if (self->closed_) co_return;
        if (self->handlers_.onMessage) self->handlers_.onMessage(beast::buffers_to_string(buffer.data()));
      }
    } catch (const boost::system::system_error& e) {
      // Any read failure, a close by the server included, reaches onClose through fail() unless
      // close() came first.
      self->fail(networkError(e.code()));
    }
  }

  void startWriting() {
    writing_ = true;
    // Writes run as a separate coroutine next to the read loop, with at most one read and one
    // write pending at a time.
    asio::co_spawn(ws_.get_executor(), writeLoop(this->shared_from_this()), asio::detached);
  }

  static asio::awaitable<void> writeLoop(std::shared_ptr<SocketImpl> self) {
    try {
      // The loop also drains frames pushed while a write was awaited, since send sees writing_ set
      // and only appends.
      while (!self->outbox_.empty() && !self->closed_) {
        std::string frame = std::move(self->outbox_.front());
        self->outbox_.pop_front();
        self->ws_.text(true);
        co_await self->ws_.async_write(asio::buffer(frame), asio::use_awaitable);
      }
    } catch (const boost::system::system_error& e) {
      // writing_ is cleared before fail() so the state stays consistent even though the socket is
      // now closed.
      self->writing_ = false;
      self->fail(networkError(e.code()));
      co_return;
    }
    self->writing_ = false;
  }

  // The connection failed: onClose hears why, as kUnavailable (a timeout included).
  void fail(Error error) {
    // Only the first failure is reported, and none after an explicit close().
    if (closed_ || failed_) return;
    failed_ = true;
    closed_ = true;
    // Closing the socket ends the other pending operation, which then finds closed_ set.
    beast::get_lowest_layer(ws_).close();
    // The code is forced to kUnavailable, so a timeout reaches onClose as kUnavailable too.
    error.code = ErrorCode::kUnavailable;
    if (handlers_.onClose) handlers_.onClose(std::move(error));
  }

  std::shared_ptr<ssl::context> context_;  // outlives ws_, which uses it
  websocket::stream<Next> ws_;
  ClientSocketHandlers handlers_;
  std::deque<std::string> outbox_;
  bool open_ = false;
  bool writing_ = false;
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace

Result<ParsedUrl> parseUrl(const std::string& url) {
  static const struct {
    const char* prefix;
    bool tls;
  } kSchemes[] = {{"http://", false}, {"ws://", false}, {"https://", true}, {"wss://", true}};
  ParsedUrl out;
  std::string rest;
  bool known = false;
  for (const auto& scheme : kSchemes) {
    // rfind(prefix, 0) == 0 is a starts-with test; schemes match case-sensitively.
    if (url.rfind(scheme.prefix, 0) == 0) {
      rest = url.substr(std::string_view(scheme.prefix).size());
      out.tls = scheme.tls;
      known = true;
      break;
    }
  }
  if (!known) return makeError(ErrorCode::kInvalidArgument, "adresse non prise en charge : " + url);
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  out.target = slash == std::string::npos ? "/" : rest.substr(slash);
  const auto colon = authority.rfind(':');
  const auto bracket = authority.rfind(']');  // [::1]:8443
  // A colon counts as the port separator only after the last ']': "[::1]:8443" gives host "[::1]"
  // and port "8443", while "[::1]" alone keeps its default port.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    out.host = authority.substr(0, colon);
    out.port = authority.substr(colon + 1);
  } else {
    out.host = authority;
    out.port = out.tls ? "443" : "80";
  }
  // The brackets of an IPv6 literal are removed, leaving "::1" for the resolver and for
  // certificate checks.
  if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  if (out.host.empty() || out.port.empty())
    return makeError(ErrorCode::kInvalidArgument, "adresse incomplète : " + url);
  return out;
}

Status setExtraCaFile(const std::string& path) {
  // The new context is built outside the lock and swapped in only on success, so a bad file leaves
  // the previous setting; "" builds a context with the system's authorities alone.
  auto context = makeTlsContext(path);
  if (!context) return context.error();
  TlsSetting& setting = tlsSetting();
  std::lock_guard lock(setting.mutex);
  setting.context = *context;
  return {};
}

void sendRequest(ClientRequest request, ResponseHandler done) {
  // Each request runs on its own strand of the network thread.
  asio::co_spawn(asio::make_strand(runtime().io),
                 runRequest(std::move(request), std::move(done)), asio::detached);
}

namespace {

// A socket that never opens: `error` reaches onClose on the network thread, like any failure.
std::shared_ptr<ClientSocket> failedSocket(Error error, std::function<void(Error)> onClose) {
  // onClose is posted rather than called, so it runs on the network thread after openSocket has
  // returned.
  asio::post(runtime().io, [onClose = std::move(onClose), error = std::move(error)] {
    if (onClose) onClose(error);
  });
  // The returned socket is closed at once; its close is queued first on its strand, so later send
  // calls are dropped.
  auto socket = std::make_shared<SocketImpl<false>>(ClientSocketHandlers{});
  socket->close();
  return socket;
}

}  // namespace

std::shared_ptr<ClientSocket> openSocket(const std::string& url,
                                         std::vector<std::pair<std::string, std::string>> headers,
                                         ClientSocketHandlers handlers,
                                         std::chrono::milliseconds connectTimeout) {
  auto parsed = parseUrl(url);
  // An unusable address or TLS context yields a socket that only reports the error.
  if (!parsed) return failedSocket(parsed.error(), std::move(handlers.onClose));
  if (parsed->tls) {
    auto context = tlsContext();
    if (!context) return failedSocket(context.error(), std::move(handlers.onClose));
    // The TLS context is taken now; a later setExtraCaFile does not affect this socket.
    auto socket = std::make_shared<SocketImpl<true>>(std::move(handlers), *context);
    socket->start(std::move(*parsed), std::move(headers), connectTimeout);
    return socket;
  }
  auto socket = std::make_shared<SocketImpl<false>>(std::move(handlers));
  socket->start(std::move(*parsed), std::move(headers), connectTimeout);
  return socket;
}

}  // namespace troka::net
