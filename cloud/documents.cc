/*
 * Serves the document API over the Engine. Reads (get, list, batchGet, queries and aggregations)
 * first pass checkAccess and then send each document through a ReaderView, which hides
 * announcements a player is not meant to see and strips private member fields the caller may not
 * read. Every write goes through commit: it parses the writes, then runs one decide callback
 * inside a single engine commit over all the paths involved (written paths, paths a transaction
 * read, the write receipt), so checks and mutations see the same current documents. Transactions
 * and write receipts are themselves engine documents, created, consumed and pruned here.
 */
#include "cloud/documents.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include "cloud/tokens.h"
#include "wire/announcement_audience.h"
#include "wire/document_path.h"
#include "wire/value.h"
#include "wire/wire_values.h"
#include "wire/writes.h"

namespace troka::cloud {
namespace {

// Three hundred seconds in microseconds: a transaction record expires this long after it is
// opened, and from then on recordReads and takeTransaction refuse it.
constexpr std::int64_t kTransactionLifetime = 300LL * 1000000;
constexpr char kDenied[] = "Missing or insufficient permissions.";
// Collection of write receipts, one per writer and write id, each holding the answer of the commit
// that wrote it (see commit).
constexpr char kReceipts[] = "__write_receipts__";

// Microseconds since the epoch, the unit of expiresAt and of the updateTime values compared in
// pruneWriteReceipts and commit.
std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Error invalid(const std::string& message) {
  return makeError(ErrorCode::kInvalidArgument, message);
}
Error denied() { return makeError(ErrorCode::kPermissionDenied, kDenied); }

// Turns existence before and after a write into the operation the rules judge: absent afterwards
// is a delete even when it was absent before too, a case that writes no mutation in commit.
Operation operationFor(bool existed, bool exists) {
  if (!exists) return Operation::kDelete;
  return existed ? Operation::kUpdate : Operation::kCreate;
}

}  // namespace

// Each of the 20 characters is drawn from the 62 symbols; sizeof counts the terminating NUL, hence
// the minus one, and randombytes_uniform gives an unbiased index below 62.
std::string randomDocumentId() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id(20, 'A');
  for (char& c : id) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return id;
}

DocumentService::DocumentService(Engine& engine, std::string project, std::size_t maxDocumentBytes)
    : engine_(engine), project_(std::move(project)), maxDocumentBytes_(maxDocumentBytes) {}

// The fields key is left out when the document has none; both times are always present.
Json DocumentService::encodeDocument(const Document& doc) const {
  Json out = {{"name", documentName(project_, doc.path)}};
  if (!doc.fields.empty()) out["fields"] = doc.fields;
  out["createTime"] = formatTimestamp(doc.createTime);
  out["updateTime"] = formatTimestamp(doc.updateTime);
  return out;
}

// Looks up memberFacts once per club for the lifetime of the view, so encoding or filtering many
// documents of one club reads its member and club documents only once.
const MemberFacts& DocumentService::ReaderView::factsIn(const std::string& clubId) {
  auto known = facts_.find(clubId);
  if (known == facts_.end())
    known = facts_.emplace(clubId, service_.memberFacts(clubId, caller_.uid)).first;
  return known->second;
}

// Only member documents (memberDocumentIds yields club and uid) are ever redacted, and never for
// an admin or for the caller's own member document; otherwise private fields go unless the
// caller's facts in that club allow reading them.
bool DocumentService::ReaderView::redacts(const std::string& path) {
  const auto ids = memberDocumentIds(path);
  if (!ids || caller_.admin || ids->second == caller_.uid) return false;
  return !readsPrivateMemberFields(factsIn(ids->first));
}

// True only for a non-admin caller who is neither club admin nor coach or admin of the
// announcement's team and whom playerSeesAnnouncement leaves out of the audience at the current
// time.
bool DocumentService::ReaderView::hides(const Document& doc) {
  // Asked for every change a listener is offered: most paths are told apart without splitting.
  if (caller_.admin || doc.path.find("/app/messages/announcements/") == std::string::npos)
    return false;
  // clubs/{c}/teams/{t}/app/messages/announcements/{id}
  const auto s = splitPath(doc.path);
  // A path that merely contains the fragment but is not exactly a team announcement document is
  // shown as it is.
  if (!s || s->size() != 8 || (*s)[0] != "clubs" || (*s)[2] != "teams" || (*s)[4] != "app" ||
      (*s)[5] != "messages" || (*s)[6] != "announcements") {
    return false;
  }
  const MemberFacts& facts = factsIn((*s)[1]);
  const std::string role = facts.teamRole((*s)[3]);
  // The audience is judged with the caller's player id in that team and the time now in
  // milliseconds (microseconds divided by 1000).
  if (facts.clubAdmin() || role == "coach" || role == "admin") return false;
  return !playerSeesAnnouncement(readAnnouncementAudience(fromWireFields(doc.fields)),
                                 facts.teamPlayerId((*s)[3]), nowMicros() / 1000);
}

