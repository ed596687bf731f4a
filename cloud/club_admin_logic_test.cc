// The pure rules of club administration: team ids and documents, member edits and the roster
// entries they touch, and the erasure of a player's personal fields.

#include <gtest/gtest.h>

#include "cloud/field_checks.h"
#include "cloud/member_edit.h"
#include "cloud/roster_entry.h"
#include "cloud/team_admin.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

// Exercises the pure administration rules directly, with no service or storage behind them, so
// each expectation pins one function's output for literal inputs. Most tests are tables of cases
// run in a loop under SCOPED_TRACE, so a failure names the input that caused it. The editBody and
// facts helpers build the inputs that several tests share: a minimal valid member edit, and member
// facts read from a wire-form document. The roster and match tests convert between plain JSON and
// wire fields, so they check both the stored encoding and the plain values. No test depends on
// another or on shared state.
TEST(TeamAdminTest, IdsComeFromTheNameAndStayUnique) {
  // Each case pairs a typed name with its expected slug: accents are folded, runs of spaces and
  // punctuation become one hyphen with none at the ends, a name with no Latin letters falls back
  // to "equipe", and the result is cut to 40 characters (the long case keeps "...past-for", 40
  // characters).
  const struct {
    const char* name;
    const char* slug;
  } kCases[] = {{"U17 Féminines", "u17-feminines"},
                {"  Vétérans — Loisir  ", "veterans-loisir"},
                {"Équipe 2 (réserve)", "equipe-2-reserve"},
                {"日本", "equipe"},
                {"a-very-long-team-name-that-goes-past-forty-characters",
                 "a-very-long-team-name-that-goes-past-for"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(teamSlug(c.name), c.slug);
  }
  // A free base id is returned unchanged; when it is taken, the first free numbered suffix is
  // used, so with "u17" and "u17-2" taken the result is "u17-3".
  EXPECT_EQ(uniqueTeamId("u17", {"seniors"}), "u17");
  EXPECT_EQ(uniqueTeamId("u17", {"u17", "u17-2"}), "u17-3");
}

TEST(TeamAdminTest, RequestsAreChecked) {
  // When ok is false, category holds the expected error message instead of a category.
  const struct {
    Json body;
    const char* category;  // expected, or the error
    bool ok;
  } kCases[] = {
      {{{"name", "U15"}, {"category", "u15"}}, "u15", true},
      {{{"name", "Vétérans"}, {"category", "Vétérans"}}, "veterans", true},
      {{{"name", "Filles"}, {"category", "Féminines"}}, "feminines", true},
      {{{"name", "Seniors B"}}, "seniors", true},
      {{{"name", "  "}}, "Nom requis", false},
      {{{"name", std::string(61, 'x')}}, "Nom trop long (60 caractères au plus).", false},
      {{{"name", "X"}, {"category", "u99"}}, "Catégorie invalide.", false},
      {{{"name", 12}}, "Nom invalide.", false},
      {{{"name", "a\nb"}}, "Nom invalide.", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body.dump());
    auto team = newTeamFromRequest(c.body);
    // ASSERT stops the case when the outcome differs, because the next lines read either the value
    // or the error, and only one of them exists.
    ASSERT_EQ(team.ok(), c.ok);
    if (c.ok) {
      // Categories are normalised like slugs ("Vétérans" gives "veterans"), and a body without a
      // category gets "seniors".
      EXPECT_EQ(team->category, c.category);
    } else {
      // A blank name fails with "Nom requis" with no final period, unlike the other messages; a
      // name of 61 characters fails, so 60 is the largest accepted length.
      EXPECT_EQ(team.error().message, c.category);
    }
  }
}

// seasonAt takes microseconds (seconds times 1000000); the two instants are 3600 seconds apart,
// and the season field uses the short "2025-26" form while currentSeason spells both years in
// full.
TEST(TeamAdminTest, SeasonTurnsOnTheFirstOfAugustAndDocumentsStartEmpty) {
  // 2026-07-31T23:00:00Z and 2026-08-01T00:00:00Z.
  EXPECT_EQ(seasonAt(1785538800LL * 1000000).season, "2025-26");
  EXPECT_EQ(seasonAt(1785542400LL * 1000000).season, "2026-27");
  EXPECT_EQ(seasonAt(1785542400LL * 1000000).currentSeason, "2026-2027");
  // The test fixes the count of the new team's documents at five and the order of the first two:
  // the team document, then its roster with an empty players array.
  const auto docs = newTeamDocuments("c1", "u15", {"U15", "u15"}, 1785542400LL * 1000000, "adm");
  ASSERT_EQ(docs.size(), 5u);
  EXPECT_EQ(docs[0].path, "clubs/c1/teams/u15");
  EXPECT_EQ(docs[0].fields["season"], "2026-27");
  EXPECT_EQ(docs[1].path, "clubs/c1/teams/u15/app/roster");
  EXPECT_EQ(docs[1].fields["players"], Json::array());
}

// memberWithoutTeam drops the team from both teamIds and memberships, and the top-level playerId
// is taken from the remaining player membership (7 becomes 12).
TEST(TeamAdminTest, ADeletedTeamLeavesItsMembers) {
  const Json member = Json::parse(R"({"role":"player","teamIds":["u17","seniors"],"playerId":"7",
      "memberships":[{"teamId":"u17","role":"player","playerId":"7"},
                     {"teamId":"seniors","role":"player","playerId":"12"}]})");
  const auto without = memberWithoutTeam(member, "u17");
  ASSERT_TRUE(without);
  EXPECT_EQ((*without)["teamIds"], Json::parse(R"(["seniors"])"));
  EXPECT_EQ((*without)["memberships"],
            Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"12"}])"));
  EXPECT_EQ((*without)["playerId"], "12");  // the link follows the remaining membership
  // A member who is not in the team yields an empty result, so the caller can tell there is
  // nothing to write.
  EXPECT_FALSE(memberWithoutTeam(member, "u13"));
  // His last team gone, a coach keeps empty lists: he belongs to no team, not to all of them.
  const auto alone = memberWithoutTeam(Json::parse(R"({"role":"coach","teamIds":["u17"]})"), "u17");
  ASSERT_TRUE(alone);
  EXPECT_EQ((*alone)["teamIds"], Json::array());
}

