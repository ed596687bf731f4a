#pragma once
// Listening over a WebSocket at /v1/listen.
//
// Protocol (JSON text frames):
//   client → service
//     {"auth": "<identity token>"}                       who is listening (also accepted as the
//                                                        upgrade request's Authorization header or
//                                                        an access_token query parameter);
//                                                        send again after a token refresh
//     {"add": {"targetId": 1, "document": "clubs/c1/teams/t1/app/roster"}, "resumeAfter": 41}
//     {"add": {"targetId": 2, "query": {"parent": "clubs/c1/teams/t1/app/history",
//                                       "structuredQuery": {…orderBy, limit…}}}}
//     {"remove": 1}
//   service → client
//     {"targetId": 1, "type": "snapshot", "reset": true, "sequence": 57,
//      "readTime": "…Z", "documents": [doc, …], "changes": [{"type": "added", "document": doc}]}
//     {"targetId": 1, "type": "snapshot", "reset": false, "sequence": 58, "readTime": "…Z",
//      "changes": [{"type": "modified", "document": doc}, {"type": "removed", "name":
//      "projects/…"}]}
//     {"targetId": 1, "type": "error", "error": {"code": 403, "status": "PERMISSION_DENIED",
//      "message": "…"}}                                  the target is dropped
//     {"type": "error", "error": {…}}                     a malformed message
// Documents are in the REST API's form (name, fields, createTime, updateTime).
//
// Every snapshot carries the change-log sequence it is current to. A client that reconnects adds
// its targets again with "resumeAfter": the last sequence it saw; it then receives only what
// changed since (removed entries included), or a reset snapshot ("reset": true, the whole
// current result) when the log no longer reaches back that far or the query has a limit. A
// client treats "added" and "modified" alike, as an upsert of the document.
//
// Bounds on the sockets: one silent for 60 s (no answer to pings either) is closed; one address
// holds at most 100 at once (the upgrade of one more answers 429); a listener that lets more
// than 32 MiB of messages wait is sent {"type": "error", "error": {RESOURCE_EXHAUSTED…}} and
// closed, and resumes after reconnecting.
//
// One connection holds at most 500 targets (RESOURCE_EXHAUSTED beyond). A target is authorised
// once, when it is added (with the identity token checked again then); changes are then delivered without checking
// the rules again for each change and each listener. One hub thread applies the change log in
// sequence order: each changed document is read once per batch and its message is encoded once
// for all the targets that receive it.
// Thread-safe.

#include <memory>

#include "cloud/documents.h"
#include "cloud/engine.h"
#include "cloud/http_util.h"
#include "net/http_server.h"

namespace troka::cloud {

class ListenHub {
 public:
  using VerifyToken = std::function<Result<Caller>(const std::string& token)>;

  ListenHub(Engine& engine, DocumentService& documents, VerifyToken verify);
  ~ListenHub();

  // Starts the hub thread and subscribes to the engine's change notices.
  void start();
  // Closes every socket and stops the thread.
  void stop();

  // Accepts /v1/listen on `server`.
  void registerRoutes(net::HttpServer& server);

  // For tests and benchmarks: attaches a connection as if a socket had been accepted with
  // `caller`, verified from `token` when one is given (the token is verified again at every add:
  // a target added after the account was deleted or disabled, or its password changed, is
  // refused UNAUTHENTICATED and the socket goes on as anonymous); messages go to
  // `connection->send`. Returns the handlers to feed it messages.
  net::WebSocketHandlers attach(std::shared_ptr<net::WebSocketConnection> connection,
                                Caller caller, std::string token = "");

  // Blocks until every queued message and every committed change has been processed (tests).
  void drain();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace troka::cloud
