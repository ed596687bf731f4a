/*
 * Screens and parses JSON request bodies, builds JSON replies that carry a wildcard
 * Access-Control-Allow-Origin header (errorResponse deriving status and body from the error code),
 * and collects every value of one query parameter from the raw request target.
 */
#include "cloud/http_util.h"

#include "wire/error_codes.h"

namespace troka::cloud {

Result<Json> parseJsonBody(const std::string& body) {
  if (body.empty()) return Json::object();
  if (body.size() > kMaxJsonBodyBytes) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Invalid JSON payload received. The body is larger than " +
                         std::to_string(kMaxJsonBodyBytes) + " bytes.");
  }
  // Depth is measured on the raw text before parsing, so Json::parse never recurses over input
  // nested past the bound.
  if (jsonTextDepth(body, kMaxJsonDepth) > kMaxJsonDepth) {
    return makeError(ErrorCode::kInvalidArgument,
                     "Invalid JSON payload received. Nested more than " +
                         std::to_string(kMaxJsonDepth) + " levels deep.");
  }
  // With no callback and exceptions turned off, malformed text yields a discarded value instead of
  // a throw.
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    return makeError(ErrorCode::kInvalidArgument, "Invalid JSON payload received.");
  }
  return parsed;
}

net::HttpResponse jsonResponse(int status, const Json& body) {
  auto response = net::HttpResponse::json(status, body);
  response.setHeader("Access-Control-Allow-Origin", "*");
  return response;
}

net::HttpResponse errorResponse(const Error& error) {
  return jsonResponse(apiHttpStatus(error.code), apiErrorBody(error));
}

std::vector<std::string> queryValues(const net::HttpRequest& request, const std::string& name) {
  std::vector<std::string> values;
  const std::size_t q = request.target.find('?');
  if (q == std::string::npos) return values;
  std::string_view rest = std::string_view(request.target).substr(q + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // Names and values are percent-decoded before comparing, so an encoded name matches its plain
    // form, and a pair without '=' counts as an empty value. Example: ?a=1&b&a=2 gives {"1", "2"}
    // for a and {""} for b.
    if (net::percentDecode(pair.substr(0, eq), true) == name) {
      values.push_back(eq == std::string::npos ? ""
                                               : net::percentDecode(pair.substr(eq + 1), true));
    }
    if (amp == std::string::npos) break;
    rest = rest.substr(amp + 1);
  }
  return values;
}

}  // namespace troka::cloud
