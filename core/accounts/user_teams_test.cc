// trokaLoadUserTeams against a real cloud service on loopback.

#include "core/accounts/user_teams.h"

#include <gtest/gtest.h>

#include "core/accounts/accounts.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "wire/wire_values.h"

namespace troka {
namespace {

using testing::await;
using testing::TestCloud;
using testing_support::TestCore;

class UserTeamsTest : public ::testing::Test {
 protected:
  // page_ is built after cloud_, which is declared first, so the settings can read the cloud's
  // base URL.
  UserTeamsTest()
      : page_([this] {
          CoreSettings settings;
          settings.cloudUrl = cloud_.baseUrl();
          return settings;
        }()) {}

  void seed(const std::string& path, const Json& plain) {
    const Json write = {{"update",
                         {{"name", "projects/troka/databases/(default)/documents/" + path},
                          {"fields", cloud::toWireFields(plain)}}}};
    const Json reply =
        cloud_.admin("POST", cloud_.docsPath() + ":commit", {{"writes", Json::array({write})}});
    ASSERT_TRUE(reply.contains("commitTime")) << reply.dump();
  }
  // Signs up an account on club c1's page; answers its uid.
  std::string signIn() {
    page_.store->set("troka_dev_club", "c1");
    page_.hello();
    auto user = await<Result<AuthUser>>(page_.scheduler, [&](auto done) {
      page_.core->cloud()->signUp("coach@club.fr", "motdepasse1", done);
    });
    EXPECT_TRUE(user.ok());
    return user ? user->uid : "";
  }
  std::vector<std::string> load(bool force) {
    // Wraps the callback's list in a Result so await can carry it; a failed await yields no names.
    auto teams = await<Result<UserTeams::Teams>>(page_.scheduler, [&](auto done) {
      page_.core->accounts().userTeams().trokaLoadUserTeams(
          force, [done](UserTeams::Teams list) { done(std::move(list)); });
    });
    std::vector<std::string> names;
    for (const auto& t : teams.valueOr({})) names.push_back(t.name);
    return names;
  }

  TestCloud cloud_;
  TestCore page_;
};

TEST_F(UserTeamsTest, ReadsTheClubsTeamsForTheAccountAndKeepsThem) {
  const std::string uid = signIn();
  seed("clubs/c1", {{"name", "Club"}});
  seed("clubs/c1/teams/u17", {{"name", "U17"}});
  seed("clubs/c1/teams/seniors", {{"name", "Seniors"}});
  seed("clubs/c1/teams/b", {{"name", "b-team"}});
  // A coach whose member document names only u17, through the legacy teamIds.
  seed("clubs/c1/users/" + uid, {{"role", "coach"}, {"teamIds", {"u17"}}});

  // The non-admin sees only U17.
  EXPECT_EQ(load(false), std::vector<std::string>{"U17"});

  // Kept until a forced refresh.
  seed("clubs/c1", {{"name", "Club"}, {"adminUids", {uid}}});
  // The club now lists the account in adminUids, yet an unforced load still answers the kept list.
  EXPECT_EQ(load(false), std::vector<std::string>{"U17"});
  // The forced refresh reads again; as an administrator the account sees every team, sorted by
  // name without regard to case.
  EXPECT_EQ(load(true), (std::vector<std::string>{"b-team", "Seniors", "U17"}));
}

TEST_F(UserTeamsTest, NoMemberNoTeam) {
  signIn();
  seed("clubs/c1/teams/u17", {{"name", "U17"}});

  // With no member document, the member read gives null, so visibleTeams answers no team even with
  // a forced read.
  EXPECT_TRUE(load(true).empty());
}

}  // namespace
}  // namespace troka
