/*
 * Checks the pure set-up rules case by case. It covers how typed roster rows become players and
 * numbers, how the team fields, season, colours and text clipping are validated, and which
 * federation links are taken. It also covers what one launch writes or why it is refused, and how
 * a logo's type and storage path are decided. Most tests are tables of named cases run under
 * SCOPED_TRACE, so a failure names its case. validForm builds a form that plans with no problem,
 * which tests then spoil one field at a time.
 */
#include "club/setup/setup_rules.h"

#include <gtest/gtest.h>

#include "club/setup/logo_rules.h"

namespace troka::setup {
namespace {

using namespace std::chrono;

SetupForm validForm() {
  SetupForm form;
  form.name = "Étoile Sportive Nord Seniors";
  form.shortName = "ESN";
  form.category = "Seniors";
  form.season = "2025-26";
  form.primaryColor = "#12ab9f";
  // One named row with no number, so it takes id 1 from its row position.
  form.rows = {{"", "Jean", "Dupont", "Meneur"}};
  return form;
}

TEST(SetupRosterTest, NamedRowsBecomePlayersAndNumberOnlyRowsAreSkipped) {
  const PlayersBuild build =
      buildPlayers({{"", "Jean", "Dupont", "Meneur"}, {"12", "", "", ""}, {"5", "Ali", "", ""}});

  ASSERT_FALSE(build.problem);
  ASSERT_EQ(build.players.size(), 2u);
  const Json& jean = build.players[0];
  EXPECT_EQ(jean["id"], 1);
  EXPECT_EQ(jean["name"], "Jean Dupont");
  EXPECT_EQ(jean["position"], "Meneur");
  EXPECT_EQ(jean["status"], "active");
  EXPECT_EQ(jean["stats"].size(), 15u);
  for (const auto& [field, value] : jean["stats"].items()) EXPECT_EQ(value, 0) << field;
  EXPECT_EQ(build.players[1]["id"], 5);
  EXPECT_EQ(build.players[1]["name"], "Ali");
  EXPECT_TRUE(build.players[1]["position"].is_null());
}

TEST(SetupRosterTest, NumbersAreUniqueKeys) {
  const struct {
    const char* name;
    std::vector<RosterRow> rows;
    std::vector<int> ids;  // empty: refused
    std::string refusal;
  } kCases[] = {
      {"two rows typed with one number", {{"7", "A", "", ""}, {"07", "B", "", ""}}, {}, "7"},
      {"number-less row whose position another has", {{"", "A", "", ""}, {"1", "B", "", ""}}, {2, 1}, ""},
      {"number-less rows skip every taken number",
       {{"2", "A", "", ""}, {"", "B", "", ""}, {"1", "C", "", ""}, {"", "D", "", ""}},
       {2, 3, 1, 4}, ""},
      {"unnamed rows count in the position", {{"9", "", "", ""}, {"", "B", "", ""}}, {2}, ""},
      {"an unnamed row's number is free", {{"4", "", "", ""}, {"4", "B", "", ""}}, {4}, ""},
      {"zero is a number", {{"0", "A", "", ""}}, {0}, ""},
  };
  // Each case expects either a refusal naming the shared number, or the ids in row order.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const PlayersBuild build = buildPlayers(c.rows);
    if (c.ids.empty()) {
      ASSERT_TRUE(build.problem);
      EXPECT_EQ(build.problem->message.key, "m.jerseyTaken");
      // The shared number is reported as parsed, so "07" against "7" names 7.
      EXPECT_EQ(build.problem->message.params["num"], c.refusal);
      EXPECT_TRUE(build.players.empty());
      continue;
    }
    ASSERT_FALSE(build.problem) << build.problem->message.french;
    std::vector<int> ids;
    for (const Json& p : build.players) ids.push_back(p["id"]);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(SetupRosterTest, NumbersOutsideZeroToNinetyNineAndUnknownPositionsAreRefusedOrDropped) {
  // Three digits, a sign, a decimal point and a letter are each refused.
  for (const char* number : {"100", "-1", "1.5", "a"}) {
    SCOPED_TRACE(number);
    const PlayersBuild build = buildPlayers({{number, "A", "", ""}});
    ASSERT_TRUE(build.problem);
    EXPECT_EQ(build.problem->message.key, "x.c13eee53");
  }
  // An unknown position is not an error; it is stored as null.
  EXPECT_TRUE(buildPlayers({{"3", "A", "", "Libero"}}).players[0]["position"].is_null());
}

TEST(SetupFormTest, ValidationStepsAndMissingFields) {
  SetupForm form;
  EXPECT_EQ(activeStep(form), 1);
  // An empty form misses all four team fields.
  EXPECT_EQ(missingTeamFields(form).size(), 4u);

  form = validForm();
  // A row with a number but no name does not make the roster valid.
  form.rows = {{"12", "", "", ""}};
  EXPECT_TRUE(teamValid(form));
  EXPECT_FALSE(rosterValid(form));
  EXPECT_EQ(activeStep(form), 2);
  form.rows.push_back({"", "", "Dupont", ""});
  EXPECT_EQ(activeStep(form), 3);

  // A short name of spaces only counts as missing.
  form.shortName = "   ";
  const auto missing = missingTeamFields(form);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].field, "setup-short-name");
  EXPECT_EQ(missing[0].message.french, "Le nom court est requis");
}

TEST(SetupFormTest, SeasonPrefillStartsInAugust) {
  EXPECT_EQ(seasonPrefill(2026y / July / 31), "2025-26");
  EXPECT_EQ(seasonPrefill(2026y / August / 1), "2026-27");
  // The next year's two digits wrap to 00 across the century.
  EXPECT_EQ(seasonPrefill(2099y / September / 1), "2099-00");
  EXPECT_EQ(seasonLabel("2025-26"), "2025-2026");
  EXPECT_EQ(seasonLabel(" 2025-2026 "), "2025-2026");
  // An end of 00 after 2099 is read as 2100.
  EXPECT_EQ(seasonLabel("2099-00"), "2099-2100");
  // Years that are not consecutive are refused.
  EXPECT_FALSE(seasonLabel("2025-27"));
  EXPECT_FALSE(seasonLabel("saison 1"));
}

TEST(SetupFormTest, ColoursAndTexts) {
  EXPECT_TRUE(isHexColor("#12ab9F"));
  EXPECT_FALSE(isHexColor("#12ab9"));
  EXPECT_FALSE(isHexColor("12ab9f0"));
  EXPECT_FALSE(isHexColor("#12ab9g"));
  // A valid colour is lowered; anything else falls back to the default colour.
  EXPECT_EQ(initialColor("#EF4444"), "#ef4444");
  EXPECT_EQ(initialColor("red"), "#3b82f6");
  EXPECT_EQ(initialColor(""), "#3b82f6");
  // é is two bytes but one character, so three characters take four bytes.
  EXPECT_EQ(clipText("Vétérans", 3), "Vét");
  EXPECT_EQ(clipText("abc", 8), "abc");
}

TEST(SetupLinksTest, OnlyOneHttpsAddressOnTheFederationSites) {
  const struct {
    const char* typed;
    std::optional<std::string> link;
    const char* problemKey;  // "" when none
  } kCases[] = {
      {"", std::nullopt, ""},
      {"   ", std::nullopt, ""},
      {" https://competitions.ffbb.com/x ", "https://competitions.ffbb.com/x", ""},
      {"https://ffbb.com/a https://ffbb.com/a", "https://ffbb.com/a", ""},
      {"https://ffbb.com/a https://ffbb.com/b", std::nullopt, "x.f2d06bc4"},
      {"www.ffbb.com/x", std::nullopt, "x.f8a59d7a"},
      {"http://competitions.ffbb.com/x", std::nullopt, "x.f8a59d7a"},
      {"javascript:alert(1)", std::nullopt, "x.f8a59d7a"},
      {"https://x.example", std::nullopt, "x.61688edd"},
      {"https://ffbb.com.evil.example/x", std::nullopt, "x.61688edd"},
      {"https://notffbb.com/x", std::nullopt, "x.61688edd"},
      {"https://ffbb.com@evil.example/x", std::nullopt, "x.61688edd"},
      {"https://127.0.0.1:8080/", std::nullopt, "x.61688edd"},
      {"HTTPS://COMPETITIONS.FFBB.COM:443/x", "HTTPS://COMPETITIONS.FFBB.COM:443/x", ""},
  };
  // The cases cover blank fields, repeated and different addresses, non-https schemes, look-alike
  // hosts, credentials before the host, a loopback address and upper case. An accepted link comes
  // back as typed, apart from trimming.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    const LinkCheck check = checkFederationLink(c.typed);
    EXPECT_EQ(check.link, c.link);
    EXPECT_EQ(check.problem ? check.problem->key : "", c.problemKey);
  }
}

