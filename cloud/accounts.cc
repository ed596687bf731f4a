/*
 * Runs the account service on the document engine. Users, the email index, refresh tokens and
 * one-time codes are each a JSON string inside a document under "__auth__/"; the last three are
 * keyed by a SHA-256 of the address or secret, so no path contains the secret. Every change goes
 * through `engine_.commit`: the callback re-reads the listed documents, rechecks what must still
 * hold, and returns the writes. `tokensFor` adds the refresh-token write to that same list, so
 * tokens exist only if the commit succeeds. A short-lived per-uid state cache backs
 * `verifyIdToken` and is dropped after every account change.
 */
#include "cloud/accounts.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "base/log.h"
#include "cloud/documents.h"
#include "cloud/email_address.h"
#include "wire/value.h"

namespace troka::cloud {
namespace {

// 90 days: 90 × 24 × 3600 × 1000 = 7,776,000,000 ms.
constexpr std::int64_t kRefreshLifetimeMs = 90LL * 24 * 3600 * 1000;
// Password-reset and address-change codes both expire one hour after issue.
constexpr std::int64_t kResetCodeLifetimeMs = 3600LL * 1000;
constexpr const char* kChangeEmail = "VERIFY_AND_CHANGE_EMAIL";
constexpr const char* kReadOnlyAccount =
    "OPERATION_NOT_ALLOWED : Le compte de démonstration est en lecture seule : il ne se modifie ni ne se supprime.";
// Changing a password or address needs a sign-in (`authTime`) at most 300 seconds old.
constexpr std::int64_t kRecentLoginSeconds = 5 * 60;
// Password limits count bytes, not characters.
constexpr std::size_t kMaxPasswordBytes = 4096;

// The HTTP status defaults to 400; internal failures pass 500.
AccountError fail(std::string message, int status = 400) { return {status, std::move(message)}; }

constexpr char kTooManyAttempts[] =
    "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to "
    "many failed login attempts.";

std::string userPath(const std::string& uid) { return "__auth__/users/" + uid; }
// Keyed by the hash of `lowerEmail`, so differently cased forms of an address meet at the same
// index entry.
std::string emailPath(const std::string& email) {
  return "__auth__/emails/" + sha256Hex(lowerEmail(email));
}
// Only the token's hash names the record, so the stored paths never contain the token itself.
std::string refreshPath(const std::string& token) { return "__auth__/refresh/" + sha256Hex(token); }
std::string oobPath(const std::string& code) { return "__auth__/oob/" + sha256Hex(code); }

// The whole record is one "record" field holding the JSON text. `unwrap` reads "{}" when that
// field is absent and parses without throwing.
Json wrap(const Json& record) { return {{"record", {{"stringValue", record.dump()}}}}; }
Json unwrap(const Document& doc) {
  return Json::parse(doc.fields["record"].value("stringValue", "{}"), nullptr, false);
}

// Argon2id through libsodium at the interactive limits. It returns an empty string on failure,
// which `signUp` turns into a 500.
std::string hashPassword(const std::string& password) {
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return "";
  }
  return hash;
}

// An empty stored hash never matches any password.
bool passwordMatches(const std::string& hash, const std::string& password) {
  return !hash.empty() &&
         crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// 28 characters, each drawn uniformly from the 62-character alphabet by `randombytes_uniform`.
std::string newUid() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id(28, 'A');
  for (char& c : id) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return id;
}

std::string stringOf(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Json Accounts::User::toRecord() const {
  return {{"uid", uid},
          {"email", email},
          {"passwordHash", passwordHash},
          {"displayName", displayName},
          {"photoUrl", photoUrl},
          {"disabled", disabled},
          {"createdAt", createdAt},
          {"lastLoginAt", lastLoginAt},
          {"passwordUpdatedAt", passwordUpdatedAt},
          {"validSince", validSince}};
}

// A non-object record gives a default user with an empty uid; missing fields keep their defaults.
Accounts::User Accounts::User::fromRecord(const Json& r) {
  User u;
  if (!r.is_object()) return u;
  u.uid = r.value("uid", "");
  u.email = r.value("email", "");
  u.passwordHash = r.value("passwordHash", "");
  u.displayName = r.value("displayName", "");
  u.photoUrl = r.value("photoUrl", "");
  u.disabled = r.value("disabled", false);
  u.createdAt = r.value("createdAt", std::int64_t{0});
  u.lastLoginAt = r.value("lastLoginAt", std::int64_t{0});
  u.passwordUpdatedAt = r.value("passwordUpdatedAt", std::int64_t{0});
  u.validSince = r.value("validSince", std::int64_t{0});
  return u;
}

// `nowMs` is set to the system clock in milliseconds; every time check in this class reads it.
Accounts::Accounts(Engine& engine, TokenSigner& signer, std::string project, std::string outboxDir,
                   MailSettings mail)
    : nowMs([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }),
      engine_(engine),
      signer_(signer),
      project_(std::move(project)),
      outbox_(std::move(outboxDir), std::move(mail)) {}

// An empty uid or one containing '/' is refused before any path is built, so a uid cannot name
// another document. A read error passes through unchanged.
Result<Accounts::User> Accounts::findByUid(const std::string& uid) {
  if (uid.empty() || uid.find('/') != std::string::npos)
    return makeError(ErrorCode::kNotFound, "USER_NOT_FOUND");
  auto doc = engine_.get(userPath(uid));
  if (!doc) return doc.error();
  if (!*doc) return makeError(ErrorCode::kNotFound, "USER_NOT_FOUND");
  return User::fromRecord(unwrap(**doc));
}

// Two reads: the index, then the user. An index entry whose user is gone counts as no account
// rather than as an error.
Result<std::optional<Accounts::User>> Accounts::findByEmail(const std::string& email) {
  auto index = engine_.get(emailPath(email));
  if (!index) return index.error();
  if (!*index) return std::optional<User>();
  auto user = findByUid(unwrap(**index).value("uid", ""));
  if (!user) {
    if (user.error().code == ErrorCode::kNotFound) return std::optional<User>();
    return user.error();
  }
  return std::optional<User>(std::move(*user));
}

// Appends the refresh-token record to the caller's `writes`, so it commits together with them. The
// id token is signed with issue time `now / 1000` seconds, and its lifetime is returned as a
// string.
Json Accounts::tokensFor(const User& user, std::int64_t authTime, std::vector<Mutation>& writes) {
  const std::int64_t now = nowMs();
  const std::string refreshToken = randomToken(32);
  writes.push_back({refreshPath(refreshToken),
                    wrap({{"uid", user.uid},
                          {"issuedAt", now},
                          {"expiresAt", now + kRefreshLifetimeMs},
                          {"authTime", authTime}}),
                    0});
  IdentityClaims claims{user.uid, user.email, 0, 0, authTime};
  return {{"idToken", signer_.sign(claims, now / 1000)},
          {"refreshToken", refreshToken},
          {"expiresIn", std::to_string(kIdTokenSeconds)}};
}

// Times are written as strings, with `validSince` converted from milliseconds to seconds. The
// top-level name and photo appear only when non-empty.
Json Accounts::userInfo(const User& user) const {
  Json info = {{"localId", user.uid},
               {"email", user.email},
               {"emailVerified", false},
               {"passwordHash", "UkVEQUNURUQ="},  // the API never discloses hashes: "REDACTED"
               {"passwordUpdatedAt", user.passwordUpdatedAt},
               {"validSince", std::to_string(user.validSince / 1000)},
               {"disabled", user.disabled},
               {"createdAt", std::to_string(user.createdAt)},
               {"lastLoginAt", std::to_string(user.lastLoginAt)},
               {"lastRefreshAt", formatTimestamp(user.lastLoginAt * 1000)},
               {"providerUserInfo", Json::array({{{"providerId", "password"},
                                                  {"email", user.email},
                                                  {"federatedId", user.email},
                                                  {"rawId", user.email},
                                                  {"displayName", user.displayName},
                                                  {"photoUrl", user.photoUrl}}})}};
  if (!user.displayName.empty()) info["displayName"] = user.displayName;
  if (!user.photoUrl.empty()) info["photoUrl"] = user.photoUrl;
  return info;
}

// Checks are made in order: email, password length 6 to 4096 bytes, then the per-client throttle
// (skipped when `client` is empty). Only a duplicate address records a throttle failure.
AccountResult Accounts::signUp(const Json& body, const std::string& client) {
  const std::string email = stringOf(body, "email");
  const std::string password = stringOf(body, "password");
  if (email.empty()) return fail("MISSING_EMAIL");
  if (!validEmail(email)) return fail("INVALID_EMAIL");
  if (password.empty()) return fail("MISSING_PASSWORD");
  if (password.size() < 6) return fail("WEAK_PASSWORD : Password should be at least 6 characters");
  if (password.size() > kMaxPasswordBytes) return fail("WEAK_PASSWORD : Password is too long");
  const std::int64_t now = nowMs();
  if (!client.empty() && !signUpThrottle_.allowed("", client, now))
    return fail("TOO_MANY_ATTEMPTS_TRY_LATER");
  User user;
  user.uid = newUid();
  user.email = lowerEmail(email);
  user.passwordHash = hashPassword(password);
  if (user.passwordHash.empty()) return fail("INTERNAL_ERROR", 500);
  // One clock reading serves creation, last login and password time; `authTime` is that reading in
  // seconds.
  user.createdAt = user.lastLoginAt = user.passwordUpdatedAt = nowMs();
  user.displayName = stringOf(body, "displayName");
  const std::int64_t authTime = user.createdAt / 1000;
  Json reply;
  auto committed = engine_.commit(
      {emailPath(email), userPath(user.uid)},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // Re-checked inside the commit, so two sign-ups racing for one address cannot both
        // succeed.
        if (current.at(emailPath(email)))
          return makeError(ErrorCode::kAlreadyExists, "EMAIL_EXISTS");
        std::vector<Mutation> writes = {{userPath(user.uid), wrap(user.toRecord()), 0},
                                        {emailPath(email), wrap({{"uid", user.uid}}), 0}};
        reply = tokensFor(user, authTime, writes);
        return writes;
      });
  if (!committed) {
    if (committed.error().code == ErrorCode::kAlreadyExists) {
      if (!client.empty()) signUpThrottle_.recordFailure("", client, now);
      return fail("EMAIL_EXISTS");
    }
    log::error("auth", "sign-up failed: " + committed.error().message);
    return fail("INTERNAL_ERROR", 500);
  }
  log::info("auth", "account created " + user.uid);
  reply["kind"] = "identitytoolkit#SignupNewUserResponse";
  reply["email"] = user.email;
  reply["localId"] = user.uid;
  return reply;
}

AccountResult Accounts::signInWithPassword(const Json& body, const std::string& client) {
  const std::string email = lowerEmail(stringOf(body, "email"));
  const std::string password = stringOf(body, "password");
  if (email.empty()) return fail("INVALID_EMAIL");
  if (password.empty()) return fail("MISSING_PASSWORD");
  const std::int64_t now = nowMs();
  // The throttle is checked before any lookup and keyed by both address and client.
  if (!throttle_.allowed(email, client, now)) return fail(kTooManyAttempts);
  auto found = findByEmail(email);
  if (!found) return fail("INTERNAL_ERROR", 500);
  // An unknown address still costs a hash check, so timing does not reveal it either.
  static const std::string kDummyHash = hashPassword("not a password of anyone");
  // Both conditions must hold: the hash must match, and the account must exist.
  const bool ok = passwordMatches(*found ? (*found)->passwordHash : kDummyHash, password) && *found;
  if (!ok) {
    throttle_.recordFailure(email, client, now);
    return fail("INVALID_LOGIN_CREDENTIALS");
  }
  throttle_.recordSuccess(email, client);
  User user = **found;
  // A disabled account is refused only after the password has matched and the success has been
  // recorded.
  if (user.disabled) return fail("USER_DISABLED");
  user.lastLoginAt = now;
  Json reply;
  auto committed =
      engine_.commit({userPath(user.uid)},
                     [&](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
                       std::vector<Mutation> writes = {
                           {userPath(user.uid), wrap(user.toRecord()), user.createdAt * 1000}};
                       reply = tokensFor(user, now / 1000, writes);
                       return writes;
                     });
  if (!committed) return fail("INTERNAL_ERROR", 500);
  reply["kind"] = "identitytoolkit#VerifyPasswordResponse";
  reply["localId"] = user.uid;
  reply["email"] = user.email;
  reply["displayName"] = user.displayName;
  reply["registered"] = true;
  return reply;
}

void Accounts::setReadOnlyAccount(const std::string& email) { readOnly_.insert(lowerEmail(email)); }

bool Accounts::readOnly(const std::string& email) const { return readOnly_.count(lowerEmail(email)) > 0; }

// Any request type other than address change and password reset is refused. For a reset, the reply
// is identical whether the account exists, is unknown or is read-only. The code record and the
// outbox mail are written in one commit. A failed send is only logged.
AccountResult Accounts::sendOobCode(const Json& body) {
  const std::string type = stringOf(body, "requestType");
  if (type == kChangeEmail) return sendEmailChangeCode(body);
  const std::string email = lowerEmail(stringOf(body, "email"));
  if (type != "PASSWORD_RESET")
    return fail("INVALID_REQ_TYPE : only PASSWORD_RESET and VERIFY_AND_CHANGE_EMAIL are supported");
  if (!validEmail(email)) return fail("INVALID_EMAIL");
  auto found = findByEmail(email);
  if (!found) return fail("INTERNAL_ERROR", 500);
  // The shared demonstration account keeps its password: the same answer, and no mail.
  if (*found && !readOnly(email)) {
    const std::string code = randomToken(24);
    const std::int64_t now = nowMs();
    // A time prefix plus a random suffix, so two mails queued in the same millisecond still get
    // distinct outbox paths.
    const std::string mailId = std::to_string(now) + "-" + randomToken(6);
    const Json mail = {
        {"to", email}, {"kind", "PASSWORD_RESET"}, {"oobCode", code}, {"createdAt", now}};
    auto committed = engine_.commit(
        {oobPath(code)},
        [&](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
          return std::vector<Mutation>{
              {oobPath(code),
               wrap({{"uid", (*found)->uid}, {"expiresAt", now + kResetCodeLifetimeMs}}), 0},
              {"__mail__/outbox/" + mailId, wrap(mail), 0}};
        });
    if (!committed) return fail("INTERNAL_ERROR", 500);
    log::info("auth", "password reset mail queued for " + (*found)->uid);
    const Status sent = outbox_.post(
        mailId, mail, email, "TROKA : réinitialisation du mot de passe",
        "Bonjour,\r\n\r\nVoici le code pour choisir un nouveau mot de passe TROKA :\r\n\r\n" +
            code +
            "\r\n\r\nIl est valable une heure. Si vous n'avez rien demandé, ignorez ce message.");
    if (!sent)
      log::warn("auth", "reset mail for " + (*found)->uid + " not sent: " + sent.error().message);
  }
  return Json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}};
}

