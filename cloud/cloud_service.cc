/*
 * Builds the whole cloud service from CloudOptions. `open` picks a SQLite or PostgreSQL engine,
 * opens the token signer against it, constructs the Service and, when asked, seeds the
 * demonstration. The Service constructor wires documents, accounts, the invitation outbox and the
 * listen hub onto that one engine, and fills the function registry; storage and its functions
 * exist only with a data folder. It also starts the hub and the scheduled publisher.
 * `registerRoutes` attaches the HTTP routes, which all authenticate through one path: API key,
 * then bearer token, then administrator token or identity token. `shutdown` stops the workers
 * before closing the engine.
 */
#include "cloud/cloud_service.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "base/log.h"
#include "cloud/accounts.h"
#include "cloud/accounts_http.h"
#include "cloud/club_admin_functions.h"
#include "cloud/club_import_functions.h"
#include "cloud/club_move.h"
#include "cloud/demo_seed.h"
#include "cloud/documents.h"
#include "cloud/documents_http.h"
#include "cloud/engine.h"
#include "cloud/face_functions.h"
#include "cloud/functions_http.h"
#include "cloud/invite_functions.h"
#include "cloud/listen_hub.h"
#include "cloud/local_club_function.h"
#include "cloud/club_presentation_function.h"
#include "cloud/calendar_functions.h"
#include "cloud/gif_functions.h"
#include "cloud/message_functions.h"
#include "cloud/scheduled_publisher.h"
#include "cloud/my_account_functions.h"
#include "cloud/player_card_functions.h"
#include "cloud/storage.h"
#include "cloud/storage_http.h"
#include "cloud/tokens.h"
#include "cloud/trombinoscope_function.h"

namespace troka::cloud {
namespace {

// The GIF service's settings: the options, else the environment.
GifServiceSettings gifSettings(const CloudOptions& options) {
  // A non-empty option wins over its environment variable. An empty URL leaves the settings'
  // default base URL in place.
  GifServiceSettings settings;
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  settings.apiKey = options.gifApiKey.empty() ? env("TROKA_GIPHY_KEY") : options.gifApiKey;
  const std::string url = options.gifApiUrl.empty() ? env("TROKA_GIPHY_URL") : options.gifApiUrl;
  if (!url.empty()) settings.baseUrl = url;
  return settings;
}

// Without a data folder the outbox path is empty.
std::string outboxFolder(const CloudOptions& options) {
  if (options.dataDir.empty()) return "";
  return (std::filesystem::path(options.dataDir) / "outbox").string();
}

class Service : public CloudService {
 public:
  // Members are built in declaration order, and each one here uses only members declared above it:
  // documents and accounts need `*engine_`, and the hub's callback needs `accounts_` and
  // `options_`. The body reads `options_`, because the `options` parameter has already been moved
  // from.
  Service(CloudOptions options, std::unique_ptr<Engine> engine, std::unique_ptr<TokenSigner> signer)
      : options_(std::move(options)),
        engine_(std::move(engine)),
        signer_(std::move(signer)),
        documents_(*engine_, options_.projectId, options_.maxDocumentBytes),
        accounts_(*engine_, *signer_, options_.projectId, outboxFolder(options_),
                  MailSettings{options_.smtpUrl, options_.mailFrom}),
        outbox_(outboxFolder(options_), MailSettings{options_.smtpUrl, options_.mailFrom}),
        hub_(*engine_, documents_,
             [this](const std::string& token) { return verifyToken(token); }) {
    // Makes the demonstration account unchangeable through the account API.
    if (options_.demo) accounts_.setReadOnlyAccount(options_.demo->email);
    // Tells a caller who the service takes him for: a check for clients and operators.
    functions_.registerFunction("whoami", [](const Caller& caller, const Json&) -> Result<Json> {
      if (!caller.signedIn()) return makeError(ErrorCode::kUnauthenticated, "Sign in first.");
      return Json{{"uid", caller.uid}, {"email", caller.email}, {"admin", caller.admin}};
    });
    registerInviteFunctions(functions_, *engine_,
                            [this](const std::string& club, const std::string& uid) {
                              return documents_.memberFacts(club, uid);
                            },
                            InviteMailing{options_.appUrl, &outbox_});
    // A failure here is only logged, and the service runs without shared player cards.
    if (const Status cards = registerPlayerCardFunctions(
            functions_, *engine_,
            [this](const std::string& club, const std::string& uid) {
              return documents_.memberFacts(club, uid);
            },
            options_.appUrl);
        !cards) {
      log::error("cloud", "shared player cards unavailable: " + cards.error().message);
    }
    registerClubAdminFunctions(functions_, *engine_, memberLookup(), systemMicros);
    registerMessageFunctions(functions_, *engine_, memberLookup());
    registerGifFunctions(functions_, memberLookup(), gifSettings(options_));
    registerCalendarFunctions(functions_, memberLookup());
    registerClubPresentationFunction(functions_, *engine_);
    // Face detection is optional: with no cascade file the functions are simply not registered.
    if (auto detector = FaceDetector::load(FaceDetector::defaultCascadeFile())) {
      registerFaceFunctions(functions_, std::move(*detector));
    } else {
      log::warn("cloud", "face detection unavailable: " + detector.error().message);
    }
    // The trombinoscope needs storage, so it is registered only here. Later registrations get
    // `storage_.get()`, which is null without a data folder.
    if (!options_.dataDir.empty()) {
      storage_ = std::make_unique<Storage>(
          *engine_, (std::filesystem::path(options_.dataDir) / "storage").string(),
          [this](const std::string& club, const std::string& uid) {
            return documents_.memberFacts(club, uid);
          },
          options_.storageQuotaPerClub);
      registerTrombinoscopeFunction(
          functions_, *engine_, *storage_,
          [this](const std::string& club, const std::string& uid) {
            return documents_.memberFacts(club, uid);
          },
          options_.projectId + ".appspot.com");
    }
    registerMyAccountFunctions(functions_, *engine_, memberLookup(), accounts_, storage_.get(),
                               options_.projectId + ".appspot.com");
    // The demonstration's club ids are reserved, so a locally created club cannot take them. Club
    // moves exist only in this mode.
    if (options_.localClubCreation) {
      std::set<std::string> reserved;
      if (options_.demo) {
        for (const Json& club : options_.demo->clubs) reserved.insert(club.value("clubId", ""));
      }
      registerLocalClubFunction(functions_, *engine_, reserved);
      moves_ = std::make_unique<ClubMoves>(*engine_, storage_.get(),
                                           options_.projectId + ".appspot.com");
      moves_->registerFunctions(functions_, memberLookup());
    }
    registerClubImportFunctions(
        functions_, *engine_, storage_.get(),
        ClubImportSettings{options_.projectId + ".appspot.com", options_.maxDocumentBytes});
    // The hub and the publisher start only after all functions are registered.
    hub_.start();
    publisher_ = std::make_unique<ScheduledPublisher>(*engine_);
    publisher_->start();
  }

