/*
 * Tests Accounts against a fresh SQLite engine and an ephemeral token signer in a temporary
 * folder, with the account clock replaced by a field that the tests advance by hand. The tests
 * drive sign-up, sign-in, refresh, update, remove, out-of-band codes and password reset, and
 * compare the exact error strings, so those strings are part of what is checked. Mail is read back
 * as JSON files from the outbox folder. One test also wires a DocumentService and a ListenHub to
 * the same engine to check that a live socket loses its rights once its account is gone.
 */
#include "cloud/accounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "base/log.h"
#include "cloud/documents.h"
#include "cloud/listen_hub.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Yields the error message, or an empty string on success, so `EXPECT_EQ(errorOf(...), "")`
// asserts that a call succeeded.
std::string errorOf(const AccountResult& r) {
  return std::holds_alternative<AccountError>(r) ? std::get<AccountError>(r).message : "";
}
// On an error it records a test failure carrying the message, but still returns a usable empty
// object so the caller can index the result without throwing. The object is static, so the
// returned reference outlives the call.
const Json& ok(const AccountResult& r) {
  EXPECT_TRUE(std::holds_alternative<Json>(r)) << errorOf(r);
  static const Json kEmpty = Json::object();
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : kEmpty;
}

class AccountsTest : public testing::Test {
 protected:
  // A random folder name keeps concurrent test runs apart. Because `nowMs` reads `now_`, the
  // accounts' clock moves only when a test adds to `now_`.
  void SetUp() override {
    log::setQuiet(true);
    folder_ =
        fs::temp_directory_path() / ("troka-accounts-" + std::to_string(std::random_device()()));
    engine_ = openSqliteEngine((folder_ / "db").string()).value();
    signer_ = TokenSigner::ephemeral("troka").value();
    accounts_ =
        std::make_unique<Accounts>(*engine_, *signer_, "troka", (folder_ / "outbox").string());
    accounts_->nowMs = [this] { return now_; };
  }
  // Runs in reverse dependency order. Accounts is dropped before the engine it refers to, and the
  // engine is closed before its folder is deleted.
  void TearDown() override {
    accounts_.reset();
    engine_->close();
    engine_.reset();
    fs::remove_all(folder_);
  }

  // Asks for `returnSecureToken`, so the reply carries `idToken` and `refreshToken`. It fails the
  // test on any error.
  Json signUp(const std::string& email, const std::string& password) {
    return ok(
        accounts_->signUp({{"email", email}, {"password", password}, {"returnSecureToken", true}}));
  }
  AccountResult signIn(const std::string& email, const std::string& password) {
    return accounts_->signInWithPassword({{"email", email}, {"password", password}});
  }
  // Uses the token endpoint's snake_case grant fields. The reply uses `id_token`, `refresh_token`
  // and `user_id`.
  AccountResult refresh(const std::string& token) {
    return accounts_->refresh({{"grant_type", "refresh_token"}, {"refresh_token", token}});
  }

  fs::path folder_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<TokenSigner> signer_;
  std::unique_ptr<Accounts> accounts_;
  // The clock in milliseconds. Tokens are signed with this value divided by 1000, so moves of less
  // than a second may leave token times unchanged.
  std::int64_t now_ = 1'800'000'000'000;
};

// The stored record, read straight from the engine under `__auth__/users/<localId>`, must hold an
// Argon2id hash and never the plain password. The second sign-up uses the same address in lower
// case and hits EMAIL_EXISTS, so addresses are compared without regard to case.
TEST_F(AccountsTest, StoresOnlyAnArgon2idHash) {
  const Json user = signUp("Coach@Club.fr", "first-pass");

  auto record = engine_->get("__auth__/users/" + user["localId"].get<std::string>());
  ASSERT_TRUE(record.ok() && record->has_value());
  const std::string stored = (*record)->fields.dump();
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(stored.find("first-pass"), std::string::npos);
  EXPECT_EQ(errorOf(accounts_->signUp({{"email", "coach@club.fr"}, {"password", "other-pass"}})),
            "EMAIL_EXISTS");
}

