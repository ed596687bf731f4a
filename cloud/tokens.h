#pragma once
// Identity tokens: ES256-signed JWTs (one hour) with the usual claims (iss, aud, sub, user_id,
// email, iat, exp, auth_time), and the key that signs them. The key pair is kept by the engine
// so every instance sharing a database signs and verifies alike; its public half is published
// as a JWK set. Thread-safe after creation.

#include <cstdint>
#include <memory>
#include <string>

#include "base/base64.h"
#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"

namespace troka::cloud {

inline constexpr std::int64_t kIdTokenSeconds = 3600;

struct IdentityClaims {
  std::string uid;
  std::string email;
  std::int64_t issuedAt = 0;  // seconds since the epoch
  std::int64_t expiresAt = 0;
  std::int64_t authTime = 0;  // when the user last proved his password
};

class TokenSigner {
 public:
  ~TokenSigner();
  // Loads the signing key from `engine`, creating it on first use (a race between instances keeps
  // the first one stored).
  static Result<std::unique_ptr<TokenSigner>> open(Engine& engine, const std::string& project);
  // A key that lives only in this object (tests, benchmarks).
  static Result<std::unique_ptr<TokenSigner>> ephemeral(const std::string& project);

  // Signs a token for `claims` (issuedAt and expiresAt are filled from `nowSeconds`).
  std::string sign(IdentityClaims claims, std::int64_t nowSeconds) const;
  // Checks signature, issuer, audience and expiry. kUnauthenticated with "TOKEN_EXPIRED" or
  // "INVALID_ID_TOKEN".
  Result<IdentityClaims> verify(const std::string& token, std::int64_t nowSeconds) const;
  // {"keys": [ {kty, crv, x, y, kid, alg, use} ]}
  Json publicKeys() const;

 private:
  struct Key;
  TokenSigner(std::unique_ptr<Key> key, std::string project);
  std::unique_ptr<Key> key_;
  std::string project_;
};

// Lower-case hex of SHA-256.
std::string sha256Hex(const std::string& bytes);
// `bytes` random bytes as base64url.
std::string randomToken(std::size_t bytes);
// Compares without leaking where they differ.
bool constantTimeEquals(const std::string& a, const std::string& b);

}  // namespace troka::cloud
