// The boot sequence as a page sees it: overlay timings, the welcome screen and its carousel,
// the application shell.

#include <gtest/gtest.h>

#include "core/app_shell.h"
#include "core/boot_overlay.h"
#include "core/core_test_support.h"
#include "core/welcome_screen.h"

namespace troka {
namespace {

using testing_support::TestCore;
using State = BootOverlay::State;
using namespace std::chrono_literals;

// hello paints nothing yet, so the overlay covers the welcome screen until paint, then takes 350
// ms to leave.
TEST(BootTest, OverlayHidesOnceTheWelcomeScreenIsPainted) {
  TestCore t;
  t.hello();
  EXPECT_EQ(t.core->overlay().state(), State::kShown);
  EXPECT_TRUE(t.core->welcome().visible());
  EXPECT_NE(t.html("#troka-root").find("id=\"welcome-screen\""), std::string::npos);

  t.paint();
  EXPECT_EQ(t.core->overlay().state(), State::kHiding);
  EXPECT_NE(t.html("#troka-splash").find("hiding"), std::string::npos);
  t.scheduler.advance(349ms);
  EXPECT_EQ(t.core->overlay().state(), State::kHiding);
  t.scheduler.advance(1ms);
  EXPECT_EQ(t.core->overlay().state(), State::kHidden);
  EXPECT_NE(t.html("#troka-splash").find("gone"), std::string::npos);
}

// Without a sign-in decision, only the safety timer hides the overlay. The hint appears at 5 s,
// the overlay starts hiding at 12 s, and hiding also clears the hint.
TEST(BootTest, OverlaySafetyTimerWithoutSignIn) {
  TestCore t;
  t.core->signInDecision = [](Core&) {};  // nothing ever reveals a screen
  t.hello();
  t.scheduler.advance(4999ms);
  EXPECT_FALSE(t.core->overlay().hintVisible());
  t.scheduler.advance(1ms);
  EXPECT_TRUE(t.core->overlay().hintVisible());
  EXPECT_NE(t.html("#troka-splash").find("class=\"visible\""), std::string::npos);
  t.scheduler.advance(6999ms);
  EXPECT_EQ(t.core->overlay().state(), State::kShown);
  t.scheduler.advance(1ms);  // 12 s
  EXPECT_EQ(t.core->overlay().state(), State::kHiding);
  EXPECT_FALSE(t.core->overlay().hintVisible());
}

// 20 s plus 24 999 ms is 44 999 ms, one millisecond short of the deadline.
TEST(BootTest, BusySignInKeepsTheOverlayUntilTheCeiling) {
  TestCore t;
  t.core->signInDecision = [](Core& c) { c.TROKA_LOGIN_BUSY = true; };
  t.hello();
  t.scheduler.advance(20s);  // a 20-second sign-in: still covered, hint shown
  EXPECT_EQ(t.core->overlay().state(), State::kShown);
  EXPECT_TRUE(t.core->overlay().hintVisible());
  // Re-probes at 12, 15, 18 … 42, then 45 s reaches the ceiling.
  t.scheduler.advance(24999ms);
  EXPECT_EQ(t.core->overlay().state(), State::kShown);
  t.scheduler.advance(1ms);
  EXPECT_EQ(t.core->overlay().state(), State::kHiding);
}

// The flag is cleared at 13 s, between probes. The overlay stays until the next probe at 15 s (13
// s + 1999 ms is still shown).
TEST(BootTest, BusySignInThatEndsLetsTheNextProbeHide) {
  TestCore t;
  t.core->signInDecision = [](Core& c) { c.TROKA_LOGIN_BUSY = true; };
  t.hello();
  t.scheduler.advance(13s);
  t.core->TROKA_LOGIN_BUSY = false;
  t.scheduler.advance(1999ms);  // the probe armed at 12 s fires at 15 s
  EXPECT_EQ(t.core->overlay().state(), State::kShown);
  t.scheduler.advance(1ms);
  EXPECT_EQ(t.core->overlay().state(), State::kHiding);
}

// Four steps of 9 s bring the carousel back to slide 0. The jump at 5 s into a period re-arms the
// timer, so the next step comes 9 s after the jump.
TEST(BootTest, CarouselAdvancesEveryNineSecondsAndAJumpRestartsTheTimer) {
  TestCore t;
  t.hello();
  t.scheduler.advance(50ms + 9s);
  EXPECT_EQ(t.core->welcome().slide(), 1);
  t.scheduler.advance(9s * 3);
  EXPECT_EQ(t.core->welcome().slide(), 0);  // wrapped after the fourth slide

  t.scheduler.advance(5s);
  t.click("welcome-slide", {{"slide", 2}});
  EXPECT_EQ(t.core->welcome().slide(), 2);
  t.scheduler.advance(8999ms);  // the old timer would have fired 4 s after the jump
  EXPECT_EQ(t.core->welcome().slide(), 2);
  t.scheduler.advance(1ms);
  EXPECT_EQ(t.core->welcome().slide(), 3);

  // A swipe only moves the dots.
  t.send({{"t", "ev"}, {"kind", "hook"}, {"action", "welcome-scrolled"}, {"args", {{"slide", 1}}}});
  EXPECT_NE(t.html("#troka-root").find("class=\"welcome-dot active\" data-action=\"welcome-slide\" data-args=\"{&quot;slide&quot;:1}\""),
            std::string::npos);
}

// The /live/ path sets the fan deep-link flag, so fmBoot returns early after both delays and
// booted stays false.
TEST(BootTest, FanDeepLinkNeverBootsTheShell) {
  TestCore t;
  t.hello("localhost", "/live/abc");
  EXPECT_TRUE(t.core->flags.TROKA_FAN_DEEPLINK);
  t.core->shell().showApp();
  t.scheduler.advance(1s);
  EXPECT_FALSE(t.core->shell().booted());
}

// The timeline is measured from the boot at 100 ms. Standings load at 900 ms, widgets and the
// first refresh come at 2100 ms, and further refreshes follow at 4100 and 6100 ms, three in all.
// The signInHidden trigger at 200 ms finds the shell booted.
TEST(BootTest, ShellBootsOnceAndRefreshesTheHomeEveryTwoSeconds) {
  TestCore t;
  int builds = 0, refreshes = 0, standings = 0;
  t.core->bus().on("troka:home-build", [&](const Json&) { ++builds; });
  t.core->bus().on("troka:home-refresh", [&](const Json&) { ++refreshes; });
  t.core->bus().on("troka:standings-load", [&](const Json&) { ++standings; });
  t.hello();
  t.core->shell().showApp();
  t.core->shell().signInHidden();
  t.scheduler.advance(99ms);
  EXPECT_FALSE(t.core->shell().booted());
  t.scheduler.advance(1ms);
  EXPECT_TRUE(t.core->shell().booted());
  EXPECT_EQ(t.core->shell().section(), "home");
  EXPECT_EQ(builds, 0);  // no cached roster and history: widgets wait 2 s

  t.scheduler.advance(800ms);
  EXPECT_EQ(standings, 1);
  t.scheduler.advance(1200ms);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(refreshes, 1);
  t.scheduler.advance(4s);
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(builds, 1);  // the second trigger (sign-in hidden) did not boot again
  EXPECT_NE(t.html("#troka-root").find("id=\"fm-status-club\">ZOLT<"), std::string::npos);
}

TEST(BootTest, CachedDataBuildsTheHomeAtOnce) {
  TestCore t;
  int builds = 0;
  t.core->bus().on("troka:home-build", [&](const Json&) { ++builds; });
  // These keys are what trokaTeamKey yields for the test core's club configuration. With both
  // present, fmBoot emits home-build synchronously.
  ASSERT_TRUE(t.store->set("zolt_seniors_history", "[]"));
  ASSERT_TRUE(t.store->set("zolt_seniors_roster", "[]"));
  t.hello();
  t.core->shell().fmBoot();
  EXPECT_EQ(builds, 1);
}

// In the first case, no stored choice and unsupported "de" let the scan reach "es". In the second,
// a stored choice wins. In the third, the unsupported stored and browser languages both fall back
// to "fr". Each run also sends a "lang" command with the chosen code.
TEST(BootTest, LanguageFromTheStoredChoiceElseTheBrowser) {
  const struct {
    const char* name;
    std::optional<std::string> stored;
    Json languages;
    const char* code;
    const char* login;
  } kCases[] = {
      {"browser languages in order", std::nullopt, {"de-DE", "es-MX"}, "es", ">Iniciar sesión<"},
      {"stored choice wins", "en", {"es-ES"}, "en", ">Sign in<"},
      {"unknown everywhere", "de", {"de-DE"}, "fr", ">Se connecter<"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TestCore t;
    if (c.stored) ASSERT_TRUE(t.store->set("troka_lang", *c.stored));
    t.hello("localhost", "/", Json::object(), c.languages);
    EXPECT_EQ(t.core->i18n().getLang(), c.code);
    EXPECT_NE(t.html("#troka-root").find(c.login), std::string::npos);
    bool marked = false;
    for (const auto& m : t.sent("cmd")) marked |= m["name"] == "lang" && m["args"]["code"] == c.code;
    EXPECT_TRUE(marked);
  }
}

// A foreign host with a non-root path sends a navigate to "/" as the very first command, and the
// welcome screen is never shown.
TEST(BootTest, ForeignHostPathRedirectsBeforeBooting) {
  TestCore t;
  t.hello("example.org", "/foo");
  const auto cmds = t.sent("cmd");
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front()["name"], "navigate");
  EXPECT_EQ(cmds.front()["args"]["url"], "/");
  EXPECT_FALSE(t.core->welcome().visible());
}

}  // namespace
}  // namespace troka