// The five-character password shows that six is the minimum. The sign-in checks show that an
// unknown address and a wrong password give the same error. Signing in with different capitals
// returns the stored lower-case address.
TEST_F(AccountsTest, SignUpAndSignInErrors) {
  signUp("a@club.fr", "secret-1");
  const struct {
    Json body;
    std::string error;
  } kSignUp[] = {{{{"email", "not-an-address"}, {"password", "secret-1"}}, "INVALID_EMAIL"},
                 {{{"email", "b@club.fr"}, {"password", "12345"}},
                  "WEAK_PASSWORD : Password should be at least 6 characters"},
                 {{{"email", "b@club.fr"}}, "MISSING_PASSWORD"}};
  for (const auto& c : kSignUp) {
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(errorOf(accounts_->signUp(c.body)), c.error);
  }
  // Unknown address and wrong password look the same.
  EXPECT_EQ(errorOf(signIn("nobody@club.fr", "secret-1")), "INVALID_LOGIN_CREDENTIALS");
  EXPECT_EQ(errorOf(signIn("a@club.fr", "wrong-one")), "INVALID_LOGIN_CREDENTIALS");
  EXPECT_EQ(ok(signIn("A@club.fr", "secret-1"))["email"], "a@club.fr");
}

// After kFreeFailures wrong passwords, even the right one is refused. `rfind(prefix, 0) == 0` is a
// prefix test, so the message may carry more text after it. One second later the sign-in passes,
// which bounds the first delay here to at most a second.
TEST_F(AccountsTest, RepeatedFailuresAreRefusedEvenWithTheRightPassword) {
  signUp("a@club.fr", "secret-1");
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) signIn("a@club.fr", "wrong");

  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")).rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u);
  now_ += 1000;
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")), "");
}

// Each guess comes 100 s after the last, so no guess is refused early by the growing delay and all
// kLockFailures of them count. That client is then locked out even with the right password, while
// the same account from another client gets in: the lock is kept per account and client.
TEST_F(AccountsTest, AStrangersFailuresDoNotLockTheOwnerOut) {
  signUp("a@club.fr", "secret-1");
  for (int i = 0; i < LoginThrottle::kLockFailures; ++i) {
    now_ += 100 * 1000;  // past each growing delay
    accounts_->signInWithPassword({{"email", "a@club.fr"}, {"password", "guess"}}, "198.51.100.7");
  }
  EXPECT_EQ(errorOf(accounts_->signInWithPassword({{"email", "a@club.fr"}, {"password", "secret-1"}},
                                                  "198.51.100.7"))
                .rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0),
            0u);
  EXPECT_EQ(errorOf(accounts_->signInWithPassword({{"email", "a@club.fr"}, {"password", "secret-1"}},
                                                  "192.0.2.10")),
            "");
}

// Sign-ups that find an address already in use count as failures for that client. Once
// kFreeFailures is reached, the client is refused even for a free address, so the refusal reveals
// nothing about addresses. Another client is unaffected, and after kLockSeconds the first client
// is served again.
TEST_F(AccountsTest, SignUpsThatFindAddressesInUseAreRateLimitedPerClient) {
  signUp("a@club.fr", "secret-1");
  auto signUpFrom = [&](const std::string& email, const std::string& client) {
    return errorOf(accounts_->signUp({{"email", email}, {"password", "secret-1"}}, client));
  };
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
    EXPECT_EQ(signUpFrom("a@club.fr", "198.51.100.7"), "EMAIL_EXISTS");
  // The refusal is the same for a free address: it tells nothing either.
  EXPECT_EQ(signUpFrom("a@club.fr", "198.51.100.7"), "TOO_MANY_ATTEMPTS_TRY_LATER");
  EXPECT_EQ(signUpFrom("free@club.fr", "198.51.100.7"), "TOO_MANY_ATTEMPTS_TRY_LATER");
  EXPECT_EQ(signUpFrom("free@club.fr", "192.0.2.10"), "");
  now_ += LoginThrottle::kLockSeconds * 1000;
  EXPECT_EQ(signUpFrom("other@club.fr", "198.51.100.7"), "");
}

