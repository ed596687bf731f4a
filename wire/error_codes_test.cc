/*
 * Tests the error-code table against the spellings the REST API and web SDK expect, and the
 * reading of error replies by name and then HTTP status. Each case runs in a loop under
 * SCOPED_TRACE, so a failure names the row it came from.
 */
#include "wire/error_codes.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

// What the public document REST API and the web SDK use; a wrong cell breaks the official clients.
TEST(ErrorCodesTest, EachCodeHasTheSpellingsThePlatformUses) {
  // Covers the same eleven codes as the table, listed in a different order.
  const struct {
    ErrorCode code;
    int http;
    const char* status;
    const char* client;
  } kCases[] = {
      {ErrorCode::kInvalidArgument, 400, "INVALID_ARGUMENT", "invalid-argument"},
      {ErrorCode::kNotFound, 404, "NOT_FOUND", "not-found"},
      {ErrorCode::kAlreadyExists, 409, "ALREADY_EXISTS", "already-exists"},
      {ErrorCode::kPermissionDenied, 403, "PERMISSION_DENIED", "permission-denied"},
      {ErrorCode::kUnauthenticated, 401, "UNAUTHENTICATED", "unauthenticated"},
      {ErrorCode::kFailedPrecondition, 400, "FAILED_PRECONDITION", "failed-precondition"},
      {ErrorCode::kAborted, 409, "ABORTED", "aborted"},
      {ErrorCode::kTimeout, 504, "DEADLINE_EXCEEDED", "deadline-exceeded"},
      {ErrorCode::kUnavailable, 503, "UNAVAILABLE", "unavailable"},
      {ErrorCode::kResourceExhausted, 429, "RESOURCE_EXHAUSTED", "resource-exhausted"},
      {ErrorCode::kInternal, 500, "INTERNAL", "internal"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(apiHttpStatus(c.code), c.http);
    EXPECT_STREQ(apiStatusName(c.code), c.status);
    EXPECT_STREQ(clientErrorCode(c.code), c.client);
    // codeOfApiStatus returns an optional, compared here against the bare code.
    EXPECT_EQ(codeOfApiStatus(c.status), c.code);
  }
}

TEST(ErrorCodesTest, AReplyIsReadByItsStatusNameThenItsHttpStatus) {
  // A known name wins over the HTTP status even when they disagree, as "NOT_FOUND" with 500 shows;
  // an empty or unknown name such as "CANCELLED" falls back to the status, and an unlisted status
  // such as 502, 0 or 418 to kInternal.
  const struct {
    const char* status;
    int http;
    ErrorCode expected;
  } kCases[] = {
      {"ALREADY_EXISTS", 409, ErrorCode::kAlreadyExists},
      {"FAILED_PRECONDITION", 400, ErrorCode::kFailedPrecondition},
      {"NOT_FOUND", 500, ErrorCode::kNotFound},
      // No status name, or one we do not know: the HTTP status decides.
      {"", 400, ErrorCode::kInvalidArgument},
      {"", 401, ErrorCode::kUnauthenticated},
      {"", 403, ErrorCode::kPermissionDenied},
      {"", 404, ErrorCode::kNotFound},
      {"", 409, ErrorCode::kAborted},  // retried, as a contended transaction
      {"", 429, ErrorCode::kResourceExhausted},
      {"", 503, ErrorCode::kUnavailable},
      {"", 504, ErrorCode::kTimeout},
      {"", 502, ErrorCode::kInternal},
      {"", 0, ErrorCode::kInternal},
      {"CANCELLED", 418, ErrorCode::kInternal},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.http);
    EXPECT_EQ(codeOfApiError(c.status, c.http), c.expected);
  }
}

TEST(ErrorCodesTest, ErrorBodyHasTheRestApiShape) {
  // Compares the whole JSON object, so the message must pass through unchanged, its non-ASCII
  // character included.
  const Json body = apiErrorBody(makeError(ErrorCode::kPermissionDenied, "Refusé."));

  EXPECT_EQ(body, Json::parse(R"({"error": {"code": 403, "message": "Refusé.",
                                             "status": "PERMISSION_DENIED"}})"));
}

}  // namespace
}  // namespace troka::cloud