// Redaction works on a copy, so the document passed in keeps its private fields.
Json DocumentService::ReaderView::encode(const Document& doc) {
  if (!redacts(doc.path)) return service_.encodeDocument(doc);
  Document seen = doc;
  seen.fields = withoutPrivateMemberFields(doc.fields);
  return service_.encodeDocument(seen);
}

// An empty id or one holding a slash would change the shape of the paths built below, so it gets
// empty facts; a failed engine read counts as an absent document.
MemberFacts DocumentService::memberFacts(const std::string& clubId, const std::string& uid) {
  if (clubId.empty() || uid.empty() || clubId.find('/') != std::string::npos ||
      uid.find('/') != std::string::npos) {
    return {};
  }
  auto member = engine_.get("clubs/" + clubId + "/users/" + uid);
  auto club = engine_.get("clubs/" + clubId);
  const Json* memberFields = (member && *member) ? &(*member)->fields : nullptr;
  const Json* clubFields = (club && *club) ? &(*club)->fields : nullptr;
  return MemberFacts::fromDocuments(uid, memberFields, clubFields);
}

// A document read is judged as kGet with its stored fields, a collection read as kList, optionally
// with the query it runs.
bool DocumentService::mayRead(const Caller& caller, const std::string& path, bool collection,
                              const Json* stored, const Query* query) {
  AccessRequest request{caller, path, collection ? Operation::kList : Operation::kGet, stored,
                        nullptr, query};
  return checkAccess(
      request, [this](const std::string& c, const std::string& u) { return memberFacts(c, u); });
}

// The name must be text naming a document under this service's project; the relative path is then
// checked as a document path.
Result<std::string> DocumentService::pathOfName(const Json& name) const {
  if (!name.is_string()) return invalid("A document name must be text.");
  auto rel = relativePath(project_, name.get<std::string>());
  if (!rel) return rel.error();
  return checkDocumentPath(*rel);
}

Result<Json> DocumentService::getDocument(const Caller& caller, const std::string& path) {
  if (auto checked = checkDocumentPath(path); !checked) return checked.error();
  auto doc = engine_.get(path);
  if (!doc) return doc.error();
  // Checked with the document: some reads depend on it.
  if (!mayRead(caller, path, false, *doc ? &(*doc)->fields : nullptr)) return denied();
  // Not found is reported only after the access check, so a caller refused the read gets the same
  // denial whether or not the document exists; a hidden announcement is likewise answered as a
  // denial.
  if (!*doc) {
    return makeError(ErrorCode::kNotFound,
                     "Document \"" + documentName(project_, path) + "\" not found.");
  }
  ReaderView view(*this, caller);
  if (view.hides(**doc)) return denied();
  return view.encode(**doc);
}

// Hidden documents are removed and the rest sorted by path before paging, so the page token is a
// plain offset into that filtered order. Example: 650 visible documents with pageSize 0 give pages
// of 300; token "300" yields items 300 to 599 and nextPageToken "600".
Result<Json> DocumentService::listDocuments(const Caller& caller, const std::string& collectionPath,
                                            int pageSize, const std::string& pageToken) {
  if (auto checked = checkCollectionPath(collectionPath); !checked) return checked.error();
  if (!mayRead(caller, collectionPath, true)) return denied();
  auto docs = engine_.listCollection(collectionPath);
  if (!docs) return docs.error();
  ReaderView view(*this, caller);
  std::erase_if(*docs, [&](const Document& doc) { return view.hides(doc); });
  std::sort(docs->begin(), docs->end(),
            [](const Document& a, const Document& b) { return comparePaths(a.path, b.path) < 0; });
  std::size_t start = 0;
  if (!pageToken.empty()) {
    try {
      start = std::stoul(pageToken);
    } catch (const std::exception&) {
      return invalid("Invalid page token.");
    }
  }
  // Zero or a negative size means 300, and larger sizes are capped at 300.
  const std::size_t size = pageSize <= 0 ? 300 : std::min(pageSize, 300);
  Json out = Json::object();
  Json list = Json::array();
  for (std::size_t i = start; i < docs->size() && i < start + size; ++i)
    list.push_back(view.encode((*docs)[i]));
  if (!list.empty()) out["documents"] = std::move(list);
  // A next token is given only while documents remain beyond this page.
  if (start + size < docs->size()) out["nextPageToken"] = std::to_string(start + size);
  return out;
}