// Matching ignores case and extra spaces and does not need the accents; short codes ("pg") and
// bare numbers ("5") map to the canonical label, an empty input stays empty, and an unknown label
// or "6" gives nullopt, which callers treat as a rejection.
TEST(FieldChecksTest, PositionsAreTheFiveCanonicalOnes) {
  const struct {
    const char* typed;
    std::optional<std::string> canonical;
  } kCases[] = {{"Meneur (1)", "Meneur (1)"}, {"ailier  FORT", "Ailier Fort (4)"},
                {"Arriere", "Arrière (2)"},   {"pg", "Meneur (1)"},
                {"5", "Pivot (5)"},           {"", ""},
                {"Goal", std::nullopt},       {"6", std::nullopt}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(canonicalPosition(c.typed), c.canonical);
  }
}

// A minimal valid player edit; the keys in extra replace or add to the base fields, so a test
// changes only the field it is about.
Json editBody(Json extra) {
  Json body = {{"role", "player"},
               {"firstName", "Léa"},
               {"lastName", "Martin"},
               {"birthDate", "2008-04-30"}};
  // Setting a key to null here keeps the key with a null value, which is how the "lastName" case
  // checks that a null counts as missing.
  for (const auto& [k, v] : extra.items()) body[k] = v;
  return body;
}