  // The health check pings the engine and answers 503 when it fails, so a load balancer can drop
  // the instance.
  void registerRoutes(net::HttpServer& server) override {
    Authenticate authenticate = [this](const net::HttpRequest& request) {
      return this->authenticate(request);
    };
    server.route("GET", "/healthz", [this](const net::HttpRequest&, net::Respond respond) {
      const Status status = engine_->ping();
      if (!status) {
        log::warn("cloud", "health check failed: " + status.error().message);
        return respond(jsonResponse(503, {{"status", "unavailable"}}));
      }
      respond(jsonResponse(200, {{"status", "ok"}, {"project", options_.projectId}}));
    });
    // Browsers on another origin ask first; every API answer also carries the CORS header.
    for (const char* prefix : {"/v1/", "/identitytoolkit.googleapis.com/",
                               "/securetoken.googleapis.com/", "/functions/", "/v0/b/"}) {
      // Answers the cross-origin preflight with 204 and open CORS headers. The exposed headers let
      // browser clients read the resumable-upload headers of storage answers.
      server.route("OPTIONS", prefix, [](const net::HttpRequest&, net::Respond respond) {
        net::HttpResponse response = net::HttpResponse::text(204, "");
        response.setHeader("Access-Control-Allow-Origin", "*");
        response.setHeader("Access-Control-Allow-Methods",
                           "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS");
        response.setHeader("Access-Control-Allow-Headers", "*");
        response.setHeader(
            "Access-Control-Expose-Headers",
            "Location, Upload-Offset, Upload-Length, Tus-Resumable, X-Goog-Upload-Status, "
            "X-Goog-Upload-Size-Received, X-Goog-Upload-URL");
        respond(std::move(response));
      });
    }
    registerDocumentRoutes(server, documents_, authenticate);
    registerAccountRoutes(server, accounts_, *signer_, authenticate);
    registerFunctionRoutes(server, functions_, authenticate);
    hub_.registerRoutes(server);
    if (storage_) {
      registerStorageRoutes(server, *storage_, authenticate);
    } else {
      // Without storage, any method under `/v0/b/` gets kUnavailable instead of a missing route.
      server.route("*", "/v0/b/", [](const net::HttpRequest&, net::Respond respond) {
        respond(errorResponse(
            makeError(ErrorCode::kUnavailable, "Storage needs a data folder (--data).")));
      });
    }
  }

