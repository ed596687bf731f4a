#pragma once
// Expected failures as values. `Result<T>` holds a T or an `Error`; `Status` is the value-less form.
// Shaped like std::expected so it can be swapped for it once the toolchain allows C++23.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace troka {

enum class ErrorCode {
  kInvalidArgument,
  kNotFound,
  kAlreadyExists,
  kPermissionDenied,
  kUnauthenticated,
  kFailedPrecondition,
  kAborted,          // lost a race (stale revision, contended transaction): try again
  kTimeout,          // the work may still complete later; distinct from a failure
  kUnavailable,      // the network or a peer is unreachable
  kResourceExhausted,  // quota reached (a full local store, too many attempts)
  kInternal,
};

// The code's short English name ("timeout", "permission-denied") for logs. The spellings the cloud
// service and its clients exchange are in wire/error_codes.h.
const char* errorCodeName(ErrorCode code);

struct Error {
  ErrorCode code = ErrorCode::kInternal;
  std::string message;
  // A finer machine-readable reason a caller may branch on ("auth/wrong-password").
  std::string reason = {};

  bool isTimeout() const { return code == ErrorCode::kTimeout; }
};

inline Error makeError(ErrorCode code, std::string message) { return Error{code, std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT: implicit by design, like std::expected
  Result(Error error) : state_(std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T valueOr(T fallback) const { return ok() ? std::get<0>(state_) : std::move(fallback); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { assert(!ok()); return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT

  static Status Ok() { return Status(); }
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { assert(!ok_); return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

}  // namespace troka
