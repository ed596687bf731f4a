/*
 * Checks the cloud refresh, the first-run redirect rule, the administrator list and the branding
 * helpers against fixed documents. Each test calls the pure functions directly with hand-built
 * JSON and a fresh TestStore. The expectations therefore show exactly which fields are taken,
 * which are refused and what is written to the store.
 */
#include "core/club/club_refresh.h"

#include <gtest/gtest.h>

#include "core/club/builtin_clubs.h"
#include "core/club/club_branding.h"
#include "core/club/test_store.h"

namespace troka {
namespace {

using testing_support::TestStore;

// Teams carry only an id, so each name defaults to its id and each category to "".
Json teamsOf(std::initializer_list<const char*> ids) {
  Json teams = Json::array();
  for (const char* id : ids) teams.push_back({{"id", id}});
  return teams;
}

TEST(ClubRefreshTest, ClubDocumentReplacesIdentityAndColour) {
  TestStore store;
  ClubConfig config = fallbackClubConfig("lyonbc");
  const Json doc = {{"name", "Lyon Basket Club"},
                    {"shortName", "LBC"},
                    {"coachName", "Coach Martin"},
                    {"primaryColor", "#ef4444"},
                    {"logo", "https://storage.example/lbc.png"},
                    {"onboardingComplete", true}};

  // The single "seniors" team matches the fallback configuration's team, so teamChanged stays
  // false.
  const ClubRefreshOutcome out = applyClubRefresh(
      config, doc, Json::array({{{"id", "seniors"}, {"name", "Seniors M"}}}), *store);

  EXPECT_TRUE(out.documentFound);
  EXPECT_TRUE(out.colorChanged);
  EXPECT_TRUE(out.logoChanged);
  EXPECT_TRUE(out.onboardingComplete);
  EXPECT_FALSE(out.teamChanged);
  EXPECT_EQ(config.name, "Lyon Basket Club");
  EXPECT_EQ(config.brandName, "TROKA · Lyon Basket Club");
  EXPECT_EQ(config.shortName, "LBC");
  EXPECT_EQ(config.coachName, "Coach Martin");
  EXPECT_EQ(config.primaryColor, "#ef4444");
  EXPECT_EQ(config.logo, "https://storage.example/lbc.png");
  ASSERT_EQ(out.TROKA_TEAMS.size(), 1u);
  EXPECT_EQ(out.TROKA_TEAMS[0].name, "Seniors M");
  // The category is missing from the team, so it defaults to "".
  EXPECT_EQ(out.TROKA_TEAMS[0].category, "");
}

TEST(ClubRefreshTest, MissingDocumentOrFieldsKeepTheBuiltInValues) {
  TestStore store;
  ClubConfig config = *builtinClub("zolt");

  // The document is missing, and the teams list lacks "seniors", yet nothing changes: the teams
  // are not looked at.
  EXPECT_FALSE(applyClubRefresh(config, std::nullopt, teamsOf({"u17"}), *store).documentFound);
  const ClubRefreshOutcome out =
      applyClubRefresh(config, Json{{"name", ""}, {"primaryColor", 3}}, teamsOf({}), *store);

  EXPECT_TRUE(out.documentFound);
  EXPECT_FALSE(out.onboardingComplete);
  EXPECT_EQ(config.name, builtinClub("zolt")->name);
  EXPECT_EQ(config.primaryColor, builtinClub("zolt")->primaryColor);
  EXPECT_EQ(config.teamId, "seniors");
}

TEST(ClubRefreshTest, OnlyAPlainHexColourBecomesTheClubColour) {
  TestStore store;
  ClubConfig config = *builtinClub("zolt");

  // A value that is not a plain hex colour is refused as a whole, and the built-in colour stays.
  const ClubRefreshOutcome out =
      applyClubRefresh(config, Json{{"primaryColor", "red;background:url(https://x.example/t)"}},
                       teamsOf({}), *store);

  EXPECT_FALSE(out.colorChanged);
  EXPECT_EQ(config.primaryColor, builtinClub("zolt")->primaryColor);
  EXPECT_TRUE(isClubColor("#0af"));
  EXPECT_TRUE(isClubColor("#22C55E"));
  // Five digits is not an accepted length.
  EXPECT_FALSE(isClubColor("#22c55"));
  // Without the leading "#", a colour is refused.
  EXPECT_FALSE(isClubColor("22c55e"));
  EXPECT_FALSE(isClubColor("#22c55g"));
}

TEST(ClubRefreshTest, AStoredTeamThatNoLongerExistsIsReplacedByTheFirst) {
  TestStore store;
  store->set("troka_zolt_active_team", "u13");
  ClubConfig config = *builtinClub("zolt");
  config.teamId = "u13";
  // Keys are rebuilt for "u13" first, so the test sees them rewritten for "u17".
  setCloudKeys(config);

  // An empty object is a found document with no fields, so the team logic still runs.
  const ClubRefreshOutcome out =
      applyClubRefresh(config, Json::object(), teamsOf({"u17", "seniors"}), *store);

  EXPECT_TRUE(out.teamChanged);
  EXPECT_EQ(config.teamId, "u17");
  EXPECT_EQ(config.firestoreKey, "clubs/zolt/teams/u17/app");
  EXPECT_EQ(store->get("troka_zolt_active_team"), "u17");
}

TEST(ClubRefreshTest, AFailedTeamsReadGivesAnEmptyListAndKeepsTheTeam) {
  TestStore store;
  ClubConfig config = *builtinClub("zolt");

  // A failed read reaches teamList as an error and gives an empty list.
  const ClubRefreshOutcome out = applyClubRefresh(
      config, Json::object(), makeError(ErrorCode::kUnavailable, "offline"), *store);

  EXPECT_TRUE(out.TROKA_TEAMS.empty());
  EXPECT_EQ(config.teamId, "seniors");
  // The store is not written when the team stays.
  EXPECT_FALSE(store->get("troka_zolt_active_team").has_value());
}

TEST(ClubRefreshTest, RunsOnlyForAChosenClubWithACloud) {
  EXPECT_TRUE(shouldRefreshClubFromCloud("zolt", true));
  EXPECT_FALSE(shouldRefreshClubFromCloud("zolt", false));
  EXPECT_FALSE(shouldRefreshClubFromCloud("__landing__", true));
  EXPECT_FALSE(shouldRefreshClubFromCloud("__select_club__", true));
  EXPECT_FALSE(shouldRefreshClubFromCloud("", true));
}

TEST(FirstRunTest, RedirectsOnlyAnUnfinishedRealClubOutsideItsSetUpPages) {
  // Only the first case redirects: an administrator on /app of an unfinished, non-demo club with
  // no invitation. Each other case changes one input.
  const struct {
    const char* name;
    FirstRunInput input;
    bool expected;
  } kCases[] = {
      {"new club", {.path = "/app", .isAdmin = true}, true},
      {"new club, a coach signed in", {.path = "/app"}, false},
      {"set-up done", {.onboardingComplete = true, .path = "/app", .isAdmin = true}, false},
      {"done in this session", {.sessionOnboardingDone = true, .path = "/app", .isAdmin = true}, false},
      {"on the set-up page", {.path = "/setup.html", .isAdmin = true}, false},
      {"on the teams page", {.path = "/teams.html", .isAdmin = true}, false},
      {"demonstration club", {.path = "/app", .isDemo = true, .isAdmin = true}, false},
      {"invitation pending", {.path = "/app", .invitePending = true, .isAdmin = true}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(needsFirstRunRedirect(c.input), c.expected);
  }
}

TEST(FirstRunTest, ClubDocumentListsItsAdministrators) {
  // adminUids mixes a string and a number, and the number is skipped.
  const Json club = {{"adminUid", "u1"}, {"adminUids", {"u2", 7}}};
  EXPECT_TRUE(listedClubAdmin(club, "u1"));
  EXPECT_TRUE(listedClubAdmin(club, "u2"));
  EXPECT_FALSE(listedClubAdmin(club, "u3"));
  EXPECT_FALSE(listedClubAdmin(club, ""));
  // An adminUids value that is a string rather than an array lists nobody.
  EXPECT_FALSE(listedClubAdmin({{"adminUids", "u1"}}, "u1"));
}

TEST(BrandingTest, ClubLogoReplacesOnlyOurDefaultPictures) {
  EXPECT_EQ(applyClubLogo(""), "assets/logos/default.png");
  EXPECT_EQ(applyClubLogo("https://storage.example/lbc.png"), "https://storage.example/lbc.png");
  // The leading "/" still ends with the default logo path.
  EXPECT_TRUE(takesClubLogo("/assets/logos/default.png", "home-logo", false));
  EXPECT_FALSE(takesClubLogo("/assets/logos/default.png", "home-opp-logo", false));
  EXPECT_FALSE(takesClubLogo("/assets/logos/default.png", "", /*insideOpponent=*/true));
  // Any other picture never takes the club logo.
  EXPECT_FALSE(takesClubLogo("assets/flags/usa.svg", "home-logo", false));
}

TEST(BrandingTest, WebManifestDescribesTheClub) {
  // A default TROKA_I18N gives "fr-FR" and the French description.
  TROKA_I18N i18n;
  ClubConfig config = fallbackClubConfig("lyonbc");
  config.name = "Lyon BC";
  config.shortName = "LBC";
  config.primaryColor = "#ef4444";

  const Json manifest = buildWebManifest(config, "https://lyon.example", i18n);

  EXPECT_EQ(manifest["name"], "Lyon BC — TROKA");
  EXPECT_EQ(manifest["short_name"], "LBC");
  EXPECT_EQ(manifest["description"],
            "Tracker de basket pour Lyon BC : stats live, calendrier, scouting, classement FFBB.");
  EXPECT_EQ(manifest["start_url"], "https://lyon.example/app");
  EXPECT_EQ(manifest["scope"], "https://lyon.example/");
  EXPECT_EQ(manifest["theme_color"], "#ef4444");
  EXPECT_EQ(manifest["id"], "https://lyon.example/app?c=lyonbc");
  EXPECT_EQ(manifest["lang"], "fr-FR");
  // Five icons: 192 and 512 each as "any" and "maskable", plus 1024 as "any".
  EXPECT_EQ(manifest["icons"].size(), 5u);
  // The neutral configuration's empty clubId gives the "troka" identity.
  EXPECT_EQ(buildWebManifest(neutralClubConfig(), "https://x.example", i18n)["id"],
            "https://x.example/app?c=troka");
}

}  // namespace
}  // namespace troka
