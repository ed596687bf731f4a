#pragma once
// The client of our cloud service behind the Cloud interface, offline first.
//
// Documents: every document the server sends is kept in the offline cache; every local write is
// stored as a batch in the cache's queue before anything else, shown at once to listeners
// (hasPendingWrites) by applying the queued writes over the cached documents, and sent in order,
// one commit per batch, each carrying its batch's write id so the service applies it once even
// when an answer is lost or the program is killed and sends it again after a restart. A batch
// leaves the queue when the server acknowledges it or refuses it (the refusal reaches `done` and
// the listeners fall back to the server's version).
//
// Listening: one WebSocket to /v1/listen, opened at start and reopened with a growing delay
// (1 s doubling to 30 s) while the network is down. Its state is the client's network state.
// Each listener is one target; after a reconnect every target is added again with the last
// change sequence seen, so nothing changed meanwhile is missed. While a target has not been
// answered since the connection opened, its snapshots say fromCache.
//
// Accounts: the identity REST API; the account (with its refresh token) is kept in the cache so
// a restart is still signed in. The identity token is refreshed five minutes before it expires,
// and on demand.
//
// Threads: all state lives on the scheduler's executor; network answers are posted to it.
// Callbacks reach the caller through `deliver` (the core wraps them in its guarded flush).

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/scheduler.h"
#include "core/cloud/cloud.h"
#include "core/cloud/offline_cache.h"
#include "wire/writes.h"

namespace troka {

struct CloudMailbox;

namespace net {
class ClientSocket;
struct ClientRequest;
struct ClientResponse;
}  // namespace net

struct CloudEndpoint {
  std::string baseUrl;  // http[s]://host:port of the service
  std::string projectId = "troka";
  std::string apiKey;  // sent as ?key= when set
  std::string bucket;  // storage bucket; default "<projectId>.appspot.com"
  std::string functionsUrl;  // default baseUrl + "/functions"
  // Where other devices reach the service, for the download addresses handed out (stored in
  // documents and opened by every browser of the club); default baseUrl. It differs when this
  // client reaches the service by a path of its own, as page cores on the server do.
  std::string publicUrl;
};

class CloudClient : public Cloud {
 public:
  using Deliver = std::function<void(std::function<void()>)>;

  // `cacheFile` "" keeps the cache in memory. `deliver` defaults to scheduler.post.
  CloudClient(Scheduler& scheduler, CloudEndpoint endpoint, const std::string& cacheFile,
              Deliver deliver = nullptr);
  ~CloudClient() override;

  void getDoc(const std::string& path, Source source,
              std::function<void(Result<DocSnapshot>)> done) override;
  void getQuery(const QuerySpec& query, Source source,
                std::function<void(Result<QuerySnapshot>)> done) override;
  void commit(std::vector<Write> writes, Done done) override;
  void runTransaction(TransactionBody body, Done done, int attempts = 5) override;
  ListenerId listenDoc(const std::string& path, ListenOptions options,
                       std::function<void(const DocSnapshot&)> onSnapshot,
                       std::function<void(const Error&)> onError) override;
  ListenerId listenQuery(const QuerySpec& query, ListenOptions options,
                         std::function<void(const QuerySnapshot&)> onSnapshot,
                         std::function<void(const Error&)> onError) override;
  void stopListening(ListenerId id) override;

  bool online() const override { return online_; }
  ListenerId onNetworkChange(std::function<void(bool)> callback) override;
  std::size_t pendingWriteCount() const override { return queue_.size(); }
  PersistenceStatus persistence() const override { return cache_->status(); }
  Status clearPersistence() override;

  std::optional<AuthUser> currentUser() const override;
  ListenerId onAuthStateChanged(
      std::function<void(const std::optional<AuthUser>&)> callback) override;
  void signIn(const std::string& email, const std::string& password,
              std::function<void(Result<AuthUser>)> done) override;
  void signUp(const std::string& email, const std::string& password,
              std::function<void(Result<AuthUser>)> done) override;
  void sendPasswordReset(const std::string& email, Done done) override;
  void updatePassword(const std::string& newPassword, Done done) override;
  void updateProfile(std::optional<std::string> displayName, std::optional<std::string> photoUrl,
                     Done done) override;
  void deleteUser(Done done) override;
  void signOut() override;
  void getIdToken(bool forceRefresh, std::function<void(Result<std::string>)> done) override;

  void upload(const std::string& path, std::string bytes, const std::string& contentType,
              std::function<void(double)> progress,
              std::function<void(Result<std::string>)> done) override;
  void downloadUrl(const std::string& path,
                   std::function<void(Result<std::string>)> done) override;
  void deleteFile(const std::string& pathOrUrl, Done done) override;
  void downloadFile(const std::string& pathOrUrl,
                    std::function<void(Result<std::string>)> done) override;
  void callFunction(const std::string& name, Json body,
                    std::function<void(Result<Json>)> done) override;
  void postFunction(const std::string& name, Json body,
                    std::function<void(Result<FunctionReply>)> done) override;
  void callCallable(const std::string& name, Json data,
                    std::function<void(Result<Json>)> done) override;

