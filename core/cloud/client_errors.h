#pragma once
// The service's error replies as client errors: the document and function APIs'
// {"error": {"status": "PERMISSION_DENIED", "message": …}} and the account API's
// {"error": {"message": "EMAIL_NOT_FOUND"}}, whose codes become reasons "auth/…".

#include <string>

#include "base/result.h"

namespace troka {

namespace net {
struct ClientResponse;
}

// An error reply of the document, storage or function APIs.
Error httpError(const net::ClientResponse& response);
// An error reply of the account API, or a network failure (`response` null).
Error accountError(const net::ClientResponse* response, const Error* network = nullptr);
// "EMAIL_NOT_FOUND" → "auth/user-not-found".
std::string authReason(const std::string& serviceCode);

}  // namespace troka
