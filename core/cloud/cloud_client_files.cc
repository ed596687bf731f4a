// File storage and server functions.
#include "core/cloud/client_errors.h"
#include "core/cloud/cloud_client.h"
#include "core/cloud/cloud_mailbox.h"
#include "net/http_client.h"
#include "net/http_types.h"

namespace troka {

namespace {

// The object's download address: its bytes with the download token of its metadata.
std::string downloadAddress(const CloudEndpoint& endpoint, const std::string& path, const Json& meta) {
  // The metadata can list several comma-separated download tokens, and only the first is used.
  // Metadata that is not an object, or has no tokens, gives an empty token.
  const std::string token = meta.is_object() ? meta.value("downloadTokens", "") : "";
  // Addresses are built on `publicUrl` when it is set, because other devices open them.
  const std::string& base = endpoint.publicUrl.empty() ? endpoint.baseUrl : endpoint.publicUrl;
  return base + "/v0/b/" + endpoint.bucket + "/o/" + net::percentEncode(path) +
         "?alt=media&token=" + token.substr(0, token.find(','));
}

// The object path a download address names ("…/o/<encoded path>?…"), or the text itself.
std::string objectPathOf(const std::string& pathOrUrl) {
  // Only text that starts with "http" and contains "/o/" counts as an address. The part between
  // "/o/" and the next '?' (or the end) is percent-decoded, so ".../o/a%2Fb.png?alt=media" gives
  // "a/b.png". Any other text is returned unchanged as a path.
  const auto marker = pathOrUrl.find("/o/");
  if (pathOrUrl.rfind("http", 0) != 0 || marker == std::string::npos) return pathOrUrl;
  return net::percentDecode(
      pathOrUrl.substr(marker + 3, pathOrUrl.find('?', marker) - marker - 3), false);
}

// An upload sends the whole file in one request, so it gets a much longer timeout than a function
// call.
constexpr auto kUploadTimeout = std::chrono::minutes(30);
constexpr auto kFunctionTimeout = std::chrono::seconds(60);

// POST <functions base>/<name> with the JSON body.
net::ClientRequest functionRequest(const std::string& functionsUrl, const std::string& name, const Json& body) {
  net::ClientRequest request{"POST", functionsUrl + "/" + name};
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump();
  request.timeout = kFunctionTimeout;
  return request;
}

}  // namespace

// Sends the bytes in a single POST. On success, the object metadata in the reply gives the
// download address.
void CloudClient::upload(const std::string& path, std::string bytes,
                         const std::string& contentType, std::function<void(double)> progress,
                         std::function<void(Result<std::string>)> done) {
  net::ClientRequest request{"POST", url("/v0/b/" + endpoint_.bucket +
                                         "/o?name=" + net::percentEncode(path))};
  request.headers.emplace_back("Content-Type",
                               contentType.empty() ? "application/octet-stream" : contentType);
  request.body = std::move(bytes);
  request.timeout = kUploadTimeout;
  if (progress) {
    // The progress callback can run after the client is gone. The weak pointers let a late report
    // be dropped once the mailbox or the client no longer exists.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<CloudMailbox> box = mailbox_;
    // Called on the network thread for every chunk; handed back to the executor.
    request.onUploadProgress = [alive, box, progress](std::uint64_t sent, std::uint64_t total) {
      // For example, 512 of 2048 bytes reports 0.25. A total of 0 reports 1.0, which avoids a
      // division by zero.
      const double fraction = total ? static_cast<double>(sent) / static_cast<double>(total) : 1.0;
      if (auto mailbox = box.lock()) {
        mailbox->post([alive, progress, fraction] {
          if (auto a = alive.lock(); a && *a) progress(fraction);
        });
      }
    };
  }
  authorizedHttp(std::move(request), [this, path, done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    if (r->status != 200) return done(httpError(*r));
    done(downloadAddress(endpoint_, path, Json::parse(r->body, nullptr, false)));
  });
}

void CloudClient::downloadUrl(const std::string& path,
                              std::function<void(Result<std::string>)> done) {
  // A GET without `alt=media` returns the object's metadata, which holds the download token the
  // address needs.
  net::ClientRequest request{"GET",
                             url("/v0/b/" + endpoint_.bucket + "/o/" + net::percentEncode(path))};
  authorizedHttp(std::move(request), [this, path, done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    if (r->status != 200) return done(httpError(*r));
    done(downloadAddress(endpoint_, path, Json::parse(r->body, nullptr, false)));
  });
}

// Accepts either an object path or a download address. `objectPathOf` decodes the address back to
// the path before it is encoded again for this request.
void CloudClient::deleteFile(const std::string& pathOrUrl, Done done) {
  net::ClientRequest request{"DELETE", url("/v0/b/" + endpoint_.bucket + "/o/" +
                                           net::percentEncode(objectPathOf(pathOrUrl)))};
  authorizedHttp(std::move(request), [done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    // Both 200 and 204 count as deleted.
    if (r->status != 200 && r->status != 204) return done(httpError(*r));
    done(Status::Ok());
  });
}

void CloudClient::downloadFile(const std::string& pathOrUrl,
                               std::function<void(Result<std::string>)> done) {
  net::ClientRequest request{"GET", url("/v0/b/" + endpoint_.bucket + "/o/" +
                                        net::percentEncode(objectPathOf(pathOrUrl)) + "?alt=media")};
  authorizedHttp(std::move(request), [done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    if (r->status != 200) return done(httpError(*r));
    done(std::move(r->body));
  });
}

// Any 2xx status is success. An empty body gives an empty object, and a body that is not JSON is
// returned as a JSON string.
void CloudClient::callFunction(const std::string& name, Json body,
                               std::function<void(Result<Json>)> done) {
  authorizedHttp(functionRequest(endpoint_.functionsUrl, name, body), [done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    if (r->status < 200 || r->status >= 300) return done(httpError(*r));
    if (r->body.empty()) return done(Json::object());
    Json reply = Json::parse(r->body, nullptr, false);
    if (reply.is_discarded()) return done(Json(r->body));
    done(std::move(reply));
  });
}

// Unlike `callFunction`, the status is not checked: the caller gets the status and the body, with
// an unparsable body as null. Only transport failures become errors.
void CloudClient::postFunction(const std::string& name, Json body,
                               std::function<void(Result<FunctionReply>)> done) {
  authorizedHttp(functionRequest(endpoint_.functionsUrl, name, body), [done](Result<net::ClientResponse> r) {
    if (!r) return done(r.error());
    FunctionReply reply{r->status, Json::parse(r->body, nullptr, false)};
    if (reply.body.is_discarded()) reply.body = Json();
    done(std::move(reply));
  });
}

// The argument is sent wrapped as {"data": ...}, and "result" is unwrapped from the reply. A reply
// that is not an object, or has no "result", gives null.
void CloudClient::callCallable(const std::string& name, Json data,
                               std::function<void(Result<Json>)> done) {
  callFunction(name, Json{{"data", std::move(data)}}, [done](Result<Json> reply) {
    if (!reply) return done(reply.error());
    done(reply->is_object() ? reply->value("result", Json()) : Json());
  });
}

}  // namespace troka