TEST(SetupLaunchTest, DocumentsOfOneLaunch) {
  SetupForm form = validForm();
  // The spaces around the rounds link are trimmed; the other two links stay empty and become null.
  form.ffbbRoundsUrl = "  https://competitions.ffbb.com/r ";

  const LaunchPlan plan = planLaunch(form);

  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan.documents.roster["players"].size(), 1u);
  EXPECT_EQ(plan.documents.appSettings,
            Json({{"ffbbCalendarUrl", nullptr}, {"ffbbStandingsUrl", nullptr},
                  {"ffbbRoundsUrl", "https://competitions.ffbb.com/r"}, {"primaryColor", "#12ab9f"}}));
  // currentSeason is added beside the season as typed.
  EXPECT_EQ(plan.documents.config,
            Json({{"name", "Étoile Sportive Nord Seniors"}, {"shortName", "ESN"},
                  {"category", "Seniors"}, {"season", "2025-26"}, {"currentSeason", "2025-2026"}}));
  EXPECT_EQ(plan.documents.clubUpdate,
            Json({{"onboardingComplete", true}, {"primaryColor", "#12ab9f"}, {"shortName", "ESN"},
                  {"name", "Étoile Sportive Nord Seniors"}}));
}

TEST(SetupLaunchTest, ProblemsStopTheLaunch) {
  SetupForm form = validForm();
  form.shortName = "";
  form.rows.push_back({"1", "A", "", ""});
  LaunchPlan plan = planLaunch(form);
  ASSERT_EQ(plan.problems.size(), 1u);  // required fields come first, alone
  EXPECT_EQ(plan.problems[0].field, "setup-short-name");
  EXPECT_TRUE(plan.documents.roster.is_null());

  form.shortName = "ESN";
  // A second row also numbered 1 and a calendar link off the federation's sites give two problems
  // together, the roster one first.
  form.rows.push_back({"1", "B", "", ""});
  form.ffbbCalendarUrl = "https://x.example";
  plan = planLaunch(form);
  ASSERT_EQ(plan.problems.size(), 2u);
  EXPECT_EQ(plan.problems[0].message.key, "m.jerseyTaken");
  EXPECT_EQ(plan.problems[1].field, "setup-link-calendar");
}