// The duplicate seniors membership is merged and the entry with a blank teamId is dropped; the
// numeric playerId 7 becomes "7" and is attached only to the player membership. teamIds follows
// the order of first appearance, and the role becomes coach because one membership coaches.
TEST(MemberEditTest, MembershipsAndTheOlderFieldsSayTheSame) {
  const Json body = editBody({{"playerId", 7},
                              {"height", "181"},
                              {"position", "pg"},
                              {"ffbbLicense", " VT123 "},
                              {"subRole", "assistant"},
                              {"memberships", Json::parse(R"([{"teamId":"seniors","role":"player"},
                                       {"teamId":"seniors","role":"player"},
                                       {"teamId":"u17","role":"coach"},
                                       {"teamId":"","role":"coach"}])")}});
  // An empty stored document means the edit is judged on the body alone, with no earlier player
  // link to erase.
  auto edit = memberEditFromRequest(body, Json::object());
  ASSERT_TRUE(edit.ok()) << edit.error().message;
  const Json& set = edit->member.set;
  EXPECT_EQ(set["memberships"], Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"7"},
                                                {"teamId":"u17","role":"coach"}])"));
  EXPECT_EQ(set["teamIds"], Json::parse(R"(["seniors","u17"])"));
  EXPECT_EQ(set["playerId"], "7");
  EXPECT_EQ(set["role"], "coach");  // he coaches somewhere
  EXPECT_EQ(set["displayName"], "Léa Martin");
  EXPECT_EQ(set["subRole"], "assistant");
  // teams lists every team the edit touches, for the roster mirroring that follows.
  EXPECT_EQ(edit->teams, (std::set<std::string>{"seniors", "u17"}));
  // The roster mirror gets the licence trimmed and renamed to licenseNumber, the height kept as a
  // string, and the position in its canonical form.
  EXPECT_EQ(edit->roster.set, Json::parse(R"j({"name":"Léa Martin","firstName":"Léa",
      "lastName":"Martin","licenseNumber":"VT123","height":"181","position":"Meneur (1)"})j"));

  // The single-role forms.
  auto coach =
      memberEditFromRequest(editBody({{"role", "coach"}, {"teamIds", {"u17", "u15", "u17"}}}),
                            Json::parse(R"({"playerId":"4"})"));
  // For the coach form, teamIds loses its repeated "u17" but keeps first-seen order, and the
  // stored playerId "4" is put in the erase list, not in set.
  ASSERT_TRUE(coach.ok());
  EXPECT_EQ(coach->member.set["teamIds"], Json::parse(R"(["u17","u15"])"));
  EXPECT_FALSE(coach->member.set.contains("playerId"));
  EXPECT_EQ(coach->member.erase, std::vector<std::string>{"playerId"});
  // An administrator keeps the teams he coaches and loses his player link.
  auto admin = memberEditFromRequest(
      editBody({{"role", "admin"}, {"clubRole", "treasurer"}}),
      Json::parse(R"({"playerId":"4","memberships":[{"teamId":"u17","role":"coach"},
                                                    {"teamId":"seniors","role":"player","playerId":"4"}]})"));
  // For an admin, the coach membership is kept and the player membership is dropped together with
  // its link; clubRole is passed through unchanged.
  ASSERT_TRUE(admin.ok());
  EXPECT_EQ(admin->member.set["role"], "admin");
  EXPECT_EQ(admin->member.set["memberships"], Json::parse(R"([{"teamId":"u17","role":"coach"}])"));
  EXPECT_EQ(admin->member.set["clubRole"], "treasurer");
}