// Transactions are records of the engine (reserved paths), so an instance other than the one
// that began a transaction can commit it.
namespace {

// The record is stored under a hash of the id, so the engine path does not carry the token handed
// to the client.
std::string transactionPath(const std::string& id) { return "__tx__/" + sha256Hex(id); }

// expiresAt is in microseconds; reads maps each path to the updateTime first seen there, 0 for a
// missing document.
struct TransactionRecord {
  std::int64_t expiresAt = 0;
  std::map<std::string, std::int64_t> reads;
};

// The record lives as JSON text in a stringValue field; a missing document, field or unparsable
// text gives nullopt, which every caller treats as an invalid transaction. Non-integer times are
// dropped.
std::optional<TransactionRecord> readRecord(const std::optional<Document>& doc) {
  if (!doc) return std::nullopt;
  const auto field = doc->fields.find("record");
  if (field == doc->fields.end()) return std::nullopt;
  const Json r = Json::parse(field->value("stringValue", "{}"), nullptr, false);
  if (!r.is_object()) return std::nullopt;
  TransactionRecord out;
  out.expiresAt = r.value("expiresAt", std::int64_t{0});
  const Json reads = r.value("reads", Json::object());
  for (const auto& [path, time] : reads.items()) {
    if (time.is_number_integer()) out.reads[path] = time.get<std::int64_t>();
  }
  return out;
}

Json recordFields(const TransactionRecord& record) {
  Json r = {{"expiresAt", record.expiresAt}, {"reads", record.reads}};
  return {{"record", {{"stringValue", r.dump()}}}};
}

}  // namespace

// Options must be absent or an object; their content is not otherwise read. The new record starts
// with no reads and expires kTransactionLifetime from now.
Result<std::string> DocumentService::openTransaction(const Json& options) {
  if (!options.is_null() && !options.is_object()) {
    return invalid("Transaction options must be an object.");
  }
  const std::string id = randomToken(16);
  const std::string path = transactionPath(id);
  TransactionRecord record{nowMicros() + kTransactionLifetime, {}};
  auto committed = engine_.commit({path}, [&](const CurrentDocuments&, std::int64_t) {
    return Result<std::vector<Mutation>>(std::vector<Mutation>{{path, recordFields(record), 0}});
  });
  if (!committed) return committed.error();
  // Now and then, forget the transactions nobody committed or rolled back.
  if (++transactionsOpened_ % 100 == 0) {
    auto all = engine_.listCollection("__tx__");
    if (all) {
      for (const Document& doc : *all) {
        auto old = readRecord(doc);
        // Unexpired records are kept; unreadable ones are deleted along with expired ones, and a
        // failed deletion is ignored.
        if (old && old->expiresAt >= nowMicros()) continue;
        (void)engine_.commit({doc.path}, [&](const CurrentDocuments&, std::int64_t) {
          return Result<std::vector<Mutation>>(std::vector<Mutation>{{doc.path, std::nullopt, 0}});
        });
      }
    }
  }
  return id;
}

// Deletes receipts not updated within receiptLifetime_, in commits of at most 500 paths, and
// returns how many were deleted; it stops at the first failed commit, returning the count so far.
int DocumentService::pruneWriteReceipts() {
  auto all = engine_.listCollection(kReceipts);
  if (!all) return 0;
  const std::int64_t before = nowMicros() - receiptLifetime_;
  std::vector<std::string> expired;
  for (const Document& doc : *all) {
    if (doc.updateTime <= before) expired.push_back(doc.path);
  }
  int pruned = 0;
  // Example: 1200 expired receipts are handled in batches 0 to 499, 500 to 999 and 1000 to 1199.
  for (std::size_t start = 0; start < expired.size(); start += 500) {
    const std::vector<std::string> paths(
        expired.begin() + static_cast<long>(start),
        expired.begin() + static_cast<long>(std::min(expired.size(), start + 500)));
    // A receipt written again since it was listed is young again: keep it.
    std::size_t deleted = 0;
    auto committed = engine_.commit(
        paths, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
          std::vector<Mutation> deletions;
          for (const auto& [path, doc] : current) {
            if (doc && doc->updateTime <= before) deletions.push_back({path, std::nullopt, 0});
          }
          deleted = deletions.size();
          return deletions;
        });
    if (!committed) return pruned;
    pruned += static_cast<int>(deleted);
  }
  return pruned;
}