// Each case signs up a fresh account and makes its token known to the second instance. It applies
// the change through the first instance, which must refuse the token at once with the case's
// reason. The second instance keeps accepting the token until kAccountStateCacheMs has passed,
// then refuses it too. Any tokens handed out by the change stay valid on both instances.
TEST_F(AccountsTest, TokensDieWithTheirAccountsStateOnEveryInstance) {
  // A second instance sharing the database, which learns of changes made elsewhere only by
  // reading the account again.
  Accounts other(*engine_, *signer_, "troka", (folder_ / "outbox").string());
  other.nowMs = [this] { return now_; };
  // Disabling someone else's account by localId needs an administrator caller.
  Caller operatorCaller;
  operatorCaller.admin = true;
  const struct {
    const char* name;
    std::function<Json(const Json& user)> change;  // returns the tokens it hands out, if any
    const char* reason;
  } kCases[] = {
      {"deleted",
       [&](const Json& user) {
         return ok(accounts_->remove(Caller{}, {{"idToken", user["idToken"]}}));
       },
       "USER_NOT_FOUND"},
      {"disabled",
       [&](const Json& user) {
         return ok(accounts_->update(operatorCaller,
                                     {{"localId", user["localId"]}, {"disableUser", true}}));
       },
       "USER_DISABLED"},
      {"password changed",
       [&](const Json& user) {
         return ok(accounts_->update(Caller{}, {{"idToken", user["idToken"]},
                                                {"password", "secret-2"}}));
       },
       "TOKEN_EXPIRED"},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new address per case (u1, u2, u3) keeps one case's change from affecting the next.
    const Json user = signUp("u" + std::to_string(++n) + "@club.fr", "secret-1");
    const std::string token = user["idToken"];
    // Verifying here first fills the second instance's cache, which is what the later checks on
    // `other` measure.
    ASSERT_TRUE(other.verifyIdToken(token).ok());  // now cached there
    // Puts the change a second after the token was issued. Tokens issued before a password change
    // can then be told from those the change hands out.
    now_ += 1000;
    const Json handedOut = c.change(user);

    auto here = accounts_->verifyIdToken(token);
    ASSERT_FALSE(here.ok());
    EXPECT_EQ(here.error().code, ErrorCode::kUnauthenticated);
    EXPECT_EQ(here.error().message, c.reason);
    EXPECT_EQ(errorOf(accounts_->lookup(Caller{}, {{"idToken", token}})), c.reason);
    // Still accepted from the stale cache.
    EXPECT_TRUE(other.verifyIdToken(token).ok());  // within the cache's few seconds
    // Advancing by the full cache time is enough for the second instance to read the account
    // again.
    now_ += Accounts::kAccountStateCacheMs;
    auto there = other.verifyIdToken(token);
    ASSERT_FALSE(there.ok());
    EXPECT_EQ(there.error().message, c.reason);
    if (handedOut.contains("idToken")) {
      EXPECT_TRUE(accounts_->verifyIdToken(handedOut["idToken"]).ok());
      EXPECT_TRUE(other.verifyIdToken(handedOut["idToken"]).ok());
    }
  }
}

// Records what the listen hub sends, standing in for a socket.
class RecordingSocket : public net::WebSocketConnection {
 public:
  void send(std::string text) override {
    std::lock_guard lock(mutex);
    messages.push_back(Json::parse(text));
  }
  void close() override {}
  std::vector<Json> take() {
    std::lock_guard lock(mutex);
    return std::exchange(messages, {});
  }
  std::mutex mutex;
  std::vector<Json> messages;
};

// The document is readable by anyone, so the error on the second `add` can only come from the
// deleted account and not from the document rules. This means the hub checks the token again for
// each new target, not only at attach time.
TEST_F(AccountsTest, AListeningSocketCannotAddTargetsOnceItsAccountIsGone) {
  DocumentService documents(*engine_, "troka", 1u << 20);
  ListenHub hub(*engine_, documents,
                [this](const std::string& token) { return accounts_->verifyIdToken(token); });
  hub.start();
  const Json user = signUp("a@club.fr", "secret-1");
  auto caller = accounts_->verifyIdToken(user["idToken"]);
  ASSERT_TRUE(caller.ok());
  auto socket = std::make_shared<RecordingSocket>();
  auto handlers = hub.attach(socket, *caller, user["idToken"]);
  const std::string path = "live_broadcasts/k1";  // readable by anyone, signed in or not
  // Sends one add request and drains the hub. It expects exactly one reply and otherwise returns a
  // null Json, so the type checks fail visibly.
  auto add = [&](int targetId) {
    handlers.onMessage(Json({{"add", {{"targetId", targetId}, {"document", path}}}}).dump());
    hub.drain();
    auto replies = socket->take();
    return replies.size() == 1 ? replies[0] : Json();
  };
  Json first = add(1);
  ASSERT_EQ(first["type"], "snapshot") << first.dump();

  ok(accounts_->remove(Caller{}, {{"idToken", user["idToken"]}}));
  Json second = add(2);
  EXPECT_EQ(second["type"], "error") << second.dump();
  EXPECT_EQ(second["error"]["status"], "UNAUTHENTICATED");
  hub.stop();
}

