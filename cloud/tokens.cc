/*
 * Signs and checks ES256 identity tokens with one P-256 key, and provides hashing, random-token
 * and comparison helpers. open stores a freshly generated key through createOnce and then loads
 * whatever key the stored document holds, so instances on one engine share it; ephemeral keeps its
 * key in memory only. sign produces header.payload and converts OpenSSL's DER signature to a
 * 64-byte r||s. verify converts back before checking, then checks issuer, audience, subject and
 * expiry. publicKeys exposes the same key under the kid that tokens carry in their header.
 */
#include "cloud/tokens.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include "base/log.h"

namespace troka::cloud {
namespace {

// Engine document path holding the PEM private key and its kid.
constexpr char kKeyPath[] = "__keys__/signing";

// Writes the number big-endian, left-padded with zero bytes to `size`, so r, s, x and y take 32
// bytes each even when their top bytes are zero.
std::string bnToFixed(const BIGNUM* bn, int size) {
  std::string out(size, '\0');
  BN_bn2binpad(bn, reinterpret_cast<unsigned char*>(out.data()), size);
  return out;
}

Error badToken(const char* message) { return makeError(ErrorCode::kUnauthenticated, message); }

// A claim or header field read from a token anyone can write: a field of another JSON type reads
// as missing, so the token is refused as invalid rather than failing the request.
std::string textOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// A missing or non-integer claim reads as 0. For "exp" this gives expiresAt 0, which is at or
// before any current time, so verify refuses the token as expired.
std::int64_t integerOf(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

// Owns the EVP_PKEY and frees it on destruction. kid names the key in token headers and in the JWK
// set.
struct TokenSigner::Key {
  EVP_PKEY* pkey = nullptr;
  std::string kid;
  ~Key() { EVP_PKEY_free(pkey); }
};

// 32 digest bytes become 64 hex characters; the extra byte in the buffer holds the terminator
// written by sodium_bin2hex.
std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// For example, 12 random bytes give 16 base64url characters with no padding, since 12 is a
// multiple of 3.
std::string randomToken(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return base64UrlEncode(raw);
}

// Strings of different lengths return false at once. Only the contents of equal-length strings go
// through sodium_memcmp, whose timing does not depend on where they differ.
bool constantTimeEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

TokenSigner::TokenSigner(std::unique_ptr<Key> key, std::string project)
    : key_(std::move(key)), project_(std::move(project)) {}
TokenSigner::~TokenSigner() = default;

Result<std::unique_ptr<TokenSigner>> TokenSigner::ephemeral(const std::string& project) {
  auto key = std::make_unique<Key>();
  // Generates an EC key pair on the P-256 curve, the one ES256 requires.
  key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (!key->pkey) return makeError(ErrorCode::kInternal, "cannot generate a signing key");
  key->kid = randomToken(12);
  return std::unique_ptr<TokenSigner>(new TokenSigner(std::move(key), project));
}

// A fresh key is generated on every call, but createOnce stores it only if no key is there yet.
// The signer returned is always built from the stored document, so a key stored earlier, or by
// another instance, wins and the fresh signer is discarded.
Result<std::unique_ptr<TokenSigner>> TokenSigner::open(Engine& engine, const std::string& project) {
  auto fresh = ephemeral(project);
  if (!fresh) return fresh.error();
  BIO* bio = BIO_new(BIO_s_mem());
  // No cipher and no passphrase are given, so the stored PEM is unencrypted.
  PEM_write_bio_PrivateKey(bio, (*fresh)->key_->pkey, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  const std::string pem(data, size);
  BIO_free(bio);
  auto doc = createOnce(engine, kKeyPath,
                        {{"pem", {{"stringValue", pem}}},
                         {"kid", {{"stringValue", (*fresh)->key_->kid}}}});
  if (!doc) return doc.error();
  // A missing "pem" field reads as empty text; parsing that fails, and open returns kInternal.
  const std::string storedPem = doc->fields["pem"].value("stringValue", "");
  BIO* in = BIO_new_mem_buf(storedPem.data(), static_cast<int>(storedPem.size()));
  auto key = std::make_unique<Key>();
  key->pkey = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  if (!key->pkey) return makeError(ErrorCode::kInternal, "stored signing key is unreadable");
  // The kid also comes from the stored document, so it matches the stored key rather than the
  // fresh one.
  key->kid = doc->fields["kid"].value("stringValue", "");
  return std::unique_ptr<TokenSigner>(new TokenSigner(std::move(key), project));
}

// `claims` is taken by value. Its issuedAt and expiresAt are overwritten, with exp set to
// nowSeconds + 3600.
std::string TokenSigner::sign(IdentityClaims claims, std::int64_t nowSeconds) const {
  claims.issuedAt = nowSeconds;
  claims.expiresAt = nowSeconds + kIdTokenSeconds;
  const Json header = {{"alg", "ES256"}, {"kid", key_->kid}, {"typ", "JWT"}};
  Json payload = {{"iss", "https://securetoken.google.com/" + project_},
                  {"aud", project_},
                  {"auth_time", claims.authTime ? claims.authTime : nowSeconds},
                  {"user_id", claims.uid},
                  {"sub", claims.uid},
                  {"iat", claims.issuedAt},
                  {"exp", claims.expiresAt},
                  {"email", claims.email},
                  {"email_verified", false},
                  {"firebase",
                   {{"identities", {{"email", Json::array({claims.email})}}},
                    {"sign_in_provider", "password"}}}};
  // The signed input is exactly the text before the second dot; verify checks that same text by
  // taking token.substr(0, second).
  const std::string input = base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t length = 0;
  EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_->pkey);
  // The first call, with a null buffer, reports the maximum DER length. The second call writes the
  // signature and updates `length` to its actual size, which can be shorter, and d2i_ECDSA_SIG
  // reads only that many bytes.
  EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                 input.size());
  std::string der(length, '\0');
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(der.data()), &length,
                 reinterpret_cast<const unsigned char*>(input.data()), input.size());
  EVP_MD_CTX_free(ctx);
  // JWS wants the raw r || s form, not the DER sequence OpenSSL produces.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length));
  // 32 bytes of r plus 32 of s give the 64 bytes that verify demands.
  const std::string raw =
      bnToFixed(ECDSA_SIG_get0_r(sig), 32) + bnToFixed(ECDSA_SIG_get0_s(sig), 32);
  ECDSA_SIG_free(sig);
  return input + "." + base64UrlEncode(raw);
}

Result<IdentityClaims> TokenSigner::verify(const std::string& token,
                                           std::int64_t nowSeconds) const {
  const std::size_t first = token.find('.');
  // If there is no first dot, the search from 0 also finds none, so the check below catches both
  // cases.
  const std::size_t second = token.find('.', first == std::string::npos ? 0 : first + 1);
  if (first == std::string::npos || second == std::string::npos)
    return badToken("INVALID_ID_TOKEN");
  auto header = base64UrlDecode(token.substr(0, first));
  auto payload = base64UrlDecode(token.substr(first + 1, second - first - 1));
  auto signature = base64UrlDecode(token.substr(second + 1));
  // The signature part must decode to exactly 64 bytes, split below as 32 of r and 32 of s.
  if (!header || !payload || !signature || signature->size() != 64)
    return badToken("INVALID_ID_TOKEN");
  // A token's parts are plain objects; anything nested deeper is not one of ours.
  const Json h = parseJsonWithin(*header, 8).value_or(Json());
  const Json claims = parseJsonWithin(*payload, 8).value_or(Json());
  // A token carrying another key's kid is refused before any signature work.
  if (!h.is_object() || !claims.is_object() || textOf(h, "alg") != "ES256" ||
      textOf(h, "kid") != key_->kid) {
    return badToken("INVALID_ID_TOKEN");
  }
  // EVP_DigestVerify takes an ECDSA signature as DER, so the raw r||s is turned back into a DER
  // sequence.
  ECDSA_SIG* sig = ECDSA_SIG_new();
  ECDSA_SIG_set0(
      sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(signature->data()), 32, nullptr),
      BN_bin2bn(reinterpret_cast<const unsigned char*>(signature->data()) + 32, 32, nullptr));
  unsigned char* der = nullptr;
  const int derLength = i2d_ECDSA_SIG(sig, &der);
  ECDSA_SIG_free(sig);
  const std::string input = token.substr(0, second);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key_->pkey);
  const int ok = EVP_DigestVerify(
      ctx, der, derLength, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  EVP_MD_CTX_free(ctx);
  OPENSSL_free(der);
  // Refuses both 0 (the signature does not match) and negative results (a verification error).
  if (ok != 1) return badToken("INVALID_ID_TOKEN");
  // The issuer and audience must both name this signer's project.
  if (textOf(claims, "iss") != "https://securetoken.google.com/" + project_ ||
      textOf(claims, "aud") != project_) {
    return badToken("INVALID_ID_TOKEN");
  }
  IdentityClaims out;
  // The uid comes from "sub"; "user_id" is not read back.
  out.uid = textOf(claims, "sub");
  out.email = textOf(claims, "email");
  out.issuedAt = integerOf(claims, "iat");
  out.expiresAt = integerOf(claims, "exp");
  out.authTime = integerOf(claims, "auth_time");
  if (out.uid.empty()) return badToken("INVALID_ID_TOKEN");
  // Checked last, so only an otherwise valid token gets "TOKEN_EXPIRED". An exp equal to
  // nowSeconds already counts as expired.
  if (out.expiresAt <= nowSeconds) return badToken("TOKEN_EXPIRED");
  return out;
}

// Reads the public point's x and y as BIGNUMs and encodes each as 32 fixed bytes in base64url. The
// set holds this one key.
Json TokenSigner::publicKeys() const {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  EVP_PKEY_get_bn_param(key_->pkey, OSSL_PKEY_PARAM_EC_PUB_X, &x);
  EVP_PKEY_get_bn_param(key_->pkey, OSSL_PKEY_PARAM_EC_PUB_Y, &y);
  Json key = {{"kty", "EC"},
              {"crv", "P-256"},
              {"alg", "ES256"},
              {"use", "sig"},
              {"kid", key_->kid},
              {"x", base64UrlEncode(bnToFixed(x, 32))},
              {"y", base64UrlEncode(bnToFixed(y, 32))}};
  BN_free(x);
  BN_free(y);
  return {{"keys", Json::array({key})}};
}

}  // namespace troka::cloud