// A new address becomes the account's only once its owner proves he reads it: the code goes to the
// new address, and the change is made when the code comes back (accounts:update with oobCode).
AccountResult Accounts::sendEmailChangeCode(const Json& body) {
  User user;
  IdentityClaims claims;
  auto r = userFromIdToken(body, user, &claims);
  if (std::holds_alternative<AccountError>(r)) return r;
  if (readOnly(user.email)) return fail(kReadOnlyAccount);
  const std::string email = lowerEmail(stringOf(body, "newEmail"));
  if (!validEmail(email)) return fail("INVALID_NEW_EMAIL");
  if (nowMs() / 1000 - claims.authTime > kRecentLoginSeconds) return fail("CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
  auto taken = findByEmail(email);
  if (!taken) return fail("INTERNAL_ERROR", 500);
  if (*taken) return fail("EMAIL_EXISTS");
  const std::string code = randomToken(24);
  const std::int64_t now = nowMs();
  const std::string mailId = std::to_string(now) + "-" + randomToken(6);
  const Json mail = {{"to", email}, {"kind", kChangeEmail}, {"oobCode", code}, {"createdAt", now}};
  auto committed = engine_.commit(
      {oobPath(code)}, [&](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
        return std::vector<Mutation>{
            {oobPath(code),
             wrap({{"uid", user.uid}, {"kind", kChangeEmail}, {"newEmail", email}, {"expiresAt", now + kResetCodeLifetimeMs}}),
             0},
            {"__mail__/outbox/" + mailId, wrap(mail), 0}};
      });
  if (!committed) return fail("INTERNAL_ERROR", 500);
  const Status sent = outbox_.post(
      mailId, mail, email, "TROKA : confirmez votre nouvelle adresse",
      "Bonjour,\r\n\r\nVoici le code qui fera de cette adresse celle de votre compte TROKA :\r\n\r\n" + code +
          "\r\n\r\nIl est valable une heure. Si vous n'avez rien demandé, ignorez ce message.");
  if (!sent) log::warn("auth", "address change mail for " + user.uid + " not sent: " + sent.error().message);
  return Json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", email}};
}

// The code must be of the address-change kind and unexpired. Inside the commit the code must still
// exist, so it works only once, and the new address must still be free. The commit deletes the
// code, moves the index entry and saves the user.
AccountResult Accounts::applyEmailChange(const std::string& code) {
  auto record = engine_.get(oobPath(code));
  if (!record) return fail("INTERNAL_ERROR", 500);
  if (!*record) return fail("INVALID_OOB_CODE");
  const Json data = unwrap(**record);
  if (data.value("kind", "") != kChangeEmail) return fail("INVALID_OOB_CODE");
  if (data.value("expiresAt", std::int64_t{0}) < nowMs()) return fail("EXPIRED_OOB_CODE");
  auto user = findByUid(data.value("uid", ""));
  if (!user) return fail("INVALID_OOB_CODE");
  const std::string oldEmail = user->email, email = data.value("newEmail", "");
  user->email = email;
  // Raising `validSince` makes earlier id tokens and refresh tokens fail in `verifyIdToken`,
  // `userFromIdToken` and `refresh`.
  user->validSince = nowMs();
  auto committed = engine_.commit(
      {oobPath(code), userPath(user->uid), emailPath(email), emailPath(oldEmail)},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        if (!current.at(oobPath(code))) return makeError(ErrorCode::kNotFound, "INVALID_OOB_CODE");
        if (current.at(emailPath(email))) return makeError(ErrorCode::kAlreadyExists, "EMAIL_EXISTS");
        return std::vector<Mutation>{{oobPath(code), std::nullopt, 0},
                                     {userPath(user->uid), wrap(user->toRecord()), 0},
                                     {emailPath(email), wrap({{"uid", user->uid}}), 0},
                                     {emailPath(oldEmail), std::nullopt, 0}};
      });
  if (!committed)
    return fail(committed.error().code == ErrorCode::kAlreadyExists ? "EMAIL_EXISTS" : "INVALID_OOB_CODE");
  // Throttle entries stay under the old address, so they are cleared along with the cached account
  // state.
  throttle_.forgetAccount(oldEmail);
  forgetAccountState(user->uid);
  log::info("auth", "address changed for " + user->uid);
  return Json{{"kind", "identitytoolkit#SetAccountInfoResponse"}, {"localId", user->uid}, {"email", email},
              {"emailVerified", true}};
}