Status DocumentService::recordReads(const std::string& transaction,
                                    const std::map<std::string, std::int64_t>& reads) {
  const std::string path = transactionPath(transaction);
  auto committed = engine_.commit(
      {path}, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // A missing or expired record fails the whole engine commit with kInvalidArgument, so
        // nothing is recorded.
        auto record = readRecord(current.at(path));
        if (!record || record->expiresAt < nowMicros()) {
          return invalid("Transaction is invalid or has expired.");
        }
        // The first version read is the one the commit must still find.
        for (const auto& [p, time] : reads) record->reads.emplace(p, time);
        return std::vector<Mutation>{{path, recordFields(*record), 0}};
      });
  if (!committed) return committed.error();
  return Status::Ok();
}

// The record is read and deleted in the same commit, so a transaction id can be taken only once; a
// second commit or rollback with it fails as invalid.
Result<std::map<std::string, std::int64_t>> DocumentService::takeTransaction(
    const std::string& id) {
  const std::string path = transactionPath(id);
  std::map<std::string, std::int64_t> reads;
  auto committed = engine_.commit(
      {path}, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        auto record = readRecord(current.at(path));
        if (!record || record->expiresAt < nowMicros()) {
          return invalid("Transaction is invalid or has expired.");
        }
        reads = record->reads;
        return std::vector<Mutation>{{path, std::nullopt, 0}};
      });
  if (!committed) return committed.error();
  return reads;
}

// newTransaction wins over transaction. All names are resolved before any read, so one bad name
// fails the request; one unreadable or hidden document makes the whole request a denial.
Result<Json> DocumentService::batchGet(const Caller& caller, const Json& body) {
  if (auto s = checkKnownFields(body,
                                {"documents", "mask", "transaction", "newTransaction", "readTime"});
      !s) {
    return s.error();
  }
  const Json names = body.value("documents", Json::array());
  if (!names.is_array()) return invalid("documents must be a list.");
  std::string transaction;
  if (body.contains("newTransaction")) {
    auto opened = openTransaction(body["newTransaction"]);
    if (!opened) return opened.error();
    transaction = *opened;
  } else if (body.contains("transaction")) {
    if (!body["transaction"].is_string()) return invalid("transaction must be text.");
    transaction = body["transaction"].get<std::string>();
  }
  std::vector<std::string> paths;
  for (const Json& name : names) {
    auto path = pathOfName(name);
    if (!path) return path.error();
    paths.push_back(std::move(*path));
  }
  const std::string readTime = formatTimestamp(nowMicros());
  Json out = Json::array();
  std::map<std::string, std::int64_t> reads;
  ReaderView view(*this, caller);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto doc = engine_.get(paths[i]);
    if (!doc) return doc.error();
    if (!mayRead(caller, paths[i], false, *doc ? &(*doc)->fields : nullptr)) return denied();
    if (*doc && view.hides(**doc)) return denied();
    // A missing document is recorded as version 0, which commit compares the same way, so a
    // document still missing at commit passes and one created since aborts.
    reads.emplace(paths[i], *doc ? (*doc)->updateTime : 0);
    Json item = *doc ? Json{{"found", view.encode(**doc)}}
                     : Json{{"missing", documentName(project_, paths[i])}};
    item["readTime"] = readTime;
    // The new transaction id rides on the first item; with no documents asked for, an item holding
    // only the id is added below.
    if (i == 0 && body.contains("newTransaction")) item["transaction"] = transaction;
    out.push_back(std::move(item));
  }
  if (!transaction.empty()) {
    if (auto s = recordReads(transaction, reads); !s) return s.error();
  }
  if (out.empty() && body.contains("newTransaction")) out.push_back({{"transaction", transaction}});
  return out;
}

