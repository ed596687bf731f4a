#pragma once
// The cloud as the core sees it: documents with listeners and offline persistence, accounts,
// file storage and server functions. Data is plain JSON; paths are slash-separated document or
// collection paths ("clubs/c1/teams/t1/app/roster"). Every callback runs on the core's executor,
// never inside the call that caused it.
//
// Error codes the modules branch on: kPermissionDenied ("permission-denied"), kUnauthenticated
// ("unauthenticated"), kUnavailable (no network), kNotFound, kAborted (a contended
// transaction); account errors carry `reason` "auth/…" (auth/wrong-password,
// auth/user-not-found, auth/invalid-credential, auth/email-already-in-use, auth/weak-password,
// auth/too-many-requests, auth/network-request-failed…).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka {

using ListenerId = std::uint64_t;
using Done = std::function<void(Status)>;

// Values to put inside written data: the server's commit time, or a number added to the stored
// one. Anywhere in a set or update, at any depth of nested objects.
Json serverTimestamp();
Json incrementBy(double amount);
Json incrementBy(std::int64_t amount);
// The stored array with each of `values` appended unless an equal element is there already, or
// with every element equal to one of `values` taken out. Two devices adding to the same array
// both keep their elements, and sending the same addition twice adds it once.
Json arrayUnion(Json values);
Json arrayRemove(Json values);
// In an update: the field is removed from the document.
Json deleteField();

struct DocSnapshot {
  std::string path;
  bool exists = false;
  Json data = Json::object();  // empty when !exists; timestamps as "YYYY-MM-DDTHH:MM:SS.ffffffZ"
  bool fromCache = false;        // served from the local cache, not confirmed by the server now
  bool hasPendingWrites = false;  // shows local writes the server has not acknowledged yet
  std::string id() const { return path.substr(path.rfind('/') + 1); }
};

struct QueryOrder {
  std::string field;  // "__name__" for the document id
  bool descending = false;
};

struct QueryFilter {
  std::string field;
  std::string op;  // "==", "!=", "<", "<=", ">", ">=", "in", "array-contains"
  Json value;
};

struct QuerySpec {
  std::string collection;  // collection path
  std::vector<QueryFilter> where;
  std::vector<QueryOrder> orderBy;
  int limit = -1;  // -1: no limit
};

struct DocChange {
  enum class Type { kAdded, kModified, kRemoved } type = Type::kAdded;
  DocSnapshot doc;
};

struct QuerySnapshot {
  std::vector<DocSnapshot> docs;
  std::vector<DocChange> changes;  // since the previous snapshot of the same listener
  bool fromCache = false;
  bool hasPendingWrites = false;
  bool empty() const { return docs.empty(); }
};

enum class Source {
  kDefault,  // the server, or the cache when the network is down
  kServer,
  kCache,
};

struct ListenOptions {
  // Also deliver snapshots where only fromCache or hasPendingWrites changed.
  bool includeMetadataChanges = false;
};

struct Write {
  enum class Kind { kSet, kUpdate, kDelete } kind = Kind::kSet;
  std::string path;
  Json data = Json::object();
  bool merge = false;  // kSet: only the given fields (nested objects merged), not the whole doc

  static Write set(std::string path, Json data, bool merge = false) {
    return {Kind::kSet, std::move(path), std::move(data), merge};
  }
  // Dotted keys ("stats.pts") name nested fields; the document must exist.
  static Write update(std::string path, Json fields) {
    return {Kind::kUpdate, std::move(path), std::move(fields), false};
  }
  static Write remove(std::string path) { return {Kind::kDelete, std::move(path), {}, false}; }
};

// Reads and writes inside a transaction. Reads come from the server; writes are applied together
// when the body finishes, and only if nothing read has changed meanwhile.
class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual void get(const std::string& path, std::function<void(Result<DocSnapshot>)> done) = 0;
  virtual void write(Write write) = 0;
};

struct AuthUser {
  std::string uid;
  std::string email;
  std::string displayName;
  std::string photoUrl;
};

// Whether the local cache is in use, and why not when it is not.
struct PersistenceStatus {
  bool enabled = false;
  std::string reason;
};

class Cloud {
 public:
  virtual ~Cloud() = default;