// Codes of the address-change kind are refused, and expiry is checked before the user is read.
// Without `newPassword`, nothing is consumed and the reply only confirms the code. With it, the
// code is deleted in the same commit that saves the new hash, so a code resets once.
AccountResult Accounts::resetPassword(const Json& body) {
  const std::string code = stringOf(body, "oobCode");
  if (code.empty()) return fail("MISSING_OOB_CODE");
  auto record = engine_.get(oobPath(code));
  if (!record) return fail("INTERNAL_ERROR", 500);
  if (!*record) return fail("INVALID_OOB_CODE");
  const Json data = unwrap(**record);
  if (data.value("kind", "") == kChangeEmail) return fail("INVALID_OOB_CODE");
  if (data.value("expiresAt", std::int64_t{0}) < nowMs()) return fail("EXPIRED_OOB_CODE");
  auto user = findByUid(data.value("uid", ""));
  if (!user) return fail("INVALID_OOB_CODE");
  Json reply = {{"kind", "identitytoolkit#ResetPasswordResponse"},
                {"email", user->email},
                {"requestType", "PASSWORD_RESET"}};
  if (!body.contains("newPassword")) return reply;  // only checks the code
  const std::string password = stringOf(body, "newPassword");
  if (password.size() < 6) return fail("WEAK_PASSWORD : Password should be at least 6 characters");
  if (password.size() > kMaxPasswordBytes) return fail("WEAK_PASSWORD : Password is too long");
  user->passwordHash = hashPassword(password);
  user->passwordUpdatedAt = user->validSince = nowMs();
  auto committed = engine_.commit(
      {oobPath(code), userPath(user->uid)},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        if (!current.at(oobPath(code))) {
          return makeError(ErrorCode::kNotFound, "INVALID_OOB_CODE");
        }
        return std::vector<Mutation>{{oobPath(code), std::nullopt, 0},
                                     {userPath(user->uid), wrap(user->toRecord()), 0}};
      });
  if (!committed) return fail("INVALID_OOB_CODE");
  throttle_.forgetAccount(user->email);
  forgetAccountState(user->uid);
  log::info("auth", "password reset for " + user->uid);
  return reply;
}

