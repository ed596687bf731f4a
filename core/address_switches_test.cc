/*
 * Tests applyAddressSwitches against an in-memory SQLite store. The hooks count sign-outs and hold
 * the demo sign-in's completion in pendingDemo, so a test can finish that sign-in whenever it
 * chooses.
 */
#include "core/address_switches.h"

#include <gtest/gtest.h>

#include "core/sqlite_local_store.h"

namespace troka {
namespace {

// The hooks capture `this`, so each fixture is used where it is built and is not copied.
struct SwitchFixture {
  std::shared_ptr<SqliteLocalDatabase> db = *SqliteLocalDatabase::open(":memory:");
  std::unique_ptr<LocalStore> store = db->store("d");
  int signOuts = 0;
  std::function<void(Status)> pendingDemo;
  AuthSwitchHooks hooks{[this] { ++signOuts; },
                        [this](std::function<void(Status)> done) { pendingDemo = done; }};
};

TEST(AddressSwitchesTest, LogoutForgetsTheSessionAndKeepsTheClub) {
  // The cases cover no club (bare path), a valid club kept while another parameter is dropped, and
  // a club refused by isSlug, which leaves the bare path.
  const struct { std::map<std::string, std::string> query; const char* url; } kCases[] = {
      {{{"logout", "1"}}, "/app"},
      {{{"logout", "1"}, {"club", "zolt"}, {"x", "y"}}, "/app?club=zolt"},
      {{{"logout", "1"}, {"club", "\"><script>"}}, "/app"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    SwitchFixture f;
    ASSERT_TRUE(f.store->set("troka_remember_me", "1"));
    // Each case starts from a remembered session, so the check at the end shows that logout
    // removes it.
    const auto out = applyAddressSwitches("/app", c.query, *f.store, f.hooks, 1000);
    EXPECT_EQ(out.replaceUrl, c.url);
    EXPECT_EQ(f.signOuts, 1);
    EXPECT_FALSE(f.store->get("troka_remember_me"));
  }
}

TEST(AddressSwitchesTest, AutodemoRemembersAPlayerOfTheReviewClub) {
  SwitchFixture f;
  const auto out = applyAddressSwitches("/", {{"autodemo", "1"}, {"club", "zolt"}}, *f.store,
                                        f.hooks, 1767225600000);
  // The incoming club=zolt is ignored: autodemo always points the address at its own club.
  EXPECT_EQ(out.replaceUrl, "/?club=demo-review");
  EXPECT_EQ(f.store->get("troka_active_clubId"), "demo-review");
  EXPECT_EQ(f.store->get("demo-review_user_role"), "player");
  EXPECT_EQ(f.store->get("demo-review_user_role_ts"), "1767225600000");
  EXPECT_EQ(f.store->get("troka_remember_me"), "1");

  // Completing the held sign-in with an error runs the failure path after the call has returned.
  // The remember flag goes, while the club and role written earlier stay.
  f.pendingDemo(makeError(ErrorCode::kUnauthenticated, "auth/invalid-credential"));
  EXPECT_FALSE(f.store->get("troka_remember_me"));  // a failed demo sign-in is not remembered
}

TEST(AddressSwitchesTest, NothingToDoWithoutSwitches) {
  SwitchFixture f;
  // "logout=0" is not a switch. No store key is written and no address replacement is proposed.
  const auto out = applyAddressSwitches("/", {{"logout", "0"}}, *f.store, f.hooks, 0);
  EXPECT_FALSE(out.replaceUrl);
  EXPECT_EQ(f.signOuts, 0);
  EXPECT_TRUE(f.store->keys().empty());
}

}  // namespace
}  // namespace troka