// Each case breaks exactly one thing in an otherwise valid body, and the exact French message is
// compared.
TEST(MemberEditTest, FaultsAreNamed) {
  const struct {
    Json body;
    const char* error;
  } kCases[] = {
      {editBody({{"role", "boss"}}), "Rôle invalide : player, coach ou admin."},
      {editBody({{"firstName", ""}}), "Prénom requis."},
      {editBody({{"lastName", nullptr}}), "Nom requis."},
      {editBody({{"birthDate", ""}}), "Date de naissance requise."},
      {editBody({{"birthDate", "2008-02-30"}}), "Date de naissance invalide (AAAA-MM-JJ)."},
      {editBody({{"memberships", Json::parse(R"([{"teamId":"","role":""}])")}}),
       "Ajoutez au moins une appartenance (équipe + rôle)."},
      {editBody({{"memberships", Json::parse(R"([{"teamId":"u17","role":"admin"}])")}}),
       "Rôle d'appartenance invalide : player ou coach."},
      {editBody({{"memberships", Json::parse(R"([{"teamId":"../x","role":"player"}])")}}),
       "Équipe invalide."},
      {editBody({{"teamId", "seniors"}}), "Sélectionnez un joueur du roster."},
      {editBody({{"playerId", "7"}}), "Sélectionnez une équipe."},
      {editBody({{"role", "coach"}, {"teamIds", Json::array()}}),
       "Sélectionnez au moins une équipe."},
      {editBody({{"playerId", "7"}, {"teamId", "seniors"}, {"height", 90}}),
       "Taille invalide (100 à 250 cm)."},
      {editBody({{"playerId", "7"}, {"teamId", "seniors"}, {"position", "Goal"}}),
       "Poste invalide."},
      {editBody({{"playerId", "7/8"}, {"teamId", "seniors"}}), "Numéro de joueur invalide."},
      {editBody({{"displayName", std::string(81, 'a')}}),
       "Nom affiché trop long (80 caractères au plus)."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body.dump());
    // An empty stored document, so every fault comes from the body.
    auto edit = memberEditFromRequest(c.body, Json::object());
    ASSERT_FALSE(edit.ok());
    EXPECT_EQ(edit.error().message, c.error);
  }
}

// roleChange lowers memberships above the new role: with coach, the admin membership becomes coach
// and the player one is left as it is; with player, the coach membership at index 1 becomes
// player; with admin, memberships are not written at all.
TEST(MemberEditTest, ARoleChangeBringsHigherMembershipsDown) {
  const Json member = Json::parse(R"({"role":"admin","memberships":[
      {"teamId":"u17","role":"admin"},{"teamId":"u15","role":"coach"},
      {"teamId":"seniors","role":"player","playerId":"4"}]})");
  EXPECT_EQ(roleChange(member, "coach").set["memberships"],
            Json::parse(R"([{"teamId":"u17","role":"coach"},{"teamId":"u15","role":"coach"},
                            {"teamId":"seniors","role":"player","playerId":"4"}])"));
  EXPECT_EQ(roleChange(member, "player").set["memberships"][1]["role"], "player");
  EXPECT_FALSE(roleChange(member, "admin").set.contains("memberships"));
  EXPECT_EQ(roleChange(member, "admin").set["role"], "admin");
}

// Each forbidden field on its own makes the whole request fail with kPermissionDenied; nothing is
// written partly.
TEST(ProfileEditTest, OnlyProfileFieldsPass) {
  for (const char* field : {"role", "memberships", "teamIds", "playerId", "identityUid"}) {
    SCOPED_TRACE(field);
    auto edit = profileEditFromRequest({{"clubId", "c1"}, {field, "admin"}}, "c1", "b");
    ASSERT_FALSE(edit.ok());
    EXPECT_EQ(edit.error().code, ErrorCode::kPermissionDenied);
  }
  auto edit = profileEditFromRequest({{"clubId", "c1"},
                                      {"displayName", " Léa "},
                                      {"age", "17"},
                                      {"height", 181},
                                      {"weight", nullptr},
                                      {"position", "Pivot"},
                                      {"photo", nullptr}},
                                     "c1", "b");
  ASSERT_TRUE(edit.ok()) << edit.error().message;
  // Only the display name, trimmed, goes to the member document; age, height and position go to
  // playerMember.set, with numbers turned into strings and "Pivot" made canonical. The null weight
  // is dropped from every set and erase list, while the null photo erases photoURL on the member
  // and photo on the roster.
  EXPECT_EQ(edit->member.set, Json({{"displayName", "Léa"}}));
  EXPECT_EQ(edit->member.erase, std::vector<std::string>{"photoURL"});
  EXPECT_EQ(edit->playerMember.set,
            Json({{"age", "17"}, {"height", "181"}, {"position", "Pivot (5)"}}));
  EXPECT_EQ(edit->roster.set["name"], "Léa");
  EXPECT_EQ(edit->roster.erase, std::vector<std::string>{"photo"});
  // An age of 120 is rejected even with no other field.
  EXPECT_FALSE(profileEditFromRequest({{"age", 120}}, "c1", "b").ok());
}

