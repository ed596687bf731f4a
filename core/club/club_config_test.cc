/*
 * Checks the club configuration layer: team-scoped storage keys, the built-in clubs and their JSON
 * records, and the fallback configuration named after an unknown id. It also checks how host flags
 * and the local store choose a page's configuration, how a stored active team replaces the
 * configured one, and the team and development-club switches. Each test builds its own TestStore,
 * so stored values never carry over between cases.
 */
#include <gtest/gtest.h>

#include "core/club/builtin_clubs.h"
#include "core/club/club_resolution.h"
#include "core/club/test_store.h"

namespace troka {
namespace {

using testing_support::TestStore;

TEST(TeamKeyTest, BuildsClubTeamAndName) {
  ClubConfig zoltU17 = *builtinClub("zolt");
  zoltU17.teamId = "u17";
  // The expectations below show that a default configuration keys under "zolt" and that a cleared
  // team id reads as "seniors".
  ClubConfig blank;
  blank.teamId.clear();

  // A key joins club, team and name with "_": "zolt", "u17" and "roster" give "zolt_u17_roster".
  EXPECT_EQ(trokaTeamKey(zoltU17, "roster"), "zolt_u17_roster");
  EXPECT_EQ(trokaTeamKey(blank, "history"), "zolt_seniors_history");
  EXPECT_EQ(trokaGetActiveTeamId(blank), "seniors");
}

TEST(BuiltinClubsTest, HoldTheThreeClubsWithTheirRostersAndLeagues) {
  ASSERT_EQ(TROKA_CLUBS().size(), 3u);
  const ClubConfig& zolt = TROKA_CLUBS().at("zolt");
  EXPECT_EQ(zolt.defaultRoster.size(), 14u);
  EXPECT_EQ(zolt.teams.size(), 29u);
  // The catch-all "autre" entry closes the list; the record test below shows it is moved to the
  // end even when listed first.
  EXPECT_EQ(zolt.teams.back().id, "autre");
  EXPECT_EQ(zolt.teams.back().name, "AUTRE...");
  EXPECT_FALSE(zolt.standingsUrl.empty());
  // Cloud keys follow clubs/<clubId>/teams/<teamId>/..., while the users key hangs off the club
  // alone.
  EXPECT_EQ(zolt.firestoreKey, "clubs/zolt/teams/seniors/app");
  EXPECT_EQ(zolt.archivesKey, "clubs/zolt/teams/seniors/archives");
  EXPECT_EQ(zolt.usersKey, "clubs/zolt/users");

  for (const char* id : {"demo", "demo-review"}) {
    SCOPED_TRACE(id);
    const ClubConfig& demo = TROKA_CLUBS().at(id);
    EXPECT_EQ(demo.clubId, id);
    EXPECT_EQ(demo.name, "France");
    EXPECT_EQ(demo.shortName, "FRA");
    EXPECT_EQ(demo.brandName, "TROKA · Demo");
    EXPECT_EQ(demo.coachName, "Coach Demo");
    EXPECT_EQ(demo.logo, "assets/flags/france.svg");
    EXPECT_EQ(demo.primaryColor, "#6366f1");
    EXPECT_TRUE(demo.isDemo);
    EXPECT_EQ(demo.defaultRoster.size(), 13u);
    ASSERT_EQ(demo.teams.size(), 15u);
    // Every team but the last (index 14) is expected to use its id as its flag file name.
    for (std::size_t i = 0; i + 1 < demo.teams.size(); ++i) {
      EXPECT_EQ(demo.teams[i].logo, "assets/flags/" + demo.teams[i].id + ".svg");
    }
    const OpponentEntry& usa = demo.teams[13];
    EXPECT_EQ(usa.name, "USA");
    EXPECT_EQ(usa.aliases,
              (std::vector<std::string>{"ETATS-UNIS", "ÉTATS-UNIS", "UNITED STATES", "TEAM USA"}));
  }
}

TEST(BuiltinClubsTest, RecordRoundTripsAndAlwaysEndsWithOther) {
  const ClubConfig& zolt = TROKA_CLUBS().at("zolt");
  // Comparing the two JSON dumps checks that no field is lost or altered by a record round trip.
  const ClubConfig copy = clubConfigFromJson(clubConfigToJson(zolt));
  EXPECT_EQ(clubConfigToJson(copy), clubConfigToJson(zolt));

  // A partial record fills what is missing. brandName is derived from name, and "autre", listed
  // first, comes back last, giving "x", "autre".
  const ClubConfig partial = clubConfigFromJson(
      {{"clubId", "lyon"}, {"name", "Lyon BC"}, {"teams", {{{"id", "autre"}}, {{"id", "x"}}}}});
  EXPECT_EQ(partial.brandName, "TROKA · Lyon BC");
  ASSERT_EQ(partial.teams.size(), 2u);
  EXPECT_EQ(partial.teams[0].id, "x");
  EXPECT_EQ(partial.teams[1].id, "autre");
}

TEST(FallbackClubTest, NamesTheClubAfterItsId) {
  // The name is the id in capitals, and the short name is its first six characters: "BCVILLENEUVE"
  // gives "BCVILL".
  const ClubConfig c = fallbackClubConfig("bcvilleneuve");

  EXPECT_EQ(c.name, "BCVILLENEUVE");
  EXPECT_EQ(c.shortName, "BCVILL");
  EXPECT_EQ(c.brandName, "TROKA · BCVILLENEUVE");
  EXPECT_EQ(c.coachName, "Coach");
  EXPECT_EQ(c.logo, "assets/logos/default.png");
  EXPECT_EQ(c.primaryColor, "#3b82f6");
  EXPECT_EQ(c.firestoreKey, "clubs/bcvilleneuve/teams/seniors/app");
  EXPECT_TRUE(c.defaultRoster.empty());
  ASSERT_EQ(c.teams.size(), 1u);
  EXPECT_EQ(c.teams[0].id, "autre");
}

TEST(ClubResolutionTest, ChoosesTheConfigurationFromTheClubId) {
  const struct {
    const char* name;
    std::string clubId;
    bool apex;
    std::optional<std::string> storedActiveClub;
    std::string expectedClub;  // "" = neutral configuration
    bool expectedSelection;
  } kCases[] = {
      {"select, stored built-in", kSelectClub, false, "demo", "demo", false},
      {"select, stored remembered", kSelectClub, false, "lyonbc", "lyonbc", false},
      {"select, stored unknown", kSelectClub, false, "nowhere", "", true},
      {"select, nothing stored", kSelectClub, false, std::nullopt, "", true},
      {"apex application without club", kLanding, true, std::nullopt, "", true},
      {"landing pages", kLanding, false, std::nullopt, "demo", false},
      {"built-in id", "zolt", false, std::nullopt, "zolt", false},
      {"remembered id", "lyonbc", false, std::nullopt, "lyonbc", false},
      {"unknown id", "nowhere", false, std::nullopt, "nowhere", false},
  };
  // Every case starts with "lyonbc" remembered but not built in. A stored unknown id in select
  // mode falls back to neutral, while an unknown id in the flags gets a fallback configuration of
  // its own.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TestStore store;
    ClubConfig lyon = fallbackClubConfig("lyonbc");
    lyon.name = "Lyon Basket Club";
    ASSERT_TRUE(rememberActivatedClub(*store, lyon));
    // The stored active club only matters in select mode; the other cases leave it unset.
    if (c.storedActiveClub) store->set(kActiveClubKey, *c.storedActiveClub);
    HostFlags flags;
    flags.TROKA_CLUB_ID = c.clubId;
    flags.TROKA_IS_APEX_APP = c.apex;
    // The selection flag is set the way the cases assume a host sets it: for the apex application
    // or for the select sentinel.
    flags.TROKA_NEEDS_CLUB_SELECTION = c.apex || c.clubId == kSelectClub;

    const ClubResolution out = resolveClubConfig(flags, *store);

    EXPECT_EQ(out.config.clubId, c.expectedClub);
    EXPECT_EQ(out.needsClubSelection, c.expectedSelection);
  }
}

TEST(ClubResolutionTest, ResolvedClubsCarryTheirOwnIdentity) {
  TestStore store;
  ClubConfig lyon = fallbackClubConfig("lyonbc");
  lyon.name = "Lyon Basket Club";
  ASSERT_TRUE(rememberActivatedClub(*store, lyon));
  HostFlags flags;

  flags.TROKA_CLUB_ID = "lyonbc";
  EXPECT_EQ(resolveClubConfig(flags, *store).config.name, "Lyon Basket Club");
  flags.TROKA_CLUB_ID = "nowhere";
  // An unknown id gets fallbackClubConfig, whose name is the id in capitals.
  EXPECT_EQ(resolveClubConfig(flags, *store).config.name, "NOWHERE");
  flags.TROKA_CLUB_ID = kSelectClub;
  const ClubConfig neutral = resolveClubConfig(flags, *store).config;
  // The neutral configuration has the bare brand, no cloud keys and the transparent icon.
  EXPECT_EQ(neutral.brandName, "TROKA");
  EXPECT_TRUE(neutral.firestoreKey.empty());
  EXPECT_EQ(neutral.logo, "assets/icons/icon-transparent-192.png");
}

TEST(ActiveTeamTest, StoredTeamReplacesTheConfiguredOneAndItsKeys) {
  TestStore store;
  // The stored team for "zolt" replaces "seniors", and the cloud keys are rebuilt from it.
  store->set("troka_zolt_active_team", "u17");
  HostFlags flags;
  flags.TROKA_CLUB_ID = "zolt";

  const ClubConfig config = resolveClubConfig(flags, *store).config;

  EXPECT_EQ(config.teamId, "u17");
  EXPECT_EQ(config.firestoreKey, "clubs/zolt/teams/u17/app");
  EXPECT_EQ(config.archivesKey, "clubs/zolt/teams/u17/archives");
  EXPECT_EQ(trokaTeamKey(config, "roster"), "zolt_u17_roster");
}

TEST(SwitchTest, TeamAndDevClubAreStoredAndReload) {
  TestStore store;
  const ClubConfig zolt = *builtinClub("zolt");

  EXPECT_TRUE(trokaSwitchTeam(*store, zolt, "u15").reload);
  EXPECT_EQ(store->get("troka_zolt_active_team"), "u15");
  // The neutral configuration has no clubId, so the switch is refused; an empty team id is refused
  // the same way.
  EXPECT_FALSE(trokaSwitchTeam(*store, neutralClubConfig(), "u15").reload);
  EXPECT_FALSE(trokaSwitchTeam(*store, zolt, "").reload);

  // On a non-development host nothing is written, as the next line confirms.
  EXPECT_FALSE(trokaDevSetClub(*store, /*devHost=*/false, "demo").reload);
  EXPECT_FALSE(store->get("troka_dev_club").has_value());
  // Quotes and angle brackets make this id no plain slug, so it is refused.
  EXPECT_FALSE(trokaDevSetClub(*store, true, "demo\"><script>").reload);
  EXPECT_TRUE(trokaDevSetClub(*store, true, "demo").reload);
  EXPECT_EQ(store->get("troka_dev_club"), "demo");
}

TEST(SwitchTest, AFullStoreRefusesTheSwitchWithoutReload) {
  // The small store plus an 18-character value leaves no room for the active-team write, so no
  // reload is asked.
  TestStore store(40);
  store->set("zolt_seniors_history", std::string(18, 'x'));

  EXPECT_FALSE(trokaSwitchTeam(*store, *builtinClub("zolt"), "u15").reload);
}

}  // namespace
}  // namespace troka
