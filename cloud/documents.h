#pragma once
// The document operations of the REST API, on parsed JSON bodies, with the access rules applied
// to every document read or written. The HTTP adapter (documents_http.cc) only routes and
// encodes; everything a request means happens here, so tests drive it without a socket.
//
// Times: every write of one commit gets the commit time as updateTime; readTime is the time the
// read was served. Transactions are optimistic: the versions read under a transaction id are
// checked again when it commits (kAborted when one changed). They are kept by the engine for
// 5 minutes, so any instance sharing the database can commit them.
// Thread-safe.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/rules.h"
#include "wire/query.h"
#include "wire/writes.h"

namespace troka::cloud {

class DocumentService {
 public:
  DocumentService(Engine& engine, std::string project, std::size_t maxDocumentBytes);

  const std::string& project() const { return project_; }

  // GET of one document. kNotFound when missing, kPermissionDenied when the rules refuse.
  Result<Json> getDocument(const Caller& caller, const std::string& path);
  // GET of a collection: {documents, nextPageToken}, ordered by name, pageSize at most 300.
  Result<Json> listDocuments(const Caller& caller, const std::string& collectionPath, int pageSize,
                             const std::string& pageToken);
  // POST :batchGet → [{found|missing, readTime}, …] in the order asked.
  Result<Json> batchGet(const Caller& caller, const Json& body);
  // POST :commit → {writeResults, commitTime}. All writes or none.
  // A `writeId` (8 to 64 letters, digits, '-' or '_') makes the commit idempotent: a commit
  // repeating the id of one already applied for the same caller applies nothing and answers the
  // first one's result, so a client that lost the answer can send again safely. Receipts are
  // kept per caller (each account, and the operator apart) for kWriteReceiptLifetime, after
  // which the id is free again. An anonymous caller has no identity to key a receipt by: its
  // write id is checked for form and otherwise ignored.
  Result<Json> commit(const Caller& caller, const Json& body, const std::string& writeId = "");
  // POST :runQuery under `parent` ("" for the root) → [{document, readTime}, …] or [{readTime}].
  Result<Json> runQuery(const Caller& caller, const std::string& parent, const Json& body);
  // POST :runAggregationQuery (count, sum, avg) → [{result: {aggregateFields}, readTime}].
  Result<Json> runAggregationQuery(const Caller& caller, const std::string& parent,
                                   const Json& body);
  Result<Json> beginTransaction(const Caller& caller, const Json& body);
  Result<Json> rollback(const Caller& caller, const Json& body);
  // PATCH: writes `document.fields` (only the masked paths when `updateMask` is given) and
  // answers the stored document.
  Result<Json> patchDocument(const Caller& caller, const std::string& path, const Json& document,
                             const std::optional<std::vector<std::string>>& updateMask,
                             const Precondition& precondition);
  // DELETE → {}.
  Result<Json> deleteDocument(const Caller& caller, const std::string& path,
                              const Precondition& precondition);
  // POST to a collection: creates `documentId` (a random id when empty); kAlreadyExists.
  Result<Json> createDocument(const Caller& caller, const std::string& collectionPath,
                              std::string documentId, const Json& document);

  // The member facts the rules read, from the engine.
  MemberFacts memberFacts(const std::string& clubId, const std::string& uid);
  // Whether `caller` may read `path` (a document, or a collection for a query). Some reads depend
  // on the document (`stored`: its fields, null when it does not exist) or on what a listing
  // keeps to (`query`).
  bool mayRead(const Caller& caller, const std::string& path, bool collection,
               const Json* stored = nullptr, const Query* query = nullptr);

  // The wire form of a stored document.
  Json encodeDocument(const Document& doc) const;

  // The documents as one reader may see them: other members' private fields are left out of
  // member documents unless he is staff of their club (withoutPrivateMemberFields), and a player
  // does not see the announcements that are not for him (playerSeesAnnouncement): reads refuse
  // them, listings and listeners leave them out. Holds what it learned of the reader for its
  // own life: make one per request or per delivery round.
  class ReaderView {
   public:
    ReaderView(DocumentService& service, const Caller& caller) : service_(service), caller_(caller) {}
    // Whether this reader gets `path` without its private fields.
    bool redacts(const std::string& path);
    // Whether this reader does not see `doc` at all.
    bool hides(const Document& doc);
    Json encode(const Document& doc);

   private:
    const MemberFacts& factsIn(const std::string& clubId);

    DocumentService& service_;
    const Caller& caller_;
    std::map<std::string, MemberFacts> facts_;  // club → the reader's facts there
  };

  // How long a write id's receipt answers repeats (microseconds): a day covers any client that
  // retries after losing an answer.
  static constexpr std::int64_t kWriteReceiptLifetime = 24LL * 3600 * 1000000;
  // Deletes the receipts past their lifetime and returns how many. commit() calls it every few
  // hundred receipts; a failure is left for the next time.
  int pruneWriteReceipts();
  // Tests: a shorter receipt lifetime.
  void setWriteReceiptLifetime(std::int64_t micros) { receiptLifetime_ = micros; }

 private:
  Result<std::string> pathOfName(const Json& name) const;
  Result<std::string> openTransaction(const Json& options);
  // Adds path → updateTime read (0 when missing) to the transaction's read set.
  Status recordReads(const std::string& transaction,
                     const std::map<std::string, std::int64_t>& reads);
  Result<std::map<std::string, std::int64_t>> takeTransaction(const std::string& id);
  Result<std::vector<Document>> queryDocuments(const Caller& caller, const Query& query);

  Engine& engine_;
  std::string project_;
  std::size_t maxDocumentBytes_;
  std::atomic<int> transactionsOpened_{0};
  std::atomic<int> receiptsWritten_{0};
  std::atomic<std::int64_t> receiptLifetime_{kWriteReceiptLifetime};
};

// A random id of 20 letters and digits, like the platform's automatic ids.
std::string randomDocumentId();

}  // namespace troka::cloud
