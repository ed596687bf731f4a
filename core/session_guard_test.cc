/*
 * Tests SessionGuard against a scripted SessionWatch and the test core's scheduler, whose clock
 * moves only when a test advances it. That lets the 2, 5 and 10 s start timers, the token check
 * every kTokenCheck and the kLogoutDelay log-out fire exactly when a test reaches them. Each test
 * builds a fresh fixture. The fake counts every listen, stop, refresh and log-out, and keeps the
 * listener callbacks so a test can play server snapshots and errors itself.
 */
#include "core/session_guard.h"

#include <gtest/gtest.h>

#include "core/core_test_support.h"

namespace troka {
namespace {

using testing_support::TestCore;
using namespace std::chrono_literals;

// refreshToken answers at once with tokenError, so an empty tokenError reads as a successful
// refresh, as the real interface promises with done("").
class FakeWatch : public SessionWatch {
 public:
  bool cloudReady() const override { return true; }
  bool signedIn() const override { return user; }
  bool unlocked() const override { return isUnlocked; }
  std::function<void()> watchClub(const std::string& clubId,
                                  std::function<void(bool, bool)> onSnapshot,
                                  std::function<void(const std::string&)> onError) override {
    ++listens;
    snapshot = std::move(onSnapshot);
    error = std::move(onError);
    // The returned stop function only counts, so a test can see whether disarm or fatal stopped
    // the listener.
    return [this] { ++stops; };
  }
  void refreshToken(std::function<void(const std::string&)> done) override {
    ++refreshes;
    done(tokenError);
  }
  void logOut() override { ++logouts; }

  bool user = true;
  bool isUnlocked = true;
  std::string tokenError;
  int listens = 0, stops = 0, refreshes = 0, logouts = 0;
  std::function<void(bool, bool)> snapshot;
  std::function<void(const std::string&)> error;
};

struct GuardFixture {
  GuardFixture() {
    t.core->signInDecision = [](Core&) {};
    t.hello();
    // The guard is built after hello(), so its start timers count from the fixture's current
    // clock.
    guard = std::make_unique<SessionGuard>(*t.core, watch);
  }
  TestCore t;
  FakeWatch watch;
  std::unique_ptr<SessionGuard> guard;
};

TEST(SessionGuardTest, ArmsOnceFromTheStartTimers) {
  GuardFixture f;
  // All three start timers fire by 10 s. Because armed_ is set, the second and third calls return
  // early, hence exactly one listen.
  f.t.scheduler.advance(10s);
  EXPECT_TRUE(f.guard->armed());
  EXPECT_EQ(f.watch.listens, 1);
}

TEST(SessionGuardTest, ClubDeletedOnTheServerLogsOutAfter800Ms) {
  GuardFixture f;
  f.t.scheduler.advance(2s);
  f.watch.snapshot(false, /*fromCache=*/true);  // offline cache: not proof
  EXPECT_FALSE(f.guard->fatalHandled());

  f.watch.snapshot(false, /*fromCache=*/false);
  f.watch.snapshot(false, false);  // handled once
  // flush sends the queued toast to the page so that sent("toast") can see it.
  f.t.core->flush();
  ASSERT_EQ(f.t.sent("toast").size(), 1u);
  EXPECT_EQ(f.t.sent("toast")[0]["text"],
            "Votre compte ou votre club n'existe plus. Reconnexion nécessaire.");
  EXPECT_EQ(f.watch.stops, 1);
  // kLogoutDelay is 800 ms: at 799 ms the scheduled log-out has not run yet, and one more
  // millisecond reaches it.
  f.t.scheduler.advance(799ms);
  EXPECT_EQ(f.watch.logouts, 0);
  f.t.scheduler.advance(1ms);
  EXPECT_EQ(f.watch.logouts, 1);
}

TEST(SessionGuardTest, FatalSigns) {
  const struct {
    const char* name;
    std::string listenerError;
    bool unlocked;
    std::string tokenError;
    bool fatal;
  } kCases[] = {
      {"denied while unlocked", "permission-denied", true, "", true},
      {"denied before unlock", "permission-denied", false, "", false},
      {"unavailable", "unavailable", true, "", false},
      {"account deleted", "", true, "auth/user-not-found", true},
      {"token revoked", "", true, "auth/id-token-revoked", true},
      {"network trouble", "", true, "auth/network-request-failed", false},
  };
  // Each case gets its own fixture, since fatal_ stays set once handled. The guard arms at 2 s,
  // and advancing one kTokenCheck then fires the token timer once, so the listener error and the
  // token error are judged in the same pass. Example: "denied before unlock" sends
  // permission-denied while unlocked() is false, which the error handler ignores; the empty token
  // error is a success, so there is no fatal.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GuardFixture f;
    f.watch.isUnlocked = c.unlocked;
    f.watch.tokenError = c.tokenError;
    f.t.scheduler.advance(2s);
    if (!c.listenerError.empty()) f.watch.error(c.listenerError);
    f.t.scheduler.advance(SessionGuard::kTokenCheck);
    EXPECT_EQ(f.guard->fatalHandled(), c.fatal);
  }
}

TEST(SessionGuardTest, SignOutDisarmsSoTheNextSignInArmsAgain) {
  GuardFixture f;
  f.t.scheduler.advance(2s);
  // disarm calls the stop function and clears armed_. The club-activated event can then arm again,
  // giving a second listen; its clubId payload is ignored, as arm reads CLUB_CONFIG.clubId.
  f.guard->disarm();
  EXPECT_FALSE(f.guard->armed());
  f.t.core->bus().emit("troka-club-activated", {{"clubId", "zolt"}});
  EXPECT_TRUE(f.guard->armed());
  EXPECT_EQ(f.watch.listens, 2);
}

TEST(SessionGuardTest, NeverArmsForTheDemoOrWithoutUser) {
  GuardFixture f;
  // With signedIn false, all three start timers give up without arming.
  f.watch.user = false;
  f.t.scheduler.advance(10s);
  EXPECT_FALSE(f.guard->armed());
  f.watch.user = true;
  f.t.core->flags.TROKA_CLUB_ID = "demo";
  f.guard->arm();
  EXPECT_FALSE(f.guard->armed());
  // The demonstration opened from a page whose address names another club.
  f.t.core->flags.TROKA_CLUB_ID = "zolt";
  f.t.core->CLUB_CONFIG.clubId = "demo-review";
  f.t.core->CLUB_CONFIG.isDemo = true;
  f.guard->arm();
  EXPECT_FALSE(f.guard->armed());
}

}  // namespace
}  // namespace troka
