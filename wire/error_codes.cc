/*
 * Maps each error code to its HTTP status, API status name and client code through one table,
 * searched linearly in both directions. Lookups by code fall back to kInternal's row for a code
 * not in the table; reverse lookups take the first row that matches.
 */
#include "wire/error_codes.h"

namespace troka::cloud {
namespace {

struct WireCode {
  ErrorCode code;
  int httpStatus;
  const char* apiStatus;
  const char* clientCode;
};

// Where two rows share an HTTP status, the first is the one a bare status reads back as.
constexpr WireCode kWireCodes[] = {
    {ErrorCode::kInvalidArgument, 400, "INVALID_ARGUMENT", "invalid-argument"},
    {ErrorCode::kFailedPrecondition, 400, "FAILED_PRECONDITION", "failed-precondition"},
    {ErrorCode::kUnauthenticated, 401, "UNAUTHENTICATED", "unauthenticated"},
    {ErrorCode::kPermissionDenied, 403, "PERMISSION_DENIED", "permission-denied"},
    {ErrorCode::kNotFound, 404, "NOT_FOUND", "not-found"},
    {ErrorCode::kAborted, 409, "ABORTED", "aborted"},
    {ErrorCode::kAlreadyExists, 409, "ALREADY_EXISTS", "already-exists"},
    {ErrorCode::kResourceExhausted, 429, "RESOURCE_EXHAUSTED", "resource-exhausted"},
    {ErrorCode::kInternal, 500, "INTERNAL", "internal"},
    {ErrorCode::kUnavailable, 503, "UNAVAILABLE", "unavailable"},
    {ErrorCode::kTimeout, 504, "DEADLINE_EXCEEDED", "deadline-exceeded"},
};

const WireCode& rowOf(ErrorCode code) {
  for (const WireCode& row : kWireCodes) {
    if (row.code == code) return row;
  }
  // The recursion ends because kInternal has a row; without that row it would not.
  return rowOf(ErrorCode::kInternal);
}

}  // namespace

int apiHttpStatus(ErrorCode code) { return rowOf(code).httpStatus; }

const char* apiStatusName(ErrorCode code) { return rowOf(code).apiStatus; }

std::optional<ErrorCode> codeOfApiStatus(std::string_view status) {
  for (const WireCode& row : kWireCodes) {
    if (status == row.apiStatus) return row.code;
  }
  return std::nullopt;
}

// First match wins: 400 gives kInvalidArgument and 409 kAborted by row order; 502 is absent and
// gives kInternal.
ErrorCode codeOfHttpStatus(int httpStatus) {
  for (const WireCode& row : kWireCodes) {
    if (row.httpStatus == httpStatus) return row.code;
  }
  return ErrorCode::kInternal;
}

ErrorCode codeOfApiError(std::string_view status, int httpStatus) {
  // value_or evaluates codeOfHttpStatus even when the name is known; its result is then discarded.
  return codeOfApiStatus(status).value_or(codeOfHttpStatus(httpStatus));
}

const char* clientErrorCode(ErrorCode code) { return rowOf(code).clientCode; }

// For kPermissionDenied with "Refusé." this gives code 403 and status "PERMISSION_DENIED".
Json apiErrorBody(const Error& error) {
  return {{"error",
           {{"code", apiHttpStatus(error.code)},
            {"message", error.message},
            {"status", apiStatusName(error.code)}}}};
}

}  // namespace troka::cloud