  // --- documents ---
  virtual void getDoc(const std::string& path, Source source,
                      std::function<void(Result<DocSnapshot>)> done) = 0;
  virtual void getQuery(const QuerySpec& query, Source source,
                        std::function<void(Result<QuerySnapshot>)> done) = 0;
  // Applies `writes` together. Listeners see them at once (hasPendingWrites); `done` runs when
  // the server has them, which may be after the network returns, or after a restart of the
  // program (then `done` is gone, but the writes are sent). Fails with the server's refusal.
  virtual void commit(std::vector<Write> writes, Done done) = 0;
  // Runs `body` until it commits without contention (at most `attempts` times); `body` calls
  // `finish` with Ok to commit its writes or with an error to abandon. Needs the network.
  using TransactionBody = std::function<void(Transaction&, Done finish)>;
  virtual void runTransaction(TransactionBody body, Done done, int attempts = 5) = 0;

  virtual ListenerId listenDoc(const std::string& path, ListenOptions options,
                               std::function<void(const DocSnapshot&)> onSnapshot,
                               std::function<void(const Error&)> onError) = 0;
  virtual ListenerId listenQuery(const QuerySpec& query, ListenOptions options,
                                 std::function<void(const QuerySnapshot&)> onSnapshot,
                                 std::function<void(const Error&)> onError) = 0;
  // Stops a document, query, network or user listener. Unknown ids are ignored.
  virtual void stopListening(ListenerId id) = 0;

  // --- network and persistence ---
  virtual bool online() const = 0;
  virtual ListenerId onNetworkChange(std::function<void(bool online)> callback) = 0;
  virtual std::size_t pendingWriteCount() const = 0;
  virtual PersistenceStatus persistence() const = 0;
  // Forgets every cached document (a forced reset). Writes not yet sent are kept: they still go
  // out, nothing recorded is lost.
  virtual Status clearPersistence() = 0;

  // --- accounts ---
  virtual std::optional<AuthUser> currentUser() const = 0;
  // Called now (posted) with the current user, then at every sign-in and sign-out.
  virtual ListenerId onAuthStateChanged(
      std::function<void(const std::optional<AuthUser>&)> callback) = 0;
  virtual void signIn(const std::string& email, const std::string& password,
                      std::function<void(Result<AuthUser>)> done) = 0;
  virtual void signUp(const std::string& email, const std::string& password,
                      std::function<void(Result<AuthUser>)> done) = 0;
  virtual void sendPasswordReset(const std::string& email, Done done) = 0;
  virtual void updatePassword(const std::string& newPassword, Done done) = 0;
  virtual void updateProfile(std::optional<std::string> displayName,
                             std::optional<std::string> photoUrl, Done done) = 0;
  // Deletes the signed-in account (and signs out).
  virtual void deleteUser(Done done) = 0;
  virtual void signOut() = 0;
  // The signed-in user's identity token, refreshed when it is about to expire or when forced.
  virtual void getIdToken(bool forceRefresh, std::function<void(Result<std::string>)> done) = 0;

  // --- files ---
  // Uploads `bytes` to `path`; `progress` gets the fraction sent (0..1). Answers the download
  // address.
  virtual void upload(const std::string& path, std::string bytes, const std::string& contentType,
                      std::function<void(double)> progress,
                      std::function<void(Result<std::string>)> done) = 0;
  virtual void downloadUrl(const std::string& path,
                           std::function<void(Result<std::string>)> done) = 0;
  // Deletes by path or by download address.
  virtual void deleteFile(const std::string& pathOrUrl, Done done) = 0;
  // The bytes of a stored file, named by path or by download address. Only this cloud's storage
  // is read: an address elsewhere is taken for the object path it names here.
  virtual void downloadFile(const std::string& pathOrUrl,
                            std::function<void(Result<std::string>)> done) = 0;

  // --- server functions ---
  // POST <functions base>/<name> with the JSON body and the identity token; answers the reply.
  virtual void callFunction(const std::string& name, Json body,
                            std::function<void(Result<Json>)> done) = 0;
  // The same POST for a caller that reads the answer itself: its HTTP status, whatever it is, and
  // its body (null when not JSON). Fails only when no answer came (network, time-out).
  struct FunctionReply {
    int status = 0;
    Json body;
  };
  virtual void postFunction(const std::string& name, Json body,
                            std::function<void(Result<FunctionReply>)> done) = 0;
  // A callable function: {"data": data} → the reply's "result".
  virtual void callCallable(const std::string& name, Json data,
                            std::function<void(Result<Json>)> done) = 0;
};

}  // namespace troka