  FunctionRegistry& functions() override { return functions_; }

  Status seedDemonstration(const DemoSettings& settings) {
    return cloud::seedDemonstration(*engine_, accounts_, settings);
  }

  // Club moves are dropped first because a move under way reads the engine. The publisher and the
  // hub stop next, and the engine closes last, once nothing reads it.
  void shutdown() override {
    moves_.reset();  // waits for a move under way: it reads the engine
    if (publisher_) publisher_->stop();
    hub_.stop();
    engine_->close();
  }

 private:
  // The API key is checked only when one is configured, and the comparison is constant-time. A
  // request without an Authorization header is served as an anonymous Caller. Otherwise the header
  // must start with "Bearer ", whose 7 characters are cut off before the token is verified.
  Result<Caller> authenticate(const net::HttpRequest& request) {
    if (!options_.apiKey.empty() &&
        !constantTimeEquals(request.queryParam("key"), options_.apiKey)) {
      return makeError(ErrorCode::kInvalidArgument,
                       "API key not valid. Please pass a valid API key.");
    }
    const std::string header = request.header("authorization");
    if (header.empty()) return Caller{};
    if (header.rfind("Bearer ", 0) != 0)
      return makeError(ErrorCode::kUnauthenticated, "Malformed Authorization header.");
    return verifyToken(header.substr(7));
  }

  MemberLookup memberLookup() {
    return [this](const std::string& club, const std::string& uid) {
      return documents_.memberFacts(club, uid);
    };
  }

  // The administrator token is tried first and gives an admin Caller with no uid. Identity-token
  // errors other than kUnauthenticated pass through unchanged. kUnauthenticated ones are rewrapped
  // with their reason, e.g. "Request had invalid authentication credentials (TOKEN_EXPIRED)."
  Result<Caller> verifyToken(const std::string& token) {
    if (!options_.adminToken.empty() && constantTimeEquals(token, options_.adminToken)) {
      Caller admin;
      admin.admin = true;
      return admin;
    }
    auto caller = accounts_.verifyIdToken(token);
    if (!caller && caller.error().code != ErrorCode::kUnauthenticated) return caller.error();
    if (!caller) {
      return makeError(
          ErrorCode::kUnauthenticated,
          "Request had invalid authentication credentials (" + caller.error().message + ").");
    }
    return caller;
  }

  // The declaration order is the construction order the constructor relies on.
  CloudOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<TokenSigner> signer_;
  DocumentService documents_;
  Accounts accounts_;
  Outbox outbox_;  // invitation mails
  FunctionRegistry functions_;
  ListenHub hub_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<ClubMoves> moves_;  // this machine's own service only
  std::unique_ptr<ScheduledPublisher> publisher_;
};

}  // namespace

// The project id is required. A database URL selects PostgreSQL, and otherwise SQLite in the data
// folder. The constructor has already started worker threads, so a failed seeding calls `shutdown`
// before the error, prefixed in French, is returned.
Result<std::unique_ptr<CloudService>> CloudService::open(const CloudOptions& options) {
  if (options.projectId.empty())
    return makeError(ErrorCode::kInvalidArgument, "the project id is empty");
  Result<std::unique_ptr<Engine>> engine = options.databaseUrl.empty()
                                               ? openSqliteEngine(options.dataDir,
                                                                  options.synchronousCommits)
                                               : openPostgresEngine(options.databaseUrl,
                                                                    options.synchronousCommits);
  if (!engine) return engine.error();
  auto signer = TokenSigner::open(**engine, options.projectId);
  if (!signer) return signer.error();
  if (options.adminToken.empty()) log::info("cloud", "no administrator token configured");
  auto service = std::make_unique<Service>(options, std::move(*engine), std::move(*signer));
  if (options.demo) {
    if (Status seeded = service->seedDemonstration(*options.demo); !seeded) {
      service->shutdown();
      return makeError(seeded.error().code, "démonstration : " + seeded.error().message);
    }
  }
  return std::unique_ptr<CloudService>(std::move(service));
}

}  // namespace troka::cloud
