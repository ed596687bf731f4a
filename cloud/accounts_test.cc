#include "cloud/accounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/log.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

std::string errorOf(const AccountResult& r) {
  return std::holds_alternative<AccountError>(r) ? std::get<AccountError>(r).message : "";
}
const Json& ok(const AccountResult& r) {
  EXPECT_TRUE(std::holds_alternative<Json>(r)) << errorOf(r);
  static const Json kEmpty = Json::object();
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : kEmpty;
}

class AccountsTest : public testing::Test {
 protected:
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
  void TearDown() override {
    accounts_.reset();
    engine_->close();
    engine_.reset();
    fs::remove_all(folder_);
  }

  Json signUp(const std::string& email, const std::string& password) {
    return ok(
        accounts_->signUp({{"email", email}, {"password", password}, {"returnSecureToken", true}}));
  }
  AccountResult signIn(const std::string& email, const std::string& password) {
    return accounts_->signInWithPassword({{"email", email}, {"password", password}});
  }
  AccountResult refresh(const std::string& token) {
    return accounts_->refresh({{"grant_type", "refresh_token"}, {"refresh_token", token}});
  }

  fs::path folder_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<TokenSigner> signer_;
  std::unique_ptr<Accounts> accounts_;
  std::int64_t now_ = 1'800'000'000'000;
};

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

TEST_F(AccountsTest, RepeatedFailuresAreRefusedEvenWithTheRightPassword) {
  signUp("a@club.fr", "secret-1");
  for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) signIn("a@club.fr", "wrong");

  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")).rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u);
  now_ += 1000;
  EXPECT_EQ(errorOf(signIn("a@club.fr", "secret-1")), "");
}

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

TEST_F(AccountsTest, IdentityTokensAreCheckedForSignatureAndExpiry) {
  const Json user = signUp("a@club.fr", "secret-1");
  const std::string token = user["idToken"];
  auto caller = accounts_->verifyIdToken(token);
  ASSERT_TRUE(caller.ok());
  EXPECT_EQ(caller->uid, user["localId"]);

  std::string forged = token;
  forged[forged.find('.') + 5] ^= 1;  // a changed claim breaks the signature
  EXPECT_FALSE(accounts_->verifyIdToken(forged).ok());
  auto otherSigner = TokenSigner::ephemeral("troka");
  EXPECT_FALSE(accounts_->verifyIdToken((*otherSigner)->sign({"u", "x@y.fr"}, now_ / 1000)).ok());
  now_ += 3601 * 1000;
  auto expired = accounts_->verifyIdToken(token);
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().message, "TOKEN_EXPIRED");
}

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
