/*
 * Converts the service's error replies into Error values. httpError accepts an error object, an
 * error string, or an array whose first element holds the error, and falls back to "HTTP
 * <status>". Its code comes from the status string and the HTTP status, and its reason from that
 * code. accountError handles both a missing response (a network failure) and account API replies:
 * the HTTP status chooses the code, and the first word of the service message chooses the "auth/…"
 * reason.
 */
#include "core/cloud/client_errors.h"

#include <map>

#include "base/json.h"
#include "net/http_client.h"
#include "wire/error_codes.h"

namespace troka {

Error httpError(const net::ClientResponse& response) {
  // The body is parsed without exceptions. A non-JSON body fails every shape check below and ends
  // with the HTTP fallback message.
  Json body = Json::parse(response.body, nullptr, false);
  std::string status, message;
  if (body.is_object() && body.contains("error")) {
    const Json& e = body["error"];
    if (e.is_object()) {
      status = e.value("status", "");
      message = e.value("message", "");
    } else if (e.is_string()) {
      message = e.get<std::string>();
    }
  } else if (body.is_array() && !body.empty() && body[0].is_object() && body[0].contains("error")) {
    status = body[0]["error"].value("status", "");
    message = body[0]["error"].value("message", "");
  }
  // An empty body with status 503, for example, gives the message "HTTP 503".
  if (message.empty()) message = "HTTP " + std::to_string(response.status);
  // The status string and the HTTP status both feed the code.
  Error error = makeError(cloud::codeOfApiError(status, response.status), message);
  error.reason = cloud::clientErrorCode(error.code);
  return error;
}

std::string authReason(const std::string& serviceCode) {
  static const std::map<std::string, std::string> kReasons = {
      {"EMAIL_NOT_FOUND", "auth/user-not-found"},
      {"USER_NOT_FOUND", "auth/user-not-found"},
      {"INVALID_PASSWORD", "auth/wrong-password"},
      {"INVALID_LOGIN_CREDENTIALS", "auth/invalid-credential"},
      {"USER_DISABLED", "auth/user-disabled"},
      {"EMAIL_EXISTS", "auth/email-already-in-use"},
      {"WEAK_PASSWORD", "auth/weak-password"},
      {"INVALID_EMAIL", "auth/invalid-email"},
      {"MISSING_EMAIL", "auth/missing-email"},
      {"MISSING_PASSWORD", "auth/missing-password"},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", "auth/too-many-requests"},
      {"TOKEN_EXPIRED", "auth/user-token-expired"},
      {"INVALID_ID_TOKEN", "auth/invalid-user-token"},
      {"INVALID_REFRESH_TOKEN", "auth/invalid-user-token"},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "auth/requires-recent-login"},
      {"OPERATION_NOT_ALLOWED", "auth/operation-not-allowed"},
      {"EXPIRED_OOB_CODE", "auth/expired-action-code"},
      {"INVALID_OOB_CODE", "auth/invalid-action-code"},
  };
  auto it = kReasons.find(serviceCode);
  // Unknown codes, including an empty one, map to "auth/internal-error".
  return it == kReasons.end() ? "auth/internal-error" : it->second;
}

Error accountError(const net::ClientResponse* response, const Error* network) {
  // With no response, the network error's message is kept when one is given, and a fixed French
  // text is used otherwise.
  if (!response) {
    Error error = makeError(ErrorCode::kUnavailable,
                            network ? network->message : std::string("réseau indisponible"));
    error.reason = "auth/network-request-failed";
    return error;
  }
  Json body = Json::parse(response->body, nullptr, false);
  std::string code;
  if (body.is_object() && body.contains("error") && body["error"].is_object())
    code = body["error"].value("message", "");
  // "WEAK_PASSWORD : Password should be at least 6 characters"
  const std::string bare = code.substr(0, code.find(' '));
  // 429 maps to kResourceExhausted, 500 and above to kUnavailable, 401 to kUnauthenticated, and
  // any other status, such as 400, to kInvalidArgument. The message keeps the full service text,
  // including any part after the space.
  Error error = makeError(response->status == 429 ? ErrorCode::kResourceExhausted
                          : response->status >= 500 ? ErrorCode::kUnavailable
                          : response->status == 401 ? ErrorCode::kUnauthenticated
                                                    : ErrorCode::kInvalidArgument,
                          code.empty() ? "HTTP " + std::to_string(response->status) : code);
  error.reason = authReason(bare);
  return error;
}

}  // namespace troka
