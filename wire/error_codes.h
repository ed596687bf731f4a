#pragma once
// Error codes as the cloud service and its clients exchange them. The service answers in the
// public document REST API's error format, {"error": {"code": 403, "status": "PERMISSION_DENIED",
// "message": …}}, so that the official web SDK reads it; our client reads the status name back, or
// only the HTTP status when a reply carries none (a proxy, an overloaded server), and hands its
// callers the web SDK's codes ("permission-denied"). The four spellings of each code sit in one
// table in error_codes.cc so the two sides cannot drift apart.

#include <optional>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace troka::cloud {

// The HTTP status the service answers `code` with: 403 for kPermissionDenied, 504 for kTimeout.
int apiHttpStatus(ErrorCode code);
// The API's status name: "PERMISSION_DENIED", "DEADLINE_EXCEEDED" for kTimeout.
const char* apiStatusName(ErrorCode code);
// The code named by an API status name; nullopt for a name outside the table.
std::optional<ErrorCode> codeOfApiStatus(std::string_view status);
// The code a bare HTTP error status stands for. Where two codes share a status, the one a client
// can act on wins: 400 is kInvalidArgument, 409 kAborted (try again). Unknown statuses are
// kInternal.
ErrorCode codeOfHttpStatus(int httpStatus);
// The code of an error reply: its status name when known, else its HTTP status.
ErrorCode codeOfApiError(std::string_view status, int httpStatus);
// The web SDK's code for `code` ("permission-denied", "deadline-exceeded" for kTimeout). It differs
// from errorCodeName() only where the SDK's name is not ours.
const char* clientErrorCode(ErrorCode code);

// {"error": {"code", "message", "status"}}.
Json apiErrorBody(const Error& error);

}  // namespace troka::cloud