  // Closes the listen connection and stops sending, as if the network were gone; `resume`
  // reconnects at once. For a host that knows the device went offline, and for tests.
  void suspendNetwork();
  void resumeNetwork();

 private:
  struct Batch {
    std::int64_t id = 0;
    std::string writeId;
    std::string uid;
    Json writes;                           // wire form, as sent
    std::vector<cloud::PlannedWrite> planned;  // the same, read for local application
    std::set<std::string> paths;
    std::vector<Done> callbacks;
  };
  struct Listener {
    bool isQuery = false;
    std::string path;  // document listeners
    QuerySpec query;
    std::string key;   // query key
    std::string collection;
    ListenOptions options;
    std::function<void(const DocSnapshot&)> onDoc;
    std::function<void(const QuerySnapshot&)> onQuery;
    std::function<void(const Error&)> onError;
    int targetId = 0;
    bool current = false;   // answered by the server since the connection opened
    bool everCurrent = false;  // its cached state followed the server's change sequence
    bool delivered = false;
    Json lastData;          // what the last delivered snapshot showed
    bool lastFromCache = false;
    bool lastPending = false;
    std::vector<std::string> serverPaths;  // the query's result, as the server last gave it
    bool hasServerPaths = false;
  };
  struct Account {
    AuthUser user;
    std::string idToken;
    std::string refreshToken;
    std::int64_t expiresAt = 0;  // ms
  };

  // --- plumbing (cloud_client.cc) ---
  void http(net::ClientRequest request,
            std::function<void(Result<net::ClientResponse>)> done);
  void authorizedHttp(net::ClientRequest request,
                      std::function<void(Result<net::ClientResponse>)> done);
  std::string url(const std::string& pathAndQuery) const;
  std::string documentsUrl(const std::string& suffix) const;
  void later(std::function<void()> fn);
  std::string newWriteId();

  // --- local view ---
  std::optional<cloud::Document> localDoc(const std::string& path, bool* pending,
                                          bool* known) const;
  // The query's documents as this device sees them; `pendingPaths` gets those showing local
  // writes the server has not acknowledged.
  std::vector<cloud::Document> localQuery(const Listener& l,
                                          std::set<std::string>* pendingPaths) const;
  static bool affects(const Listener& l, const std::set<std::string>& paths);
  void refreshListeners(const std::set<std::string>& paths, bool all = false);
  void refreshListener(ListenerId id, Listener& l, bool force = false);
  void storeServerDoc(const cloud::Document& doc);

  // --- writes ---
  void enqueue(Json wireWrites, std::vector<cloud::PlannedWrite> planned,
               std::set<std::string> paths, Done done);
  void pump();
  // Removes a batch from the queue and from the cache.
  std::optional<Batch> takeBatch(std::int64_t batchId);
  void acknowledge(std::int64_t batchId, const Json& answer);
  void reject(std::int64_t batchId, const Error& error);

  // --- listening (cloud_client_listen.cc) ---
  void connect();
  void onSocketOpen(std::uint64_t generation);
  void onSocketMessage(std::uint64_t generation, const std::string& text);
  void onSocketClosed(std::uint64_t generation, const Error& error);
  void addTarget(ListenerId id, Listener& l);
  void sendAuth();
  void setOnline(bool online);

  // --- accounts (cloud_client_auth.cc) ---
  void restoreAccount();
  void saveAccount();
  void adoptSignIn(const Json& reply, std::function<void(Result<AuthUser>)> done);
  void accountRequest(const std::string& op, Json body,
                      std::function<void(Result<Json>)> done);
  void refreshToken(std::function<void(Result<std::string>)> done);
  void scheduleTokenRefresh();
  void notifyAuth();

  Scheduler& scheduler_;
  CloudEndpoint endpoint_;
  Deliver deliver_;
  std::unique_ptr<OfflineCache> cache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<CloudMailbox> mailbox_;

  std::deque<Batch> queue_;
  bool sending_ = false;
  TimerId sendRetry_ = 0;
  int sendFailures_ = 0;

  std::map<ListenerId, Listener> listeners_;
  std::map<int, ListenerId> targets_;
  std::map<ListenerId, std::function<void(bool)>> networkListeners_;
  std::map<ListenerId, std::function<void(const std::optional<AuthUser>&)>> authListeners_;
  ListenerId nextId_ = 1;
  int nextTarget_ = 1;

  std::shared_ptr<net::ClientSocket> socket_;
  std::uint64_t socketGeneration_ = 0;
  bool online_ = false;
  bool suspended_ = false;
  std::int64_t lastSequence_ = 0;
  int reconnectFailures_ = 0;
  TimerId reconnectTimer_ = 0;

  std::optional<Account> account_;
  TimerId tokenTimer_ = 0;
  std::vector<std::function<void(Result<std::string>)>> tokenWaiters_;
  std::uint64_t writeCounter_ = 0;
};

}  // namespace troka