// Accepted photos are a download address in the given bucket under roster_photos/<club>/, its
// loopback http form, or a small webp data address.
TEST(ProfileEditTest, PhotosAreThisClubsStoredOnesOrSmallImages) {
  const std::string stored =
      "https://cloud.example/v0/b/troka.appspot.com/o/roster_photos%2Fc1%2Fplayer_7_1.webp"
      "?alt=media&token=abc";
  const struct {
    std::string photo;
    bool accepted;
  } kCases[] = {
      {stored, true},
      {"http://127.0.0.1:8080/v0/b/troka.appspot.com/o/roster_photos%2Fc1%2Fp.jpg", true},
      {"data:image/webp;base64,UklGRg==", true},
      // Another club's folder, another bucket, a climb out of the folder, a foreign site.
      {"https://cloud.example/v0/b/troka.appspot.com/o/roster_photos%2Fc2%2Fp.jpg", false},
      {"https://cloud.example/v0/b/other.appspot.com/o/roster_photos%2Fc1%2Fp.jpg", false},
      {"https://cloud.example/v0/b/troka.appspot.com/o/roster_photos%2Fc1%2F..%2F..%2Fx", false},
      {"https://evil.example/p.jpg", false},
      {"javascript:alert(1)", false},
      {"data:image/svg+xml;base64,PHN2Zz4=", false},
      {"data:image/png;base64,<script>", false},
      {"data:image/png;base64," + std::string(kMaxPhotoDataChars, 'A'), false},
  };
  for (const auto& c : kCases) {
    // The trace is cut to 100 characters so that the long data case stays readable.
    SCOPED_TRACE(c.photo.substr(0, 100));
    EXPECT_EQ(acceptablePhoto(c.photo, "c1", "troka.appspot.com"), c.accepted);
  }
  // The object name is the address path with %2F decoded to slashes and the query dropped.
  EXPECT_EQ(storageObjectOfAddress(stored, "troka.appspot.com"),
            "roster_photos/c1/player_7_1.webp");
}

// Builds facts for uid "u" from the member document in wire form, with no second document.
MemberFacts facts(const char* memberJson) {
  const Json wire = toWireFields(Json::parse(memberJson));
  return MemberFacts::fromDocuments("u", &wire, nullptr);
}

// A player membership with its own playerId gives one link; one without a playerId borrows the
// top-level one (9). The older teamIds form links each listed team, and the number 4 becomes "4".
// Coach memberships give no link.
TEST(RosterEntryTest, LinksComeFromTheMemberDocumentOnly) {
  const struct {
    const char* member;
    std::vector<PlayerLink> links;
  } kCases[] = {
      {R"({"memberships":[{"teamId":"u17","role":"player","playerId":"7"},
                          {"teamId":"seniors","role":"coach"}],"playerId":"7"})",
       {{"u17", "7"}}},
      {R"({"memberships":[{"teamId":"u17","role":"player"}],"playerId":"9"})", {{"u17", "9"}}},
      {R"({"role":"player","teamIds":["u15","u13"],"playerId":4})", {{"u15", "4"}, {"u13", "4"}}},
      // An unscoped link names the club's default team, never every team.
      {R"({"role":"player","playerId":"4"})", {{"seniors", "4"}}},
      {R"({"role":"coach","teamIds":["u15"]})", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(linkedPlayers(facts(c.member), "seniors"), c.links);
  }
}

