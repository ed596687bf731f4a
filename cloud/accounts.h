#pragma once
// E-mail and password accounts behind the identity API's request and reply shapes
// (accounts:signUp, signInWithPassword, sendOobCode, resetPassword, update, delete, lookup, and
// the refresh-token grant). Error messages are the API's own strings (EMAIL_EXISTS,
// INVALID_LOGIN_CREDENTIALS, WEAK_PASSWORD : …, TOO_MANY_ATTEMPTS_TRY_LATER…).
//
// Identity tokens are checked against the account they name as well as their signature: a token
// of a deleted or disabled account, or one issued before the latest password change, is refused.
// The account's state is cached for kAccountStateCacheMs, so a change made through another
// instance sharing the database takes effect within that time (at once on this one).
//
// Failed sign-ins are throttled per account and client (login_throttle.h). Sign-up must answer
// EMAIL_EXISTS for an address in use (the application's invitation flow tells the user so), so
// the answers that reveal an address are rate-limited per client instead: from the same
// throttle's bounds on, a client's sign-ups answer TOO_MANY_ATTEMPTS_TRY_LATER whatever the
// address.
//
// Passwords are stored only as Argon2id hashes; refresh tokens are random, stored as SHA-256
// hashes and replaced at every use; reset codes likewise, valid one hour. Sign-in answers the
// same INVALID_LOGIN_CREDENTIALS for an unknown address and a wrong password, and a reset request
// for an unknown address succeeds silently, so neither tells which addresses have accounts.
// Reset mails go to the outbox: records under the engine's "__mail__/outbox" and, with a data
// folder, one JSON file each in {dataDir}/outbox; with an SMTP server configured they are also
// sent (a failure to send is logged and the request still succeeds).
// Thread-safe.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "base/json.h"
#include "base/result.h"
#include "cloud/engine.h"
#include "cloud/functions.h"
#include "cloud/login_throttle.h"
#include "cloud/outbox.h"
#include "cloud/tokens.h"

namespace troka::cloud {

// An identity API failure: HTTP status and the API's message string.
struct AccountError {
  int status = 400;
  std::string message;
};

using AccountResult = std::variant<Json, AccountError>;

class Accounts {
 public:
  Accounts(Engine& engine, TokenSigner& signer, std::string project, std::string outboxDir,
           MailSettings mail = {});

  // Each takes the request body and answers the reply body or the error. `caller` is the
  // request's bearer identity (the administrator may name any account by localId).
  // `client` is the caller's remote address, which the attempt throttles key on ("" for the
  // service's own calls, which are not throttled).
  AccountResult signUp(const Json& body, const std::string& client = "");
  AccountResult signInWithPassword(const Json& body, const std::string& client = "");
  AccountResult sendOobCode(const Json& body);
  AccountResult resetPassword(const Json& body);
  AccountResult update(const Caller& caller, const Json& body);
  AccountResult remove(const Caller& caller, const Json& body);
  AccountResult lookup(const Caller& caller, const Json& body);
  // The securetoken grant: {grant_type: "refresh_token", refresh_token}.
  AccountResult refresh(const Json& body);

  // An account everyone shares (the demonstration's): signing in works, changing or deleting it
  // does not, except for the service's administrator.
  void setReadOnlyAccount(const std::string& email);

  // Verifies an identity token into a caller: kUnauthenticated with the reason (INVALID_ID_TOKEN,
  // TOKEN_EXPIRED, USER_NOT_FOUND, USER_DISABLED), kUnavailable when the account cannot be read.
  Result<Caller> verifyIdToken(const std::string& token) const;

  static constexpr std::int64_t kAccountStateCacheMs = 5000;

  // Milliseconds clock; tests may replace it.
  std::function<std::int64_t()> nowMs;

 private:
  bool readOnly(const std::string& email) const;
  // sendOobCode VERIFY_AND_CHANGE_EMAIL {idToken, newEmail}, and update {oobCode}.
  AccountResult sendEmailChangeCode(const Json& body);
  AccountResult applyEmailChange(const std::string& code);
  struct User {
    std::string uid, email, passwordHash, displayName, photoUrl;
    bool disabled = false;
    std::int64_t createdAt = 0, lastLoginAt = 0, passwordUpdatedAt = 0, validSince = 0;
    Json toRecord() const;
    static User fromRecord(const Json& record);
  };

  // What a token check needs to know of an account.
  struct AccountState {
    bool exists = false;
    bool disabled = false;
    std::int64_t validSinceMs = 0;
    std::int64_t checkedMs = 0;
  };
  Result<AccountState> accountState(const std::string& uid) const;
  void forgetAccountState(const std::string& uid);

  Result<User> findByUid(const std::string& uid);
  Result<std::optional<User>> findByEmail(const std::string& email);
  Json tokensFor(const User& user, std::int64_t authTime, std::vector<Mutation>& writes);
  Json userInfo(const User& user) const;
  AccountResult userFromIdToken(const Json& body, User& user, IdentityClaims* claims = nullptr);

  Engine& engine_;
  TokenSigner& signer_;
  std::string project_;
  Outbox outbox_;
  LoginThrottle throttle_;
  LoginThrottle signUpThrottle_;  // keyed by client alone: answers that revealed an address
  std::set<std::string> readOnly_;  // lower-case addresses of shared accounts
  mutable std::mutex statesMutex_;
  mutable std::unordered_map<std::string, AccountState> states_;
};

}  // namespace troka::cloud