// A cached state is used while it is younger than `kAccountStateCacheMs` and not from the future;
// a clock that moved back forces a fresh read. The lock is not held during the read, so concurrent
// callers may both read, and the last write wins.
Result<Accounts::AccountState> Accounts::accountState(const std::string& uid) const {
  const std::int64_t now = nowMs();
  {
    std::lock_guard lock(statesMutex_);
    auto it = states_.find(uid);
    if (it != states_.end() && now - it->second.checkedMs < kAccountStateCacheMs &&
        now >= it->second.checkedMs) {
      return it->second;
    }
  }
  AccountState state;
  state.checkedMs = now;
  // A malformed uid is not read at all and is cached as not existing.
  if (!uid.empty() && uid.find('/') == std::string::npos) {
    auto doc = engine_.get(userPath(uid));
    if (!doc) return makeError(ErrorCode::kUnavailable, "cannot read the account");
    if (*doc) {
      const User user = User::fromRecord(unwrap(**doc));
      state.exists = true;
      state.disabled = user.disabled;
      state.validSinceMs = user.validSince;
    }
  }
  std::lock_guard lock(statesMutex_);
  if (states_.size() >= 10000) states_.clear();  // a few seconds' worth of callers at most
  states_[uid] = state;
  return state;
}

void Accounts::forgetAccountState(const std::string& uid) {
  std::lock_guard lock(statesMutex_);
  states_.erase(uid);
}

