#pragma once
// The cloud service: documents, listening, accounts, storage and functions behind the public REST
// shapes of the hosted platform it stands in for, with the access rules enforced on every request.
//
// Routes registered on the host's HttpServer (the web host owns "/", "/ws" and its files):
//   /healthz                                              liveness and engine check
//   /identitytoolkit.googleapis.com/v1/accounts:…         accounts
//   /securetoken.googleapis.com/v1/token                  token refresh
//   /securetoken.googleapis.com/v1/jwks                   public keys of the identity tokens
//   /v1/projects/{project}/databases/(default)/documents  documents
//   /v1/listen                                            WebSocket listening (see listen_hub.h)
//   /v0/b/{bucket}/o                                      storage (see storage_api.h)
//   /files/                                               tus 1.0.0 uploads
//   /functions/{name}                                     server functions (see functions.h)
// Embedding (troka serve): open() with a data folder, registerRoutes() on the host's server
// before it listens, run the server, and call shutdown() before stopping it (ends the listen
// sockets and the hub thread). The server functions "whoami", those of invitations
// (invite_functions.h), of shared player cards (player_card_functions.h), of club administration
// (club_admin_functions.h) and of a member's own account (my_account_functions.h) are registered
// from the start.
// Thread-safe: requests are served concurrently on the server's threads.

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "cloud/demo_data.h"
#include "cloud/functions.h"
#include "net/http_server.h"

namespace troka::cloud {

struct CloudOptions {
  std::string dataDir;      // SQLite database, signing keys, mail outbox and stored files
  std::string databaseUrl;  // "postgresql://…": PostgreSQL instead of SQLite for documents
  std::string projectId = "troka";
  std::string adminToken;  // accepted as a bearer token everywhere; empty disables it
  std::string apiKey;      // when set, requests must carry ?key= equal to it
  std::string smtpUrl;     // smtp(s)://[user:password@]host:port; empty: mail stays in the outbox
  std::string mailFrom = "noreply@troka.invalid";
  // The application's address, which invitation links open ("https://club.example/"); empty:
  // invitations answer only their token and no mail is sent.
  std::string appUrl;
  std::size_t maxDocumentBytes = 16u << 20;  // a season archive runs to several MB
  // Commits return once on disk, safe from a power loss (see openSqliteEngine); off, a power
  // loss may take the last commits but writes are cheaper.
  bool synchronousCommits = true;
  // Stored files under one club's paths (photos, logos, sheets); 0: no bound.
  std::int64_t storageQuotaPerClub = 5LL << 30;
  // This machine's own service (the desktop application's): also serves createLocalClub
  // (local_club_function.h), which makes a club for anyone who asks from this machine. Never on a
  // service other people reach.
  bool localClubCreation = false;
  // The GIF service of the conversations' picker (gif_functions.h); an empty key, and
  // TROKA_GIPHY_KEY unset, leaves the picker without GIFs. TROKA_GIPHY_URL replaces the address.
  std::string gifApiKey;
  std::string gifApiUrl;
  // When set, open() seeds the demonstration clubs and account (see demo_seed.h).
  std::optional<DemoSettings> demo;
};

class CloudService {
 public:
  virtual ~CloudService() = default;

  // Opens the engine (creating the schema on first use) and the key material. kInvalidArgument
  // for unusable options, kUnavailable when the database cannot be reached.
  static Result<std::unique_ptr<CloudService>> open(const CloudOptions& options);

  // Adds every route listed above to `server`. Call once, before server.listen().
  virtual void registerRoutes(net::HttpServer& server) = 0;
  // The registry of server functions, to fill before or after registerRoutes.
  virtual FunctionRegistry& functions() = 0;
  // Ends the listen sockets and background work; the HttpServer is stopped by its owner.
  virtual void shutdown() = 0;
};

}  // namespace troka::cloud