// A refresh token works once: refreshing rotates it. A password change then invalidates every
// earlier refresh token, both the rotated one and the second device's, with TOKEN_EXPIRED. The
// tokens returned by the change keep working, and so does the new password.
TEST_F(AccountsTest, RefreshTokensRotateAndDieWithAPasswordChange) {
  const Json user = signUp("a@club.fr", "secret-1");
  const Json rotated = ok(refresh(user["refreshToken"]));
  EXPECT_EQ(rotated["user_id"], user["localId"]);
  EXPECT_EQ(errorOf(refresh(user["refreshToken"])), "INVALID_REFRESH_TOKEN");  // used once

  const Json other = ok(signIn("a@club.fr", "secret-1"));  // a second device
  now_ += 1000;
  const Json changed =
      ok(accounts_->update(Caller{}, {{"idToken", rotated["id_token"]}, {"password", "secret-2"}}));

  EXPECT_EQ(errorOf(refresh(other["refreshToken"])), "TOKEN_EXPIRED");
  EXPECT_EQ(errorOf(refresh(rotated["refresh_token"])), "TOKEN_EXPIRED");
  EXPECT_EQ(errorOf(refresh(changed["refreshToken"])), "");
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-2")), "");
}

// Ten minutes after sign-in is already too old for a password change, while a display-name change
// at the same moment is accepted.
TEST_F(AccountsTest, PasswordChangeNeedsARecentSignIn) {
  const Json user = signUp("a@club.fr", "secret-1");
  now_ += 10 * 60 * 1000;
  EXPECT_EQ(errorOf(accounts_->update(Caller{},
                                      {{"idToken", user["idToken"]}, {"password", "secret-2"}})),
            "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
  EXPECT_EQ(
      errorOf(accounts_->update(Caller{}, {{"idToken", user["idToken"]}, {"displayName", "Léa"}})),
      "");
}

// Shows three ways a token is refused: a flipped bit in the claims breaks the signature, a
// signature from another signer for the same project is refused, and the token is expired 3601 s
// after issue, so a token lives no more than an hour.
TEST_F(AccountsTest, IdentityTokensAreCheckedForSignatureAndExpiry) {
  const Json user = signUp("a@club.fr", "secret-1");
  const std::string token = user["idToken"];
  auto caller = accounts_->verifyIdToken(token);
  ASSERT_TRUE(caller.ok());
  EXPECT_EQ(caller->uid, user["localId"]);

  std::string forged = token;
  // Flips the low bit of the fifth character after the first dot, inside the claims segment.
  forged[forged.find('.') + 5] ^= 1;  // a changed claim breaks the signature
  EXPECT_FALSE(accounts_->verifyIdToken(forged).ok());
  auto otherSigner = TokenSigner::ephemeral("troka");
  // The issue time is given in seconds, hence `now_ / 1000`.
  EXPECT_FALSE(accounts_->verifyIdToken((*otherSigner)->sign({"u", "x@y.fr"}, now_ / 1000)).ok());
  now_ += 3601 * 1000;
  auto expired = accounts_->verifyIdToken(token);
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().message, "TOKEN_EXPIRED");
}

// A direct address change is refused and the old address keeps working. A change code needs a
// signed-in account and a free address, and it is mailed to the new address. The code is refused
// by password reset, switches the sign-in address when passed to update, and works only once.
TEST_F(AccountsTest, ANewAddressIsTakenOnlyWithTheCodeMailedToIt) {
  const Json user = signUp("a@club.fr", "secret-1");
  signUp("taken@club.fr", "secret-1");
  // Straight away: refused, the address stays.
  EXPECT_EQ(errorOf(accounts_->update(Caller{}, {{"idToken", user["idToken"]}, {"email", "coach@rival.fr"}})),
            "OPERATION_NOT_ALLOWED : Please verify the new email before changing email.");
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")), "");
  const auto ask = [&](const char* address) {
    return accounts_->sendOobCode(
        {{"requestType", "VERIFY_AND_CHANGE_EMAIL"}, {"idToken", user["idToken"]}, {"newEmail", address}});
  };
  EXPECT_EQ(errorOf(ask("taken@club.fr")), "EMAIL_EXISTS");
  EXPECT_NE(errorOf(accounts_->sendOobCode({{"requestType", "VERIFY_AND_CHANGE_EMAIL"}, {"newEmail", "x@club.fr"}})),
            "") << "only for a signed-in account";
  ok(ask("new@club.fr"));
  // Exactly one mail is expected, because the refused requests above wrote none.
  std::vector<fs::path> mails(fs::directory_iterator(folder_ / "outbox"), fs::directory_iterator());
  ASSERT_EQ(mails.size(), 1u);
  std::ifstream in(mails[0]);
  const Json mail = Json::parse(in);
  EXPECT_EQ(mail["to"], "new@club.fr");
  const std::string code = mail["oobCode"];
  EXPECT_EQ(errorOf(accounts_->resetPassword({{"oobCode", code}, {"newPassword", "pirate-1"}})), "INVALID_OOB_CODE")
      << "an address code never resets a password";
  EXPECT_EQ(ok(accounts_->update(Caller{}, {{"oobCode", code}}))["email"], "new@club.fr");
  EXPECT_EQ(errorOf(signIn("new@club.fr", "secret-1")), "");
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")), "INVALID_LOGIN_CREDENTIALS");
  EXPECT_EQ(errorOf(accounts_->update(Caller{}, {{"oobCode", code}})), "INVALID_OOB_CODE") << "used once";
}