// After the token itself verifies, only the cached state is consulted. With `validSince` at 5,500
// ms (5 s), a token issued at second 5 passes and one issued at second 4 is rejected.
Result<Caller> Accounts::verifyIdToken(const std::string& token) const {
  auto claims = signer_.verify(token, nowMs() / 1000);
  if (!claims) return claims.error();
  auto state = accountState(claims->uid);
  if (!state) return state.error();
  if (!state->exists) return makeError(ErrorCode::kUnauthenticated, "USER_NOT_FOUND");
  if (state->disabled) return makeError(ErrorCode::kUnauthenticated, "USER_DISABLED");
  // validSince is in milliseconds, iat in seconds: a token of the very second of the change is
  // still taken, as the tokens handed out with the change itself are of that second too.
  if (claims->issuedAt < state->validSinceMs / 1000)
    return makeError(ErrorCode::kUnauthenticated, "TOKEN_EXPIRED");
  Caller caller;
  caller.uid = claims->uid;
  caller.email = claims->email;
  return caller;
}

// Same checks as `verifyIdToken`, but it reads the account directly instead of using the cache. On
// success it returns an empty object, so callers test only for an AccountError.
AccountResult Accounts::userFromIdToken(const Json& body, User& user, IdentityClaims* claimsOut) {
  auto claims = signer_.verify(stringOf(body, "idToken"), nowMs() / 1000);
  if (!claims) return fail(claims.error().message);
  auto found = findByUid(claims->uid);
  if (!found) return fail("USER_NOT_FOUND");
  if (found->disabled) return fail("USER_DISABLED");
  if (claims->issuedAt < found->validSince / 1000) return fail("TOKEN_EXPIRED");
  user = std::move(*found);
  if (claimsOut) *claimsOut = *claims;
  return Json::object();
}