// At most 500 writes. The transaction is taken, and so deleted, before the engine commit runs, so
// a commit that then aborts still consumes it.
Result<Json> DocumentService::commit(const Caller& caller, const Json& body,
                                     const std::string& writeId) {
  if (auto s = checkKnownFields(body, {"writes", "transaction"}); !s) return s.error();
  const Json writes = body.value("writes", Json::array());
  if (!writes.is_array()) return invalid("writes must be a list.");
  if (writes.size() > 500) return invalid("A commit may hold at most 500 writes.");

  std::vector<PlannedWrite> planned;
  std::set<std::string> pathSet;
  for (const Json& w : writes) {
    auto p = parseWrite(w, [this](const Json& name) { return pathOfName(name); });
    if (!p) return p.error();
    pathSet.insert(p->path);
    planned.push_back(std::move(*p));
  }

  std::map<std::string, std::int64_t> transactionReads;
  if (body.contains("transaction")) {
    if (!body["transaction"].is_string()) return invalid("transaction must be text.");
    auto reads = takeTransaction(body["transaction"].get<std::string>());
    if (!reads) return reads.error();
    transactionReads = std::move(*reads);
    for (const auto& [path, version] : transactionReads) pathSet.insert(path);
  }

  std::string receiptPath;
  if (!writeId.empty()) {
    const bool wellFormed =
        writeId.size() >= 8 && writeId.size() <= 64 &&
        std::all_of(writeId.begin(), writeId.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
    if (!wellFormed) return invalid("The write id must be 8 to 64 letters, digits, '-' or '_'.");
    // An account's receipts keep the form they always had ("{uid}_{id}"); the operator's take a
    // prefix no uid can have (uids are letters and digits only).
    if (caller.admin) {
      receiptPath = std::string(kReceipts) + "/operator-" + writeId;
    } else if (!caller.uid.empty()) {
      receiptPath = std::string(kReceipts) + "/" + caller.uid + "_" + writeId;
    }
    // A caller with neither admin rights nor a uid gets no receipt, so the write id is then only
    // checked for form.
    if (!receiptPath.empty()) pathSet.insert(receiptPath);
  }
  const std::int64_t receiptLifetime = receiptLifetime_;

  Json writeResults;
  std::optional<Json> replayed;  // the answer of the commit this one repeats
  auto lookup = [this](const std::string& c, const std::string& u) { return memberFacts(c, u); };
  // Resets replayed and writeResults at the start of each call, so every run of decide begins from
  // the same clean state.
  auto decide = [&](const CurrentDocuments& current,
                    std::int64_t commitTime) -> Result<std::vector<Mutation>> {
    for (const auto& [path, version] : transactionReads) {
      const auto& doc = current.at(path);
      // Any path read in the transaction whose version moved since (0 meaning missing) aborts the
      // commit before any write is applied.
      if ((doc ? doc->updateTime : 0) != version) {
        return makeError(ErrorCode::kAborted,
                         "Transaction contention: a document read has changed.");
      }
    }
    replayed.reset();
    if (!receiptPath.empty()) {
      const auto& receipt = current.at(receiptPath);
      // A receipt younger than the lifetime makes this commit a repeat: its stored answer is
      // returned and nothing is written. Example: a receipt written at t is replayed for commits
      // before t plus the lifetime and overwritten from then on.
      if (receipt && commitTime - receipt->updateTime < receiptLifetime) {
        replayed = receipt->fields.value("answer", Json::object());
        return std::vector<Mutation>{};
      }
    }
    // Writes apply in order to this working copy, so a later write sees earlier ones on the same
    // path, while current stays the before-state the access check compares against.
    std::map<std::string, std::optional<Document>> working(current.begin(), current.end());
    std::set<std::string> written;
    writeResults = Json::array();
    for (const PlannedWrite& w : planned) {
      // A verify and a failed precondition tell whether a document exists, so on a document the
      // caller may not read they answer as a refused read does, existing or not.
      if (w.kind == PlannedWrite::Kind::kVerify && !mayRead(caller, w.path, false)) return denied();
      std::optional<Document>& doc = working[w.path];
      const std::string name = documentName(project_, w.path);
      auto result = applyWrite(w, doc, commitTime, name);
      if (!result) {
        // A failed write, such as a failed precondition, on a document the caller may not read
        // answers as a denial.
        if (!mayRead(caller, w.path, false)) return denied();
        return result.error();
      }
      // Verifies only check; they are not recorded as written, so they get no write access check
      // and no mutation.
      if (w.kind != PlannedWrite::Kind::kVerify) written.insert(w.path);
      writeResults.push_back(std::move(*result));
    }
    std::vector<Mutation> mutations;
    // Access is checked once per path on the net change across all its writes: an update then
    // delete of an existing document is judged as a single delete.
    for (const std::string& path : written) {
      const std::optional<Document>& before = current.at(path);
      const std::optional<Document>& after = working[path];
      AccessRequest request{caller, path, operationFor(before.has_value(), after.has_value()),
                            before ? &before->fields : nullptr, after ? &after->fields : nullptr};
      if (!checkAccess(request, lookup)) return denied();
      if (after) {
        // Depth and size are checked on the final fields; the serialized text is measured once and
        // handed on with the mutation.
        if (fieldsDepth(after->fields) > kMaxValueDepth) {
          return invalid("Document " + documentName(project_, path) +
                         " nests maps and arrays more than " + std::to_string(kMaxValueDepth) +
                         " levels deep.");
        }
        std::string serialized = after->fields.dump();
        if (serialized.size() > maxDocumentBytes_) {
          return invalid("Document " + documentName(project_, path) + " is larger than " +
                         std::to_string(maxDocumentBytes_) + " bytes.");
        }
        mutations.push_back({path, after->fields, after->createTime, std::move(serialized)});
      } else if (before) {
        mutations.push_back({path, std::nullopt, 0});
      }
    }
    // The receipt is written in the same commit as the writes, so a retry either finds it with the
    // answer or finds nothing written.
    if (!receiptPath.empty()) {
      Json answer = {{"commitTime", formatTimestamp(commitTime)}};
      if (!writeResults.empty()) answer["writeResults"] = writeResults;
      mutations.push_back({receiptPath, Json{{"answer", std::move(answer)}}, commitTime});
    }
    return mutations;
  };
  auto outcome = engine_.commit(std::vector<std::string>(pathSet.begin(), pathSet.end()), decide);
  if (!outcome) return outcome.error();
  // A replayed answer is returned as stored, with its original commit time.
  if (replayed) return *replayed;
  // Every 500th receipt-writing commit made through this service object triggers a prune; its
  // result is not checked.
  if (!receiptPath.empty() && ++receiptsWritten_ % 500 == 0) pruneWriteReceipts();
  Json out = {{"commitTime", formatTimestamp(outcome->commitTime)}};
  if (!writeResults.empty()) out["writeResults"] = std::move(writeResults);
  return out;
}

// Collection group queries are for admins only and are evaluated without the ReaderView filter.
// Otherwise hidden announcements are removed before evaluateQuery receives the documents.
Result<std::vector<Document>> DocumentService::queryDocuments(const Caller& caller,
                                                              const Query& query) {
  if (query.allDescendants) {
    if (!caller.admin) return denied();
    auto docs = engine_.listCollectionGroup(query.collectionId);
    if (!docs) return docs.error();
    return evaluateQuery(query, std::move(*docs));
  }
  if (auto checked = checkCollectionPath(query.collectionPath()); !checked) return checked.error();
  if (!mayRead(caller, query.collectionPath(), true, nullptr, &query)) return denied();
  auto docs = engine_.listCollection(query.collectionPath());
  if (!docs) return docs.error();
  ReaderView view(*this, caller);
  std::erase_if(*docs, [&](const Document& doc) { return view.hides(doc); });
  return evaluateQuery(query, std::move(*docs));
}

Result<Json> DocumentService::runQuery(const Caller& caller, const std::string& parent,
                                       const Json& body) {
  if (auto s =
          checkKnownFields(body, {"structuredQuery", "transaction", "newTransaction", "readTime"});
      !s) {
    return s.error();
  }
  // An empty parent queries top-level collections; any other parent must be a document path.
  if (!parent.empty()) {
    if (auto checked = checkDocumentPath(parent); !checked) return checked.error();
  }
  auto query = parseQuery(body.value("structuredQuery", Json()), project_, parent);
  if (!query) return query.error();
  std::string transaction;
  if (body.contains("newTransaction")) {
    auto opened = openTransaction(body["newTransaction"]);
    if (!opened) return opened.error();
    transaction = *opened;
  } else if (body.contains("transaction")) {
    if (!body["transaction"].is_string()) return invalid("transaction must be text.");
    transaction = body["transaction"].get<std::string>();
  }
  auto docs = queryDocuments(caller, *query);
  if (!docs) return docs.error();
  const std::string readTime = formatTimestamp(nowMicros());
  Json out = Json::array();
  // The version of each returned document is recorded in the transaction, so a later commit aborts
  // if any of them changed.
  if (!transaction.empty()) {
    std::map<std::string, std::int64_t> reads;
    for (const Document& doc : *docs) reads.emplace(doc.path, doc.updateTime);
    if (auto s = recordReads(transaction, reads); !s) return s.error();
  }
  ReaderView view(*this, caller);
  for (const Document& doc : *docs) {
    Json encoded = view.encode(doc);
    // Projection runs on the encoded, already redacted fields, so a selected private field stays
    // absent.
    if (query->select) {
      Json projected = projectFields(*query, encoded.value("fields", Json::object()));
      encoded.erase("fields");
      if (!projected.empty()) encoded["fields"] = std::move(projected);
    }
    out.push_back({{"document", std::move(encoded)}, {"readTime", readTime}});
  }
  // An empty result still yields one item with readTime, which also carries a new transaction id.
  if (out.empty()) out.push_back({{"readTime", readTime}});
  if (body.contains("newTransaction")) out[0]["transaction"] = transaction;
  return out;
}

Result<Json> DocumentService::runAggregationQuery(const Caller& caller, const std::string& parent,
                                                  const Json& body) {
  if (auto s = checkKnownFields(
          body, {"structuredAggregationQuery", "transaction", "newTransaction", "readTime"});
      !s) {
    return s.error();
  }
  const Json saq = body.value("structuredAggregationQuery", Json());
  if (auto s = checkKnownFields(saq, {"structuredQuery", "aggregations"}); !s) return s.error();
  if (!parent.empty()) {
    if (auto checked = checkDocumentPath(parent); !checked) return checked.error();
  }
  auto query = parseQuery(saq.value("structuredQuery", Json()), project_, parent);
  if (!query) return query.error();
  auto docs = queryDocuments(caller, *query);
  if (!docs) return docs.error();
  Json fields = Json::object();
  int index = 0;
  for (const Json& aggregation : saq.value("aggregations", Json::array())) {
    if (!aggregation.is_object()) return invalid("An aggregation must be an object.");
    // The default alias is evaluated for every aggregation, so numbering counts aliased ones too:
    // a third aggregation without alias is field_3 even if the first two had aliases.
    const std::string alias = aggregation.value("alias", "field_" + std::to_string(++index));
    if (aggregation.contains("count")) {
      std::int64_t count = static_cast<std::int64_t>(docs->size());
      const Json upTo = aggregation["count"].value("upTo", Json());
      if (!upTo.is_null()) {
        // A text upTo must be digits only and under 19 characters, so stoll cannot overflow;
        // either form must then be at least 1. Example: 40 matching documents with upTo "25" give
        // count 25.
        if (!upTo.is_number_integer() &&
            !(upTo.is_string() && !upTo.get<std::string>().empty() &&
              upTo.get<std::string>().find_first_not_of("0123456789") == std::string::npos &&
              upTo.get<std::string>().size() < 19)) {
          return invalid("count.upTo must be a positive integer.");
        }
        const std::int64_t limit =
            upTo.is_string() ? std::stoll(upTo.get<std::string>()) : upTo.get<std::int64_t>();
        if (limit < 1) return invalid("count.upTo must be a positive integer.");
        count = std::min(count, limit);
      }
      fields[alias] = {{"integerValue", std::to_string(count)}};
    } else if (aggregation.contains("sum") || aggregation.contains("avg")) {
      const bool sum = aggregation.contains("sum");
      auto field = parseFieldPath(
          aggregation[sum ? "sum" : "avg"].value("field", Json::object()).value("fieldPath", ""));
      if (!field) return field.error();
      // A sum stays integerValue while every counted value is an integer and the running total
      // fits in 64 bits; otherwise it is the double total. Non-numeric values are skipped and not
      // counted in n.
      bool allIntegers = true;
      std::int64_t integerTotal = 0;
      double total = 0;
      std::int64_t n = 0;
      for (const Document& doc : *docs) {
        const Json* v = fieldAt(doc.fields, *field);
        if (!isNumberValue(v)) continue;
        ++n;
        total += numberAsDouble(*v);
        if (v->contains("integerValue")) {
          // Past the 64-bit range the sum goes on in doubles.
          if (__builtin_add_overflow(integerTotal,
                                     std::stoll((*v)["integerValue"].get<std::string>()),
                                     &integerTotal)) {
            allIntegers = false;
          }
        } else {
          allIntegers = false;
        }
      }
      if (sum) {
        fields[alias] =
            allIntegers ? Json{{"integerValue", std::to_string(integerTotal)}} : doubleValue(total);
      } else {
        // An average is always a double, and null when no document had a number there.
        fields[alias] = n == 0 ? Json{{"nullValue", nullptr}} : doubleValue(total / n);
      }
    } else {
      return invalid("Unknown aggregation.");
    }
  }
  return Json::array(
      {{{"result", {{"aggregateFields", fields}}}, {"readTime", formatTimestamp(nowMicros())}}});
}

Result<Json> DocumentService::beginTransaction(const Caller& caller, const Json& body) {
  if (auto s = checkKnownFields(body, {"options"}); !s) return s.error();
  auto id = openTransaction(body.value("options", Json()));
  if (!id) return id.error();
  return Json{{"transaction", *id}};
}

// Rollback deletes the record; an unknown or expired id fails as invalid, and success answers an
// empty object.
Result<Json> DocumentService::rollback(const Caller& caller, const Json& body) {
  if (auto s = checkKnownFields(body, {"transaction"}); !s) return s.error();
  if (!body.value("transaction", Json()).is_string()) return invalid("transaction is required.");
  auto reads = takeTransaction(body["transaction"].get<std::string>());
  if (!reads) return reads.error();
  return Json::object();
}

// Builds a single update write and runs it through commit, so it gets the same checks, then reads
// the document back to answer; a document gone by then answers kAborted.
Result<Json> DocumentService::patchDocument(
    const Caller& caller, const std::string& path, const Json& document,
    const std::optional<std::vector<std::string>>& updateMask, const Precondition& precondition) {
  if (auto checked = checkDocumentPath(path); !checked) return checked.error();
  if (auto s = checkKnownFields(document, {"name", "fields", "createTime", "updateTime"}); !s)
    return s.error();
  Json write = {{"update",
                 {{"name", documentName(project_, path)},
                  {"fields", document.value("fields", Json::object())}}}};
  if (updateMask) write["updateMask"] = {{"fieldPaths", *updateMask}};
  Json current = Json::object();
  if (precondition.exists) current["exists"] = *precondition.exists;
  if (precondition.updateTime) current["updateTime"] = formatTimestamp(*precondition.updateTime);
  // Preconditions become the write's currentDocument only when at least one is given.
  if (!current.empty()) write["currentDocument"] = current;
  auto committed = commit(caller, {{"writes", Json::array({write})}});
  if (!committed) return committed.error();
  auto doc = engine_.get(path);
  if (!doc) return doc.error();
  if (!*doc) return makeError(ErrorCode::kAborted, "The document changed during the write.");
  // The answer passes through the ReaderView, so the caller's own write comes back redacted as a
  // read would.
  return ReaderView(*this, caller).encode(**doc);
}

Result<Json> DocumentService::deleteDocument(const Caller& caller, const std::string& path,
                                             const Precondition& precondition) {
  if (auto checked = checkDocumentPath(path); !checked) return checked.error();
  // The delete runs through commit as one write, with the same access checks and preconditions.
  Json write = {{"delete", documentName(project_, path)}};
  Json current = Json::object();
  if (precondition.exists) current["exists"] = *precondition.exists;
  if (precondition.updateTime) current["updateTime"] = formatTimestamp(*precondition.updateTime);
  if (!current.empty()) write["currentDocument"] = current;
  auto committed = commit(caller, {{"writes", Json::array({write})}});
  if (!committed) return committed.error();
  return Json::object();
}

Result<Json> DocumentService::createDocument(const Caller& caller,
                                             const std::string& collectionPath,
                                             std::string documentId, const Json& document) {
  if (auto checked = checkCollectionPath(collectionPath); !checked) return checked.error();
  // An empty id gets a random one; the precondition exists=false makes the write fail if the
  // document already exists.
  if (documentId.empty()) documentId = randomDocumentId();
  return patchDocument(caller, collectionPath + "/" + documentId, document, std::nullopt,
                       Precondition{false, std::nullopt});
}

}  // namespace troka::cloud
