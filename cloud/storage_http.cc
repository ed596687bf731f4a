/*
 * Serves the storage engine over HTTP through two route families: "/v0/b/{bucket}/o[/{object}]"
 * for reads, metadata, deletes and single, multipart or resumable uploads driven by X-Goog-Upload
 * headers, and "/files/{id}" for tus 1.0.0 with the creation and termination extensions. Each
 * request is authenticated first (tus preflight excepted), and the resulting Caller is handed to
 * Storage, which applies the path, permission and quota rules. The handlers here only parse
 * headers and bodies and turn results and errors into replies. Both protocols drive the same
 * resumable session: startUpload, then appendChunk calls, then finishUpload. Every request after
 * the start looks the session up again by id.
 */
#include "cloud/storage_http.h"

#include "cloud/documents.h"
#include "cloud/tokens.h"
#include "wire/error_codes.h"

namespace troka::cloud {
namespace {

// Bucket used by tus uploads whose metadata names none or an empty one.
constexpr char kDefaultBucket[] = "default";
// 8 GiB, advertised in Tus-Max-Size and enforced when a tus upload is created.
constexpr std::int64_t kTusMaxSize = 8LL << 30;

// Returns `fallback` when the header is absent, and -2 when it is not a whole non-negative number.
// For example, "12abc" stops with used=2, not 5, and "-5" gives n<0, so both yield -2, as does an
// out-of-range value that makes stoll throw. Callers pass -1 or a real size as fallback, so -2
// always marks a malformed header.
std::int64_t headerNumber(const net::HttpRequest& request, const char* name,
                          std::int64_t fallback) {
  const std::string value = request.header(name);
  if (value.empty()) return fallback;
  try {
    std::size_t used = 0;
    const std::int64_t n = std::stoll(value, &used);
    return used == value.size() && n >= 0 ? n : -2;
  } catch (const std::exception&) {
    return -2;
  }
}

// Every reply on a resumable upload reports its state and the bytes received so far, which lets
// the client resume from there.
net::HttpResponse withUploadStatus(net::HttpResponse response, const char* status,
                                   std::int64_t received) {
  response.setHeader("X-Goog-Upload-Status", status);
  response.setHeader("X-Goog-Upload-Size-Received", std::to_string(received));
  return response;
}

// The bytes part of a multipart/related body whose first part is JSON metadata.
Result<std::pair<Json, std::string>> parseMultipart(const net::HttpRequest& request) {
  // The boundary is everything after "boundary=", with surrounding quotes removed: boundary="X"
  // gives X. Each part runs from one "--X" to the next. Its own headers end at the first blank
  // line, and the CRLF before the next delimiter is trimmed. The closing "--X--" ends the walk.
  const std::string type = request.header("content-type");
  const std::size_t b = type.find("boundary=");
  if (b == std::string::npos)
    return makeError(ErrorCode::kInvalidArgument, "multipart body without boundary");
  std::string boundary = type.substr(b + 9);
  if (!boundary.empty() && boundary.front() == '"')
    boundary = boundary.substr(1, boundary.find('"', 1) - 1);
  const std::string delimiter = "--" + boundary;
  std::vector<std::string> parts;
  std::size_t pos = request.body.find(delimiter);
  while (pos != std::string::npos) {
    std::size_t start = pos + delimiter.size();
    // Closing delimiter: no part follows it.
    if (request.body.compare(start, 2, "--") == 0) break;
    const std::size_t next = request.body.find(delimiter, start);
    // Text after the last delimiter is not a part.
    if (next == std::string::npos) break;
    std::string part = request.body.substr(start, next - start);
    const std::size_t headersEnd = part.find("\r\n\r\n");
    if (headersEnd == std::string::npos)
      return makeError(ErrorCode::kInvalidArgument, "malformed multipart part");
    std::string content = part.substr(headersEnd + 4);
    if (content.size() >= 2 && content.compare(content.size() - 2, 2, "\r\n") == 0)
      content.resize(content.size() - 2);
    parts.push_back(std::move(content));
    pos = next;
  }
  // Exactly metadata then bytes. A JSON parse failure becomes a null Json, so it is reported as
  // invalid metadata rather than as a parse error.
  if (parts.size() != 2)
    return makeError(ErrorCode::kInvalidArgument, "a multipart upload has two parts");
  Json metadata = parseJsonWithin(parts[0], kMaxJsonDepth).value_or(Json());
  if (!metadata.is_object())
    return makeError(ErrorCode::kInvalidArgument, "invalid upload metadata");
  return std::make_pair(metadata, parts[1]);
}

void handleBucket(Storage& storage, const Caller& caller, const net::HttpRequest& request,
                  net::Respond& respond) {
  // /v0/b/{bucket}/o[/{object}]
  const std::string rest = request.path.substr(std::string("/v0/b/").size());
  const std::size_t slash = rest.find('/');
  const std::string bucket = rest.substr(0, slash);
  if (bucket.empty() || slash == std::string::npos || rest.compare(slash, 2, "/o") != 0 ||
      (rest.size() > slash + 2 && rest[slash + 2] != '/')) {
    return respond(errorResponse(makeError(ErrorCode::kNotFound, "Unknown storage address.")));
  }
  const std::string object = rest.size() > slash + 3 ? rest.substr(slash + 3) : "";
  const std::string& method = request.method;

  if (!object.empty()) {
    // alt=media returns the bytes; Storage decides whether the token or the caller's identity
    // allows it.
    if (method == "GET" && request.queryParam("alt") == "media") {
      auto read = storage.read(caller, bucket, object, request.queryParam("token"));
      if (!read) return respond(errorResponse(read.error()));
      net::HttpResponse response =
          net::HttpResponse::text(200, std::move(read->second), read->first.contentType);
      // nosniff keeps browsers on the sniffed content type that Storage stored.
      response.setHeader("X-Content-Type-Options", "nosniff");
      response.setHeader("Access-Control-Allow-Origin", "*");
      // An SVG is served with no allowed sources and in a sandbox, so scripts inside it do not run
      // when it is opened directly.
      if (read->first.contentType == "image/svg+xml") {
        response.setHeader("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'; sandbox");
      }
      return respond(std::move(response));
    }
    if (method == "GET") {
      // Without alt=media, only the metadata is returned (download token included), and only to
      // callers Storage lets read without the token.
      auto meta = storage.describe(caller, bucket, object);
      if (!meta) return respond(errorResponse(meta.error()));
      return respond(jsonResponse(200, meta->toJson()));
    }
    if (method == "DELETE") {
      auto removed = storage.remove(caller, bucket, object);
      if (!removed) return respond(errorResponse(removed.error()));
      net::HttpResponse response = net::HttpResponse::text(204, "");
      response.setHeader("Access-Control-Allow-Origin", "*");
      return respond(std::move(response));
    }
    return respond(errorResponse(makeError(ErrorCode::kInvalidArgument, "Unsupported method.")));
  }
  // The bucket address itself only accepts uploads.
  if (method != "POST")
    return respond(errorResponse(makeError(ErrorCode::kInvalidArgument, "Unsupported method.")));

  const std::string uploadId = request.queryParam("upload_id");
  const std::string command = request.header("x-goog-upload-command");
  if (!uploadId.empty()) {
    // The session is loaded before any command, so an unknown or foreign id fails first, and its
    // received size is available for every reply below.
    auto session = storage.session(caller, uploadId);
    if (!session) return respond(errorResponse(session.error()));
    // Commands are matched as substrings, so one request can carry several, such as "upload,
    // finalize", which appends the body and then finishes.
    if (command.find("cancel") != std::string::npos) {
      auto cancelled = storage.cancelUpload(caller, uploadId);
      if (!cancelled) return respond(errorResponse(cancelled.error()));
      return respond(
          withUploadStatus(jsonResponse(200, Json::object()), "cancelled", session->received));
    }
    if (command.find("query") != std::string::npos) {
      return respond(
          withUploadStatus(jsonResponse(200, Json::object()), "active", session->received));
    }
    if (command.find("upload") != std::string::npos) {
      // A missing offset defaults to the size already received; a malformed one (-2) is refused.
      const std::int64_t offset = headerNumber(request, "x-goog-upload-offset", session->received);
      if (offset < 0)
        return respond(
            errorResponse(makeError(ErrorCode::kInvalidArgument, "Bad X-Goog-Upload-Offset.")));
      auto appended = storage.appendChunk(caller, uploadId, offset, request.body);
      if (!appended)
        return respond(
            withUploadStatus(errorResponse(appended.error()), "active", session->received));
      // Keeps the new size for the reply when no finalize follows.
      session = appended;
    }
    if (command.find("finalize") != std::string::npos) {
      auto stored = storage.finishUpload(caller, uploadId);
      if (!stored)
        return respond(
            withUploadStatus(errorResponse(stored.error()), "active", session->received));
      return respond(withUploadStatus(jsonResponse(200, stored->toJson()), "final", stored->size));
    }
    // No known command: the session is left untouched and its state is reported.
    return respond(
        withUploadStatus(jsonResponse(200, Json::object()), "active", session->received));
  }

  // The object name comes from the query, or from the JSON body at a resumable start, or from the
  // multipart metadata, whichever is found first.
  std::string name = request.queryParam("name");
  const std::string protocol = request.header("x-goog-upload-protocol");
  if (protocol == "resumable") {
    if (command != "start")
      return respond(
          errorResponse(makeError(ErrorCode::kInvalidArgument, "Start the upload first.")));
    if (name.empty()) {
      auto body = parseJsonBody(request.body);
      if (body && body->is_object()) name = body->value("name", "");
    }
    // A missing length is -1, an unknown size; a malformed one is -2 and is refused.
    const std::int64_t length = headerNumber(request, "x-goog-upload-header-content-length", -1);
    if (length < -1)
      return respond(errorResponse(makeError(ErrorCode::kInvalidArgument, "Bad upload length.")));
    auto session = storage.startUpload(caller, bucket, name, length);
    if (!session) return respond(errorResponse(session.error()));
    // Later chunks go to this URL, which carries the session id; the name is percent-encoded so it
    // stays one query value.
    const std::string url = request.origin() + "/v0/b/" + bucket +
                            "/o?name=" + net::percentEncode(name) + "&upload_id=" + session->id +
                            "&upload_protocol=resumable";
    net::HttpResponse response = withUploadStatus(jsonResponse(200, Json::object()), "active", 0);
    response.setHeader("X-Goog-Upload-URL", url);
    return respond(std::move(response));
  }
  // Single-request uploads use the raw body. Multipart is chosen by the protocol header or by a
  // content type that starts with multipart/related (rfind at 0 is a prefix test).
  std::string bytes = request.body;
  if (protocol == "multipart" ||
      request.header("content-type").rfind("multipart/related", 0) == 0) {
    auto parts = parseMultipart(request);
    if (!parts) return respond(errorResponse(parts.error()));
    if (name.empty()) name = parts->first.value("name", "");
    bytes = std::move(parts->second);
  }
  auto stored = storage.put(caller, bucket, name, bytes);
  if (!stored) return respond(errorResponse(stored.error()));
  respond(jsonResponse(200, stored->toJson()));
}

// Every tus reply carries the protocol version and CORS headers. Location, the offsets and the
// object and token headers are exposed so browser clients can read them.
net::HttpResponse tusResponse(int status) {
  net::HttpResponse response = net::HttpResponse::text(status, "");
  response.setHeader("Tus-Resumable", "1.0.0");
  response.setHeader("Access-Control-Allow-Origin", "*");
  response.setHeader("Access-Control-Expose-Headers",
                     "Location, Upload-Offset, Upload-Length, Tus-Resumable, X-Troka-Object, "
                     "X-Troka-Download-Token");
  return response;
}

net::HttpResponse tusError(const Error& error) {
  // The status follows the API mapping, except a failed precondition (offset mismatch or passing
  // the length).
  int status = apiHttpStatus(error.code);
  if (error.code == ErrorCode::kFailedPrecondition)
    status = 409;  // offset mismatch: tus says Conflict
  net::HttpResponse response = tusResponse(status);
  response.body = error.message;
  return response;
}

// "path cGF0aA==,bucket Yg==" → {path: "path", bucket: "b"}
std::map<std::string, std::string> tusMetadata(const std::string& header) {
  // Pairs are comma separated, with leading spaces dropped. The key runs to the first space and
  // the rest is base64 decoded. A missing or undecodable value becomes "", and a repeated key
  // keeps its last value.
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t comma = header.find(',', start);
    if (comma == std::string::npos) comma = header.size();
    std::string pair = header.substr(start, comma - start);
    while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
    const std::size_t space = pair.find(' ');
    const std::string key = pair.substr(0, space);
    std::string value;
    if (space != std::string::npos) {
      auto decoded = base64Decode(pair.substr(space + 1));
      if (decoded) value = *decoded;
    }
    out[key] = value;
    start = comma + 1;
  }
  return out;
}

void handleTus(Storage& storage, const Caller& caller, const net::HttpRequest& request,
               net::Respond& respond) {
  const std::string& method = request.method;
  // The preflight needs no account and no Tus-Resumable header.
  if (method == "OPTIONS") {
    net::HttpResponse response = tusResponse(204);
    response.setHeader("Tus-Version", "1.0.0");
    response.setHeader("Tus-Extension", "creation,termination");
    response.setHeader("Tus-Max-Size", std::to_string(kTusMaxSize));
    response.setHeader("Access-Control-Allow-Methods", "POST, HEAD, PATCH, DELETE, OPTIONS");
    response.setHeader("Access-Control-Allow-Headers", "*");
    return respond(std::move(response));
  }
  // Every other request must declare tus 1.0.0, or it gets 412 with the supported version.
  if (request.header("tus-resumable") != "1.0.0") {
    net::HttpResponse response = tusResponse(412);
    response.setHeader("Tus-Version", "1.0.0");
    return respond(std::move(response));
  }
  // "/files/" alone (empty id) is the creation address.
  const std::string id = request.path.substr(std::string("/files/").size());
  if (method == "POST" && id.empty()) {
    // Upload-Length is required here, so tus sessions never have an unknown length; both missing
    // (-1) and malformed (-2) are refused.
    const std::int64_t length = headerNumber(request, "upload-length", -1);
    if (length < 0)
      return respond(
          tusError(makeError(ErrorCode::kInvalidArgument, "Upload-Length is required.")));
    if (length > kTusMaxSize) return respond(tusResponse(413));
    auto metadata = tusMetadata(request.header("upload-metadata"));
    // The path comes from the metadata; when missing, operator[] yields "" and that is what
    // startUpload receives.
    const std::string bucket = metadata.count("bucket") && !metadata["bucket"].empty()
                                   ? metadata["bucket"]
                                   : kDefaultBucket;
    auto session = storage.startUpload(caller, bucket, metadata["path"], length);
    if (!session) return respond(tusError(session.error()));
    net::HttpResponse response = tusResponse(201);
    // Relative to the server; the client sends HEAD, PATCH and DELETE there.
    response.setHeader("Location", "/files/" + session->id);
    return respond(std::move(response));
  }
  // Every method after creation needs a session the caller can see.
  auto session = storage.session(caller, id);
  if (!session) return respond(tusError(session.error()));
  if (method == "HEAD") {
    net::HttpResponse response = tusResponse(200);
    response.setHeader("Upload-Offset", std::to_string(session->received));
    response.setHeader("Upload-Length", std::to_string(session->length));
    response.setHeader("Cache-Control", "no-store");
    return respond(std::move(response));
  }
  if (method == "DELETE") {
    auto cancelled = storage.cancelUpload(caller, id);
    if (!cancelled) return respond(tusError(cancelled.error()));
    return respond(tusResponse(204));
  }
  if (method == "PATCH") {
    // tus requires this content type for chunks; anything else gets 415.
    if (request.header("content-type") != "application/offset+octet-stream")
      return respond(tusResponse(415));
    const std::int64_t offset = headerNumber(request, "upload-offset", -1);
    if (offset < 0)
      return respond(
          tusError(makeError(ErrorCode::kInvalidArgument, "Upload-Offset is required.")));
    auto appended = storage.appendChunk(caller, id, offset, request.body);
    if (!appended) return respond(tusError(appended.error()));
    net::HttpResponse response = tusResponse(204);
    response.setHeader("Upload-Offset", std::to_string(appended->received));
    // The chunk that reaches the announced length finishes the upload in the same request, e.g.
    // length 10 with received 10. If finishing fails, the error replaces the 204 even though the
    // chunk was stored.
    if (appended->received == appended->length) {
      auto stored = storage.finishUpload(caller, id);
      if (!stored) return respond(tusError(stored.error()));
      response.setHeader("X-Troka-Object", stored->path);
      response.setHeader("X-Troka-Download-Token", stored->downloadToken);
    }
    return respond(std::move(response));
  }
  // Anything other than POST, HEAD, DELETE and PATCH.
  respond(tusResponse(405));
}

}  // namespace

void registerStorageRoutes(net::HttpServer& server, Storage& storage, Authenticate authenticate) {
  server.route("*", "/v0/b/",
               [&storage, authenticate](const net::HttpRequest& request, net::Respond respond) {
                 // Authentication runs before any handler, and its error is returned unchanged.
                 auto caller = authenticate(request);
                 if (!caller) return respond(errorResponse(caller.error()));
                 try {
                   handleBucket(storage, *caller, request, respond);
                 } catch (const Json::exception& e) {
                   respond(errorResponse(makeError(ErrorCode::kInvalidArgument,
                                                   std::string("Invalid metadata: ") + e.what())));
                 }
               });
  server.route("*", "/files/",
               [&storage, authenticate](const net::HttpRequest& request, net::Respond respond) {
                 // A default Caller for the preflight, which handleTus answers without touching
                 // Storage.
                 Caller caller;
                 if (request.method != "OPTIONS") {
                   auto authenticated = authenticate(request);
                   if (!authenticated) return respond(tusError(authenticated.error()));
                   caller = *authenticated;
                 }
                 handleTus(storage, caller, request, respond);
               });
}

}  // namespace troka::cloud
