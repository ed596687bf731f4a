// Sign-in against a real cloud service on loopback.

#include "core/accounts/accounts.h"

#include <gtest/gtest.h>

#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;
using testing_support::TestCore;
using testing_support::cloudSettings;

class AccountsTest : public ::testing::Test {
 protected:
  AccountsTest() : page_(cloudSettings(cloud_.baseUrl())) {}

  // An account `email` that is a member of club c1 with `role` (none when empty).
  void makeAccount(const std::string& email, const std::string& role) {
    TestCore other(cloudSettings(cloud_.baseUrl()));
    other.hello();
    auto user = await<Result<AuthUser>>(other.scheduler, [&](auto done) {
      other.core->cloud()->signUp(email, "motdepasse1", done);
    });
    ASSERT_TRUE(user.ok());
    if (!role.empty()) cloud_.addMember(user->uid, role);
  }
  void boot() {
    page_.store->set("troka_dev_club", "c1");
    page_.hello();
    page_.paint();
  }
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      page_.scheduler.advance(50ms);
      page_.scheduler.runUntil(done, 20ms);
      page_.paint();
    }
    return done();
  }
  Core& core() { return *page_.core; }

  TestCloud cloud_;
  TestCore page_;
};

TEST_F(AccountsTest, StaffSignInUnlocksWithTheRoleOfTheMemberDocument) {
  makeAccount("coach@club.fr", "coach");
  boot();
  page_.click("trokaWelcomeLogin");
  ASSERT_TRUE(core().accounts().authViewVisible());

  core().accounts().verifyCoachLogin("coach@club.fr", "motdepasse1");

  ASSERT_TRUE(runUntil([&] { return core().accounts().unlocked(); }));
  EXPECT_EQ(core().currentUserRole, "coach");
  EXPECT_EQ(page_.store->get("c1_user_role"), "coach");
  EXPECT_EQ(page_.store->get("troka_remember_me"), "1");
  EXPECT_NE(page_.html("#troka-root").find("staff-mode"), std::string::npos);
}

// A session the server ends (the cloud client signs out after a refused token refresh) leaves no
// unlocked application running on cached pages: the application logs out and reloads.
TEST_F(AccountsTest, ASessionTheServerEndsGoesBackToTheSignIn) {
  makeAccount("coach@club.fr", "coach");
  boot();
  page_.click("trokaWelcomeLogin");
  core().accounts().verifyCoachLogin("coach@club.fr", "motdepasse1");
  ASSERT_TRUE(runUntil([&] { return core().accounts().unlocked(); }));

  core().cloud()->signOut();
  const auto reloads = [&] {
    int n = 0;
    for (const Json& m : page_.sent("cmd")) n += m["name"] == "reload";
    return n;
  };
  ASSERT_TRUE(runUntil([&] { return reloads() > 0; }));
  bool told = false;
  for (const Json& t : page_.sent("toast"))
    told = told || t["text"].get<std::string>().find("La session a été fermée par le serveur.") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_FALSE(page_.store->get("troka_remember_me").has_value()) << "the session is not kept";
  page_.scheduler.advance(1s);
  EXPECT_EQ(reloads(), 1);
}

TEST_F(AccountsTest, WrongPasswordAndUnknownMembersStayOut) {
  makeAccount("coach@club.fr", "coach");
  makeAccount("stranger@club.fr", "");
  boot();
  page_.click("trokaWelcomeLogin");

  core().accounts().verifyCoachLogin("coach@club.fr", "mauvais");
  ASSERT_TRUE(runUntil([&] { return !core().TROKA_LOGIN_BUSY; }));
  EXPECT_NE(page_.html("#troka-root").find("Identifiants incorrects."), std::string::npos);

  // An account the server confirms is no member of the club is not let in as a player.
  core().accounts().verifyPlayerLogin("stranger@club.fr", "motdepasse1");
  ASSERT_TRUE(runUntil([&] { return !core().TROKA_LOGIN_BUSY; }));
  EXPECT_FALSE(core().accounts().unlocked());
  EXPECT_EQ(core().currentUserRole, "");
  EXPECT_NE(page_.html("#troka-root").find("Compte non reconnu."), std::string::npos);
  EXPECT_FALSE(core().cloud()->currentUser().has_value());
}

}  // namespace
}  // namespace troka