// A body with `oobCode` completes an address change without any token. An admin naming `localId`
// edits that account with `authTime` set to now. Otherwise the caller's own token is required and
// read-only accounts are refused.
AccountResult Accounts::update(const Caller& caller, const Json& body) {
  if (body.contains("oobCode")) return applyEmailChange(stringOf(body, "oobCode"));
  User user;
  IdentityClaims claims;
  if (caller.admin && body.contains("localId")) {
    auto found = findByUid(stringOf(body, "localId"));
    if (!found) return fail("USER_NOT_FOUND");
    user = *found;
    claims.authTime = nowMs() / 1000;
  } else {
    auto r = userFromIdToken(body, user, &claims);
    if (std::holds_alternative<AccountError>(r)) return r;
    if (readOnly(user.email)) return fail(kReadOnlyAccount);
  }
  // Both flags must be booleans; the `value` reads below rely on that.
  for (const char* flag : {"returnSecureToken", "disableUser"}) {
    if (body.contains(flag) && !body[flag].is_boolean()) return fail("INVALID_JSON_PAYLOAD");
  }
  const bool wantTokens = body.value("returnSecureToken", false);
  const std::string oldEmail = user.email;
  bool credentialsChanged = false;
  if (body.contains("password")) {
    const std::string password = stringOf(body, "password");
    if (password.size() < 6)
      return fail("WEAK_PASSWORD : Password should be at least 6 characters");
    if (password.size() > kMaxPasswordBytes) return fail("WEAK_PASSWORD : Password is too long");
    // Admins skip the recent-login rule.
    if (!caller.admin && nowMs() / 1000 - claims.authTime > kRecentLoginSeconds) {
      return fail("CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    }
    user.passwordHash = hashPassword(password);
    user.passwordUpdatedAt = user.validSince = nowMs();
    credentialsChanged = true;
  }
  if (body.contains("email")) {
    const std::string email = lowerEmail(stringOf(body, "email"));
    if (!validEmail(email)) return fail("INVALID_EMAIL");
    // An account proves it reads a new address first (sendOobCode VERIFY_AND_CHANGE_EMAIL);
    // otherwise anyone could take an address, and the invitations sent to it.
    if (!caller.admin && email != user.email) return fail("OPERATION_NOT_ALLOWED : Please verify the new email before changing email.");
    // Only an admin, or the unchanged address, gets past the check above. Either way
    // `credentialsChanged` is set, so fresh tokens are issued.
    user.email = email;
    credentialsChanged = true;
  }
  if (body.contains("displayName")) user.displayName = stringOf(body, "displayName");
  if (body.contains("photoUrl")) user.photoUrl = stringOf(body, "photoUrl");
  // A missing list reads as empty; each entry is compared as a JSON string.
  for (const Json& attribute : body.value("deleteAttribute", Json::array())) {
    if (attribute == "DISPLAY_NAME") user.displayName.clear();
    if (attribute == "PHOTO_URL") user.photoUrl.clear();
  }
  if (caller.admin && body.contains("disableUser"))
    user.disabled = body.value("disableUser", false);
  Json reply;
  // When the address changes, both index paths join the commit, so the new one is re-checked and
  // the old one is deleted together with the user write.
  std::vector<std::string> paths = {userPath(user.uid)};
  if (user.email != oldEmail) {
    paths.push_back(emailPath(user.email));
    paths.push_back(emailPath(oldEmail));
  }
  auto committed = engine_.commit(
      paths, [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        std::vector<Mutation> writes = {{userPath(user.uid), wrap(user.toRecord()), 0}};
        if (user.email != oldEmail) {
          if (current.at(emailPath(user.email)))
            return makeError(ErrorCode::kAlreadyExists, "EMAIL_EXISTS");
          writes.push_back({emailPath(user.email), wrap({{"uid", user.uid}}), 0});
          writes.push_back({emailPath(oldEmail), std::nullopt, 0});
        }
        reply = Json::object();
        // After a password change `validSince` has moved, so the caller's earlier tokens stop
        // verifying; the reply carries fresh ones. The tokens' `authTime` is now.
        if (credentialsChanged || wantTokens) {
          reply = tokensFor(user, nowMs() / 1000, writes);
        }
        return writes;
      });
  if (!committed) {
    if (committed.error().code == ErrorCode::kAlreadyExists) return fail("EMAIL_EXISTS");
    return fail("INTERNAL_ERROR", 500);
  }
  // The cached state is dropped only after the commit, so `verifyIdToken` sees the new
  // `validSince` and disabled flag.
  forgetAccountState(user.uid);
  Json info = userInfo(user);
  info.erase("passwordUpdatedAt");
  // Profile fields are merged into the reply after any tokens; `userInfo` shares no keys with the
  // token fields.
  for (auto& [key, value] : info.items()) reply[key] = value;
  reply["kind"] = "identitytoolkit#SetAccountInfoResponse";
  if (credentialsChanged) log::info("auth", "credentials changed for " + user.uid);
  return reply;
}

// Deletes the user and its index entry. Leftover refresh-token records then fail in `refresh` with
// USER_NOT_FOUND.
AccountResult Accounts::remove(const Caller& caller, const Json& body) {
  User user;
  if (caller.admin && body.contains("localId")) {
    auto found = findByUid(stringOf(body, "localId"));
    if (!found) return fail("USER_NOT_FOUND");
    user = *found;
  } else {
    auto r = userFromIdToken(body, user);
    if (std::holds_alternative<AccountError>(r)) return r;
    if (readOnly(user.email)) return fail(kReadOnlyAccount);
  }
  auto committed =
      engine_.commit({userPath(user.uid), emailPath(user.email)},
                     [&](const CurrentDocuments&, std::int64_t) -> Result<std::vector<Mutation>> {
                       return std::vector<Mutation>{{userPath(user.uid), std::nullopt, 0},
                                                    {emailPath(user.email), std::nullopt, 0}};
                     });
  if (!committed) return fail("INTERNAL_ERROR", 500);
  forgetAccountState(user.uid);
  log::info("auth", "account deleted " + user.uid);
  return Json{{"kind", "identitytoolkit#DeleteAccountResponse"}};
}

// An admin may look up lists of uids or addresses, and unknown ones are skipped silently. Anyone
// else gets their own account through the id token. The "users" key is omitted when nothing is
// found.
AccountResult Accounts::lookup(const Caller& caller, const Json& body) {
  std::vector<User> users;
  if (caller.admin && (body.contains("localId") || body.contains("email"))) {
    for (const Json& id : body.value("localId", Json::array())) {
      if (auto found = findByUid(id.is_string() ? id.get<std::string>() : ""); found)
        users.push_back(*found);
    }
    for (const Json& email : body.value("email", Json::array())) {
      auto found = findByEmail(email.is_string() ? email.get<std::string>() : "");
      if (found && *found) users.push_back(**found);
    }
  } else {
    User user;
    auto r = userFromIdToken(body, user);
    if (std::holds_alternative<AccountError>(r)) return r;
    users.push_back(std::move(user));
  }
  Json list = Json::array();
  for (const User& u : users) list.push_back(userInfo(u));
  Json reply = {{"kind", "identitytoolkit#GetAccountInfoResponse"}};
  if (!list.empty()) reply["users"] = std::move(list);
  return reply;
}

// Rotates the token. Refreshing deletes the used token and issues a successor carrying the
// original `authTime`, so recent-login checks still measure from the real sign-in. Here `issuedAt`
// and `validSince` are both in milliseconds.
AccountResult Accounts::refresh(const Json& body) {
  const std::string grant = stringOf(body, "grant_type");
  const std::string token = stringOf(body, "refresh_token");
  if (grant != "refresh_token") return fail("INVALID_GRANT_TYPE");
  if (token.empty()) return fail("MISSING_REFRESH_TOKEN");
  auto record = engine_.get(refreshPath(token));
  if (!record) return fail("INTERNAL_ERROR", 500);
  if (!*record) return fail("INVALID_REFRESH_TOKEN");
  const Json data = unwrap(**record);
  if (data.value("expiresAt", std::int64_t{0}) < nowMs()) return fail("TOKEN_EXPIRED");
  auto user = findByUid(data.value("uid", ""));
  if (!user) return fail("USER_NOT_FOUND");
  if (user->disabled) return fail("USER_DISABLED");
  // Changing the password revokes the refresh tokens issued before it.
  if (data.value("issuedAt", std::int64_t{0}) < user->validSince) return fail("TOKEN_EXPIRED");
  Json tokens;
  auto committed = engine_.commit(
      {refreshPath(token)},
      [&](const CurrentDocuments& current, std::int64_t) -> Result<std::vector<Mutation>> {
        // Two refreshes racing on one token: only the first gets a successor.
        if (!current.at(refreshPath(token)))
          return makeError(ErrorCode::kNotFound, "INVALID_REFRESH_TOKEN");
        std::vector<Mutation> writes = {{refreshPath(token), std::nullopt, 0}};
        tokens = tokensFor(*user, data.value("authTime", nowMs() / 1000), writes);
        return writes;
      });
  // Fails when another refresh already consumed the same token.
  if (!committed) return fail("INVALID_REFRESH_TOKEN");
  return Json{{"access_token", tokens["idToken"]},
              {"expires_in", tokens["expiresIn"]},
              {"token_type", "Bearer"},
              {"refresh_token", tokens["refreshToken"]},
              {"id_token", tokens["idToken"]},
              {"user_id", user->uid},
              {"project_id", project_}};
}

}  // namespace troka::cloud
