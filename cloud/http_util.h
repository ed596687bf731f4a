#pragma once
// Small helpers shared by the cloud service's HTTP adapters: reading the bearer identity, parsing
// JSON bodies, answering errors in the API's JSON form.

#include <functional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "cloud/functions.h"
#include "net/http_types.h"

namespace troka::cloud {

// Turns the request's "Authorization: Bearer …" into a caller: the administrator token, a valid
// identity token, or nobody when the header is absent. kUnauthenticated for a token that is
// present but invalid or expired.
using Authenticate = std::function<Result<Caller>(const net::HttpRequest&)>;

// Bounds on JSON that arrives from outside, checked on the raw text before anything walks it. The
// body bound leaves room for the largest document the service stores (16 MiB by default: a
// season archive) in its wire form. A value nests at most 20 maps or arrays, each three JSON
// levels ({"mapValue": {"fields": {"k": …}}}), inside a few levels of request: 128 leaves room
// for that and stays far from what recursion over the parsed JSON could not afford.
inline constexpr std::size_t kMaxJsonBodyBytes = 24u << 20;
inline constexpr int kMaxJsonDepth = 128;

// The JSON body; kInvalidArgument ("Invalid JSON payload received.") when malformed, larger than
// kMaxJsonBodyBytes or nested deeper than kMaxJsonDepth. An empty body reads as {}.
Result<Json> parseJsonBody(const std::string& body);

// An HTTP reply holding {"error": {code, message, status}}.
net::HttpResponse errorResponse(const Error& error);
// A JSON reply with the CORS headers browsers need.
net::HttpResponse jsonResponse(int status, const Json& body);

// Runs `fn`, turning a JSON type error (a field of the wrong type deep in a request) into
// kInvalidArgument instead of an internal error.
template <typename Fn>
auto guardJson(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const Json::exception& e) {
    return makeError(ErrorCode::kInvalidArgument,
                     std::string("Invalid JSON payload received. ") + e.what());
  }
}

// All values of a repeated query parameter (?a=1&a=2), decoded, from the raw target.
std::vector<std::string> queryValues(const net::HttpRequest& request, const std::string& name);

}  // namespace troka::cloud