// rosterWithEntryChanged finds one entry, applies the callback to its plain form, and returns the
// new fields, the old plain entry as before, and updatedAt set to the given value.
TEST(RosterEntryTest, OneEntryChangesAndTheOthersKeepTheirStoredForm) {
  const Json roster = toWireFields(Json::parse(R"({"updatedAt":1,"players":[
      {"id":7,"name":"Léa Martin","uid":"p_a","height":"170"},
      {"id":8,"name":"Zoé Roy","uid":"p_b","stats":{"pts":2.5}}]})"));
  auto changed = rosterWithEntryChanged(
      roster, "", "7", [](Json& e) { e["height"] = "181"; }, 99);
  ASSERT_TRUE(changed);
  const Json& values = changed->fields["players"]["arrayValue"]["values"];
  // The untouched entry is compared in wire form, so re-encoding it (for example its 2.5
  // statistic) would fail here.
  EXPECT_EQ(values[1], roster["players"]["arrayValue"]["values"][1]);
  EXPECT_EQ(fromWire(values[0])["height"], "181");
  EXPECT_EQ(fromWire(values[0])["id"], 7);
  EXPECT_EQ(changed->before["height"], "170");
  EXPECT_EQ(fromWire(changed->fields["updatedAt"]), 99);
  // Found by identity before the number (he wears 8 now); no such player: nothing.
  auto byUid = rosterWithEntryChanged(
      roster, "p_b", "7", [](Json& e) { e["x"] = 1; }, 99);
  ASSERT_TRUE(byUid);
  EXPECT_EQ(byUid->before["name"], "Zoé Roy");
  // No uid and an unknown number give an empty result.
  EXPECT_FALSE(rosterWithEntryChanged(
      roster, "", "23", [](Json&) {}, 99));
}

TEST(RosterEntryTest, ErasureKeepsNumbersAndStatisticsOnly) {
  Json entry = Json::parse(R"j({"id":7,"uid":"p_a","name":"Léa Martin","firstName":"Léa",
      "lastName":"Martin","photo":"data:image/png;base64,AA","age":"17","height":"170",
      "weight":"60","licenseNumber":"VT1","birthdate":"2008-04-30","nationality":"FR",
      "position":"Pivot (5)","stats":{"pts":12}})j");
  // Only id, uid, position and stats survive, and the name becomes "Joueur #7".
  erasePersonalFields(entry, anonymousPlayerName("7"));
  EXPECT_EQ(entry, Json::parse(R"j({"id":7,"uid":"p_a","name":"Joueur #7",
      "position":"Pivot (5)","stats":{"pts":12}})j"));

  // Lines of one match: hers by identity, hers by number and name, a namesake number worn by
  // someone else, and another player.
  const Json match = toWireFields(Json::parse(R"({"opponent":"X","stats":[
      {"id":7,"uid":"p_a","name":"Léa M.","photo":"p","stats":{"pts":4}},
      {"id":7,"name":"Léa Martin","age":"16","stats":{"pts":6}},
      {"id":7,"name":"Anna Blanc","stats":{"pts":3}},
      {"id":9,"uid":"p_z","name":"Zoé Roy","stats":{"pts":8}}]})"));
  // A line matches by uid, or, when it has no uid, by number and full name together, which is why
  // Anna Blanc's line with the same number is kept.
  const ErasedPlayer lea{"7", "p_a", "Léa Martin"};
  auto erased = matchWithPlayerErased(match, lea, "Joueur #7");
  ASSERT_TRUE(erased);
  const Json lines = fromWire((*erased)["stats"]);
  EXPECT_EQ(lines[0], Json::parse(R"({"id":7,"uid":"p_a","name":"Joueur #7","stats":{"pts":4}})"));
  EXPECT_EQ(lines[1], Json::parse(R"({"id":7,"name":"Joueur #7","stats":{"pts":6}})"));
  EXPECT_EQ(lines[2]["name"], "Anna Blanc");
  EXPECT_EQ(lines[3]["name"], "Zoé Roy");
  // Fields of the match outside the stats lines are returned unchanged.
  EXPECT_EQ((*erased)["opponent"], match["opponent"]);
  // A second pass finds nothing left to change and returns empty, so a caller can skip the write.
  EXPECT_FALSE(matchWithPlayerErased(*erased, lea, "Joueur #7"));
}

}  // namespace
}  // namespace troka::cloud