// The read-only address is set with different capitals and still matches. Password, display name,
// email change and deletion all get the same French refusal. A password reset request answers like
// any other but writes no mail, and the shared password keeps working.
TEST_F(AccountsTest, TheSharedDemonstrationAccountCannotBeChanged) {
  const Json demo = signUp("demo@troka.app", "demo-troka");
  accounts_->setReadOnlyAccount("Demo@Troka.app");
  const std::string refused = "OPERATION_NOT_ALLOWED : Le compte de démonstration est en lecture seule : il ne se modifie ni ne se supprime.";
  EXPECT_EQ(errorOf(accounts_->update(Caller{}, {{"idToken", demo["idToken"]}, {"password", "mine-now"}})), refused);
  EXPECT_EQ(errorOf(accounts_->update(Caller{}, {{"idToken", demo["idToken"]}, {"displayName", "Pirate"}})), refused);
  EXPECT_EQ(errorOf(accounts_->sendOobCode(
                {{"requestType", "VERIFY_AND_CHANGE_EMAIL"}, {"idToken", demo["idToken"]}, {"newEmail", "me@x.fr"}})),
            refused);
  EXPECT_EQ(errorOf(accounts_->remove(Caller{}, {{"idToken", demo["idToken"]}})), refused);
  ok(accounts_->sendOobCode({{"requestType", "PASSWORD_RESET"}, {"email", "demo@troka.app"}}));
  // No outbox folder exists at all, so no mail was written for this account.
  EXPECT_FALSE(fs::exists(folder_ / "outbox")) << "no reset code for it";
  EXPECT_EQ(errorOf(signIn("demo@troka.app", "demo-troka")), "");
}

// A reset request for an unknown address gets the same success answer and writes nothing. A known
// address gets a mailed code that resets the password once. A second code, tried two hours later,
// is EXPIRED_OOB_CODE, so codes live less than two hours.
TEST_F(AccountsTest, PasswordResetThroughTheOutbox) {
  signUp("a@club.fr", "secret-1");
  ok(accounts_->sendOobCode({{"requestType", "PASSWORD_RESET"}, {"email", "nobody@club.fr"}}));
  EXPECT_FALSE(fs::exists(folder_ / "outbox"));  // no mail, and the same answer

  ok(accounts_->sendOobCode({{"requestType", "PASSWORD_RESET"}, {"email", "a@club.fr"}}));
  std::vector<fs::path> mails(fs::directory_iterator(folder_ / "outbox"), fs::directory_iterator());
  ASSERT_EQ(mails.size(), 1u);
  std::ifstream in(mails[0]);
  const Json mail = Json::parse(in);
  EXPECT_EQ(mail["to"], "a@club.fr");
  const std::string code = mail["oobCode"];

  EXPECT_EQ(ok(accounts_->resetPassword({{"oobCode", code}, {"newPassword", "secret-3"}}))["email"],
            "a@club.fr");
  EXPECT_EQ(errorOf(accounts_->resetPassword({{"oobCode", code}, {"newPassword", "secret-4"}})),
            "INVALID_OOB_CODE");
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-3")), "");

  ok(accounts_->sendOobCode({{"requestType", "PASSWORD_RESET"}, {"email", "a@club.fr"}}));
  now_ += 2 * 3600 * 1000;
  // The outbox still holds the first, already used mail, and directory order is unspecified, so
  // the loop checks every mail except the one with the used code.
  for (const auto& entry : fs::directory_iterator(folder_ / "outbox")) {
    std::ifstream file(entry.path());
    const Json m = Json::parse(file);
    if (m["oobCode"] != code) {
      EXPECT_EQ(errorOf(accounts_->resetPassword(
                    {{"oobCode", m["oobCode"]}, {"newPassword", "secret-5"}})),
                "EXPIRED_OOB_CODE");
    }
  }
}

}  // namespace
}  // namespace troka::cloud
