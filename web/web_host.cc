#include "web/web_host.h"

#include <sodium.h>

#include <map>
#include <mutex>

#include "base/html.h"
#include "base/log.h"
#include "core/boot_overlay.h"
#include "core/club/builtin_clubs.h"
#include "core/club/club_branding.h"
#include "core/club/club_refresh.h"
#include "core/page_protocol.h"
#include "pageAssets.h"
#include "web/static_files.h"

namespace troka::web {
namespace {

constexpr const char* kDeviceCookie = "troka_device";

std::string randomId() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[33];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool isDeviceId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Sends a core's messages to the socket of its page.
class SocketSink : public PageSink {
 public:
  explicit SocketSink(std::shared_ptr<net::WebSocketConnection> socket) : socket_(std::move(socket)) {}
  void send(std::string message) override { socket_->send(std::move(message)); }

 private:
  std::shared_ptr<net::WebSocketConnection> socket_;
};

}  // namespace

// One page load: its core and everything the core runs on. Touched only on `scheduler`, except
// for the fields the host's mutex guards.
struct PageCore {
  std::unique_ptr<Scheduler> scheduler;
  std::unique_ptr<LocalStore> store;
  std::unique_ptr<Core> core;
  std::shared_ptr<SocketSink> sink;
  TimerId graceTimer = 0;
  std::uint64_t connection = 0;  // which socket currently owns the page
};

struct WebHost::Impl : std::enable_shared_from_this<Impl> {
  net::HttpServer& server;
  std::shared_ptr<SqliteLocalDatabase> localDb;
  WebHostOptions options;
  std::string entryPage;
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<PageCore>> pages;  // "device/page" → core
  std::uint64_t nextConnection = 1;

  Impl(net::HttpServer& s, std::shared_ptr<SqliteLocalDatabase> db, WebHostOptions o)
      : server(s), localDb(std::move(db)), options(std::move(o)) {
    // A club's own server answers to names of its own: there the club follows the account.
    options.core.host.clubFollowsAccount = true;
    entryPage = renderEntryPage(options.core);
  }

  void serveFile(const net::HttpRequest& req, const net::Respond& respond) {
    if (req.method != "GET" && req.method != "HEAD") {
      respond(net::HttpResponse::text(405, "Méthode non autorisée."));
      return;
    }
    std::string path = req.path.substr(1);
    if (path == "manifest.json") return respond(manifest(req));
    // The club's set-up page is a page of the application, answered by the entry page too.
    if (!path.empty() && path != "index.html" && "/" + path != kSetupPage) {
      if (auto res = serveEmbedded(req, path)) return respond(std::move(*res));
      // A path with an extension that we do not have is a missing file; any other path is an
      // address of the application, answered by the entry page (which may redirect).
      const auto slash = path.find_last_of('/');
      if (path.find('.', slash == std::string::npos ? 0 : slash) != std::string::npos &&
          path.rfind("app.html", 0) != 0) {
        return respond(net::HttpResponse::text(404, "Fichier introuvable."));
      }
    }
    auto res = net::HttpResponse::text(200, entryPage, "text/html; charset=utf-8");
    res.setHeader("Cache-Control", "no-cache");
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setHeader("Referrer-Policy", "same-origin");
    res.setHeader("Content-Security-Policy",
                  "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
                  "img-src 'self' data: blob: https: http:; media-src 'self' blob: https: http:; "
                  "connect-src 'self' ws: wss: https: http:; frame-ancestors 'self'");
    if (!isDeviceId(req.cookie(kDeviceCookie))) {
      // Reached over HTTPS, the browser keeps the cookie off plain HTTP.
      const bool https = req.origin().rfind("https://", 0) == 0;
      res.setHeader("Set-Cookie", std::string(kDeviceCookie) + "=" + randomId() +
                                      "; Path=/; Max-Age=63072000; SameSite=Lax; HttpOnly" +
                                      (https ? "; Secure" : ""));
    }
    respond(std::move(res));
  }

  // The installable-application description of the club named by ?club=, else the product's.
  net::HttpResponse manifest(const net::HttpRequest& req) {
    const std::string club = req.queryParam("club");
    ClubConfig config = neutralClubConfig();
    if (const ClubConfig* builtin = builtinClub(club)) config = *builtin;
    const std::string origin = req.origin();
    TROKA_I18N i18n;
    auto res = net::HttpResponse::text(200, buildWebManifest(config, origin, i18n).dump(),
                                       "application/manifest+json");
    res.setHeader("Cache-Control", "public, max-age=3600");
    return res;
  }