// The type comes from the leading bytes only. An SVG may follow a BOM, an XML declaration, a
// comment and a doctype, but an <svg> inside another element, an element named svgfoo, GIF, plain
// text and empty input give nullopt.
TEST(SetupLogoTest, TypeComesFromTheContent) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<LogoType> type;
  } kCases[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n....", 12), LogoType{"image/png", "png"}},
      {"jpeg", std::string("\xFF\xD8\xFF\xE0", 4), LogoType{"image/jpeg", "jpg"}},
      {"webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), LogoType{"image/webp", "webp"}},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", LogoType{"image/svg+xml", "svg"}},
      {"svg with prologue",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- logo -->\n<!DOCTYPE svg>\n<svg>", 
       LogoType{"image/svg+xml", "svg"}},
      {"html mentioning svg", "<html><svg></svg></html>", std::nullopt},
      {"svgfoo element", "<svgfoo>", std::nullopt},
      {"gif", "GIF89a....", std::nullopt},
      {"text", "hello", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(logoType(c.bytes), c.type);
  }
}

TEST(SetupLogoTest, StoragePathOfAPlainClubId) {
  EXPECT_EQ(logoStoragePath("esn-59_1", "png"), "clubs-logos/esn-59_1.png");
  // A path separator, a dot segment or an empty id gives no path.
  EXPECT_FALSE(logoStoragePath("../c1", "png"));
  EXPECT_FALSE(logoStoragePath("c1/x", "png"));
  EXPECT_FALSE(logoStoragePath("", "png"));
}

}  // namespace
}  // namespace troka::setup
