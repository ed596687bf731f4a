/*
 * Turns each HTTP request under /v1/projects/ into one DocumentService call, and that call's JSON
 * result into the response. registerDocumentRoutes authenticates the caller and hands the request
 * to handle. handle splits the request path into a resource and an optional ":verb", and maps the
 * resource to a path relative to the service's project. It then picks the operation from the verb
 * or, when there is none, from the method and whether the path names a document or a collection.
 * Query parameters carry preconditions, the update mask, paging and the new document id; bodies
 * are parsed as JSON before any operation that reads one.
 */
#include "cloud/documents_http.h"

#include "wire/document_path.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

// A parameter that is absent or empty leaves its part of the precondition unset. An exists value
// other than "true" or "false", or an updateTime that parseTimestamp rejects, is refused with
// kInvalidArgument before anything is read or written.
Result<Precondition> preconditionFromQuery(const net::HttpRequest& request) {
  Precondition p;
  const std::string exists = request.queryParam("currentDocument.exists");
  if (!exists.empty()) {
    if (exists != "true" && exists != "false") {
      return makeError(ErrorCode::kInvalidArgument,
                       "currentDocument.exists must be true or false.");
    }
    p.exists = exists == "true";
  }
  const std::string updateTime = request.queryParam("currentDocument.updateTime");
  if (!updateTime.empty()) {
    auto t = parseTimestamp(updateTime);
    if (!t)
      return makeError(ErrorCode::kInvalidArgument,
                       "currentDocument.updateTime must be a timestamp.");
    p.updateTime = *t;
  }
  return p;
}

// The route only matches paths beginning "/v1/projects/", so the first four bytes ("/v1/") are cut
// off to give the resource name.
Result<Json> handle(DocumentService& documents, const Caller& caller,
                    const net::HttpRequest& request) {
  // path: /v1/projects/{p}/databases/{d}/documents[/rest][:verb]
  const std::string name = request.path.substr(4);  // after "/v1/"
  std::string verb;
  std::string resource = name;
  const std::size_t lastSlash = name.rfind('/');
  // The colon is searched for only after the last slash, so a colon in an earlier segment stays
  // part of the path. For ".../documents/a/b:runQuery" the verb is "runQuery" and the resource is
  // ".../documents/a/b".
  const std::size_t colon = name.find(':', lastSlash == std::string::npos ? 0 : lastSlash);
  if (colon != std::string::npos) {
    verb = name.substr(colon + 1);
    resource = name.substr(0, colon);
  }
  // A resource that relativePath cannot place in this project answers kNotFound. An empty relative
  // path stands for the documents root.
  auto rel = relativePath(documents.project(), resource);
  if (!rel) {
    return makeError(ErrorCode::kNotFound, "Unknown resource " + resource + ".");
  }
  const std::string& path = *rel;
  const std::string& method = request.method;

  // Every verb requires POST and a JSON body. The body is parsed before dispatch, so a malformed
  // body is refused whatever the verb.
  if (!verb.empty()) {
    if (method != "POST")
      return makeError(ErrorCode::kInvalidArgument, "Use POST for :" + verb + ".");
    auto body = parseJsonBody(request.body);
    if (!body) return body.error();
    if (verb == "runQuery") return documents.runQuery(caller, path, *body);
    if (verb == "runAggregationQuery") return documents.runAggregationQuery(caller, path, *body);
    // Only the two query verbs take a parent path. batchGet, commit, beginTransaction and rollback
    // exist only on the root, so under a non-empty path they answer kNotFound.
    if (!path.empty()) return makeError(ErrorCode::kNotFound, "Unknown method :" + verb + " here.");
    if (verb == "batchGet") return documents.batchGet(caller, *body);
    if (verb == "commit")
      return documents.commit(caller, *body, request.header("x-troka-write-id"));
    if (verb == "beginTransaction") return documents.beginTransaction(caller, *body);
    if (verb == "rollback") return documents.rollback(caller, *body);
    return makeError(ErrorCode::kNotFound, "Unknown method :" + verb + ".");
  }
  if (path.empty())
    return makeError(ErrorCode::kInvalidArgument, "A document or collection path is required.");
  auto segments = splitPath(path);
  if (!segments) return segments.error();
  // Path segments alternate collection and document ids, so an even count names a document. For
  // example, "a/1" has two segments (a document) and "a" has one (a collection).
  const bool isDocument = segments->size() % 2 == 0;

  if (method == "GET") {
    if (isDocument) return documents.getDocument(caller, path);
    // pageSize stays 0 when the parameter is absent. std::stoi throws on text with no leading
    // number, or on a value outside int range, and that becomes kInvalidArgument.
    int pageSize = 0;
    try {
      const std::string size = request.queryParam("pageSize");
      if (!size.empty()) pageSize = std::stoi(size);
    } catch (const std::exception&) {
      return makeError(ErrorCode::kInvalidArgument, "pageSize must be a number.");
    }
    return documents.listDocuments(caller, path, pageSize, request.queryParam("pageToken"));
  }
  // Every method other than GET parses the preconditions, and does so before the body. A malformed
  // precondition is therefore refused even for a POST create, which does not use one.
  auto precondition = preconditionFromQuery(request);
  if (!precondition) return precondition.error();
  if (method == "DELETE") {
    if (!isDocument)
      return makeError(ErrorCode::kInvalidArgument, "Only documents can be deleted.");
    return documents.deleteDocument(caller, path, *precondition);
  }
  // DELETE has already returned, so it needs no body; PATCH and POST must send valid JSON.
  auto body = parseJsonBody(request.body);
  if (!body) return body.error();
  if (method == "PATCH") {
    if (!isDocument)
      return makeError(ErrorCode::kInvalidArgument, "'" + path + "' is not a document path.");
    std::optional<std::vector<std::string>> mask;
    // Searching the raw target tells a request with no updateMask.fieldPaths at all apart from one
    // that gives the parameter. The first gets nullopt, which writes the whole document; the
    // second uses the values queryValues collects as the mask.
    if (request.target.find("updateMask.fieldPaths") != std::string::npos) {
      mask = queryValues(request, "updateMask.fieldPaths");
    }
    return documents.patchDocument(caller, path, *body, mask, *precondition);
  }
  if (method == "POST") {
    if (isDocument)
      return makeError(ErrorCode::kInvalidArgument, "POST creates documents in a collection.");
    // When documentId is absent, queryParam yields "", and createDocument then picks a random id.
    return documents.createDocument(caller, path, request.queryParam("documentId"), *body);
  }
  return makeError(ErrorCode::kInvalidArgument, "Method " + method + " is not supported here.");
}

}  // namespace

// Registers one handler for every method under /v1/projects/. The caller is authenticated before
// routing, so a failed authentication is answered even for an unknown resource. handle runs inside
// guardJson, and an error from either becomes an errorResponse. Success always answers status 200.
// documents is captured by reference, so the service must outlive the server's routes.
void registerDocumentRoutes(net::HttpServer& server, DocumentService& documents,
                            Authenticate authenticate) {
  server.route("*", "/v1/projects/",
               [&documents, authenticate](const net::HttpRequest& request, net::Respond respond) {
                 auto caller = authenticate(request);
                 if (!caller) return respond(errorResponse(caller.error()));
                 auto result = guardJson([&] { return handle(documents, *caller, request); });
                 if (!result) return respond(errorResponse(result.error()));
                 respond(jsonResponse(200, *result));
               });
}

}  // namespace troka::cloud