  net::WebSocketHandlers acceptSocket(const net::HttpRequest& req,
                                      std::shared_ptr<net::WebSocketConnection> socket) {
    std::string device = req.cookie(kDeviceCookie);
    if (!isDeviceId(device)) device = "anonymous-" + randomId();  // storage lasts this page only
    auto state = std::make_shared<std::pair<std::shared_ptr<PageCore>, std::uint64_t>>();
    {
      std::lock_guard lock(mutex);
      state->second = nextConnection++;
    }
    auto self = shared_from_this();
    net::WebSocketHandlers handlers;
    // As the server saw the upgrade (its Host header and scheme), not as the page reports it.
    const std::string origin = req.origin();
    handlers.onMessage = [self, device, socket, state, origin](std::string message) {
      if (!state->first) {
        // The first frame must be the hello naming the page.
        PageMessage hello = parsePageMessage(message);
        if (hello.type != PageMessage::Type::kHello) {
          socket->close();
          return;
        }
        state->first = self->attach(device, hello.hello.page, socket, state->second, origin);
      }
      auto page = state->first;
      page->scheduler->post([page, message = std::move(message)] { page->core->handleMessage(message); });
    };
    handlers.onClose = [self, device, state] {
      if (state->first) self->release(state->first, state->second);
    };
    return handlers;
  }

  std::shared_ptr<PageCore> attach(const std::string& device, const std::string& pageId,
                                   std::shared_ptr<net::WebSocketConnection> socket,
                                   std::uint64_t connection, const std::string& origin) {
    std::shared_ptr<PageCore> page;
    {
      std::lock_guard lock(mutex);
      auto& slot = pages[device + "/" + pageId];
      if (!slot) {
        slot = std::make_shared<PageCore>();
        slot->scheduler = server.newScheduler();
        slot->store = localDb->store(device, options.storeQuotaBytes);
      }
      page = slot;
    }
    auto sink = std::make_shared<SocketSink>(std::move(socket));
    page->scheduler->post([page, connection, sink, device, origin, self = shared_from_this()] {
      if (!page->core) {
        CoreSettings settings = self->options.core;
        if (self->options.cloudOnPageOrigin) settings.cloudPublicUrl = origin;
        // A device known by its cookie keeps its cloud cache; a cookieless page's lasts the page.
        if (!self->options.cloudCacheDir.empty() && isDeviceId(device))
          settings.cloudCacheFile = self->options.cloudCacheDir + "/" + device + ".sqlite";
        page->core = std::make_unique<Core>(*page->scheduler, *page->store, std::move(settings));
      }
      page->scheduler->cancel(page->graceTimer);
      page->graceTimer = 0;
      page->connection = connection;
      page->sink = sink;
      page->core->attach(page->sink.get());
    });
    return page;
  }

  void release(const std::shared_ptr<PageCore>& page, std::uint64_t connection) {
    auto self = shared_from_this();
    page->scheduler->post([self, page, connection] {
      if (page->connection != connection) return;  // a newer socket owns the page already
      page->core->detach();
      page->sink.reset();
      page->graceTimer = page->scheduler->after(
          std::chrono::duration_cast<Millis>(self->options.grace), [self, page] { self->destroy(page); });
    });
  }

  // Runs on the page's scheduler. The core goes first (its timers die with it); the scheduler
  // itself is released after this callback returns.
  void destroy(const std::shared_ptr<PageCore>& page) {
    page->core.reset();
    std::lock_guard lock(mutex);
    for (auto it = pages.begin(); it != pages.end(); ++it) {
      if (it->second == page) {
        pages.erase(it);
        break;
      }
    }
  }
};

WebHost::WebHost(net::HttpServer& server, std::shared_ptr<SqliteLocalDatabase> localDb,
                 WebHostOptions options)
    : impl_(std::make_shared<Impl>(server, std::move(localDb), std::move(options))) {
  if (sodium_init() < 0) log::error("web", "libsodium indisponible");
}

WebHost::~WebHost() = default;

void WebHost::registerRoutes() {
  auto impl = impl_;
  impl->server.route("*", "/", [impl](const net::HttpRequest& req, net::Respond respond) {
    impl->serveFile(req, respond);
  });
  impl->server.webSocket("/ws", [impl](const net::HttpRequest& req,
                                       std::shared_ptr<net::WebSocketConnection> socket) {
    return impl->acceptSocket(req, std::move(socket));
  }, net::WebSocketLimits{.maxMessageBytes = kMaxPageMessageBytes});
}

void WebHost::setCloudUrl(std::string url, bool onPageOrigin) {
  std::lock_guard lock(impl_->mutex);
  impl_->options.core.cloudUrl = std::move(url);
  impl_->options.cloudOnPageOrigin = onPageOrigin;
}

std::size_t WebHost::liveCores() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->pages.size();
}

std::string renderEntryPage(const CoreSettings& settings) {
  const EmbeddedFile* file = findEmbedded(pageAssets(), "index.html");
  std::string page = file ? embeddedContent(*file) : std::string();
  Html splash;
  renderSplash(splash, BootOverlay::State::kShown, false, "Connexion en cours…");
  const std::string marker = "<!--troka:splash-->";
  const auto at = page.find(marker);
  if (at != std::string::npos) page.replace(at, marker.size(), splash.str());
  return page;
}

}  // namespace troka::web
