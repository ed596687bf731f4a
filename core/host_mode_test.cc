/*
 * Checks detectHost and isFanDeepLink with table-driven cases. The tests cover the club source per
 * host kind, redirects on the landing, the apex application's club choice, the account-following
 * rule and fan deep links. `known` answers the club lookup with three fixed ids, and `browser`
 * builds an https HostInfo with no bridge or native flag.
 */
#include "core/host_mode.h"

#include <gtest/gtest.h>

namespace troka {
namespace {

// This accepts exactly "zolt", "demo" and "demo-review", so "nope", "gone" and "bcsud" count as
// unknown here.
bool known(const std::string& id) { return id == "zolt" || id == "demo" || id == "demo-review"; }

// Port, languages and both shell flags keep their defaults, so a case becomes desktop only through
// the changes made below.
HostInfo browser(std::string hostname, std::string path,
                 std::map<std::string, std::string> query = {}) {
  HostInfo h;
  h.protocol = "https:";
  h.hostname = std::move(hostname);
  h.path = std::move(path);
  h.query = std::move(query);
  return h;
}

TEST(HostModeTest, ClubIdSourcePerHost) {
  // The desktop host matches through both its scheme and its hostname. The bridged host is
  // "localhost", but the bridge makes it bundled, so it gets the selection marker instead of the
  // development club.
  HostInfo desktop = browser("troka.localhost", "/");
  desktop.protocol = "troka:";
  HostInfo bridged = browser("localhost", "/");
  bridged.desktopBridge = true;
  // No case here is native, so one expected flag serves for both TROKA_IS_DESKTOP and
  // TROKA_IS_BUNDLED.
  const struct {
    const char* name;
    HostInfo host;
    BootKeys keys;
    std::string clubId;
    bool desktop;
    bool needsSelection;
  } kCases[] = {
      {"desktop, nothing stored", desktop, {}, kSelectClub, true, true},
      {"desktop, stored club", desktop, {"zolt", std::nullopt}, "zolt", true, false},
      {"bridge present", bridged, {}, kSelectClub, true, true},
      {"dev host default", browser("localhost", "/"), {}, "zolt", false, false},
      {"dev host stored dev club", browser("127.0.0.1", "/"), {std::nullopt, "demo"}, "demo", false, false},
      {"demo host", browser("demo.troka.app", "/"), {}, "demo", false, false},
      {"landing", browser("example.org", "/"), {}, kLanding, false, false},
  };
  HostSettings settings;
  for (const auto& c : kCases) {
    // The case name is printed with any failure inside the loop.
    SCOPED_TRACE(c.name);
    const HostFlags f = detectHost(c.host, c.keys, settings, known);
    EXPECT_EQ(f.TROKA_CLUB_ID, c.clubId);
    EXPECT_EQ(f.TROKA_IS_DESKTOP, c.desktop);
    EXPECT_EQ(f.TROKA_IS_BUNDLED, c.desktop);
    EXPECT_FALSE(f.TROKA_IS_NATIVE);
    EXPECT_EQ(f.TROKA_NEEDS_CLUB_SELECTION, c.needsSelection);
  }
}

TEST(HostModeTest, LandingRedirectsOnlyForeignPaths) {
  HostSettings settings;
  // "example.org" is neither a development host nor the demonstration host, and account-following
  // is off, so every case lands on the landing marker.
  const struct { const char* path; bool redirected; } kCases[] = {
      {"/foo", true}, {"/", false}, {"/app", false}, {"/app/roster", false},
      {"/app.html", false}, {"/live/abc", false}, {"/creer-club", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    const HostFlags f = detectHost(browser("example.org", c.path), {}, settings, known);
    EXPECT_EQ(f.redirect.has_value(), c.redirected);
    // When a redirect is present, its target must be "/".
    if (f.redirect) EXPECT_EQ(*f.redirect, "/");
  }
  // A development host never redirects.
  EXPECT_FALSE(detectHost(browser("localhost", "/foo"), {}, settings, known).redirect);
}

TEST(HostModeTest, ApexApplicationTakesAKnownClubFromTheAddress) {
  HostSettings settings;
  // "/app" on a landing host makes the apex application, and the known `club=demo` is both chosen
  // and stored, which also sets the demo flag.
  HostFlags f = detectHost(browser("example.org", "/app", {{"club", "demo"}}), {}, settings, known);
  EXPECT_TRUE(f.TROKA_IS_APEX_APP);
  EXPECT_EQ(f.TROKA_CLUB_ID, "demo");
  EXPECT_EQ(f.storeActiveClub, "demo");
  EXPECT_TRUE(f.TROKA_IS_DEMO);

  // "nope" is unknown and nothing is stored, so nothing is saved and club selection is requested.
  f = detectHost(browser("example.org", "/app", {{"club", "nope"}}), {}, settings, known);
  EXPECT_FALSE(f.storeActiveClub);
  EXPECT_TRUE(f.TROKA_NEEDS_CLUB_SELECTION);

  // A known stored club is taken without being stored again.
  f = detectHost(browser("example.org", "/app"), {"zolt", std::nullopt}, settings, known);
  EXPECT_EQ(f.TROKA_CLUB_ID, "zolt");
  EXPECT_FALSE(f.TROKA_NEEDS_CLUB_SELECTION);
}

TEST(HostModeTest, OnOurOwnWebHostTheClubFollowsTheAccount) {
  HostSettings settings;
  settings.clubFollowsAccount = true;
  // This lookup adds "bcsud" to the known ids.
  auto knownHere = [](const std::string& id) { return known(id) || id == "bcsud"; };
  // "asnord" is unknown, yet it is accepted because followedClub only checks the id's form, and it
  // is stored because it differs from "bcsud". "../x" fails that check, so the stored "bcsud" wins
  // and nothing is stored.
  const struct {
    const char* name;
    HostInfo host;
    BootKeys keys;
    std::string clubId;
    std::optional<std::string> stored;
  } kCases[] = {
      {"nothing known: landing, the account decides", browser("basket.bcsud.fr", "/"), {}, kLanding, {}},
      {"the club this browser opened last", browser("basket.bcsud.fr", "/"), {"bcsud", {}}, "bcsud", {}},
      {"a stored club unknown here is ignored", browser("basket.bcsud.fr", "/"), {"gone", {}}, kLanding, {}},
      {"?club= names one never seen here", browser("10.0.0.5", "/", {{"club", "asnord"}}), {"bcsud", {}},
       "asnord", "asnord"},
      {"?club= that is no club id", browser("10.0.0.5", "/", {{"club", "../x"}}), {"bcsud", {}}, "bcsud", {}},
      {"host rules stay: development host", browser("localhost", "/"), {"bcsud", {}}, "zolt", {}},
      {"host rules stay: demonstration host", browser("demo.troka.app", "/"), {"bcsud", {}}, "demo", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const HostFlags f = detectHost(c.host, c.keys, settings, knownHere);
    EXPECT_EQ(f.TROKA_CLUB_ID, c.clubId);
    EXPECT_EQ(f.storeActiveClub, c.stored);
    // Every path here is "/", so even the landing cases cannot redirect.
    EXPECT_FALSE(f.redirect);
  }
}

TEST(HostModeTest, FanDeepLinks) {
  // Both the live path and its bare form count as fan deep links.
  EXPECT_TRUE(isFanDeepLink("/live/abc", {}));
  EXPECT_TRUE(isFanDeepLink("/live", {}));
  EXPECT_TRUE(isFanDeepLink("/", {{"fan", "1"}}));
  EXPECT_TRUE(isFanDeepLink("/", {{"live", "1"}}));
  // A path that only begins with "/live" without the slash does not count. The flags match only
  // the exact value "1".
  EXPECT_FALSE(isFanDeepLink("/lively", {}));
  EXPECT_FALSE(isFanDeepLink("/", {{"fan", "0"}}));
}

}  // namespace
}  // namespace troka
