/*
 * Unit tests for the pure roster rules, all on inline Json values with no core: position
 * normalisation, record add, edit and delete with their outcomes, and the legacy name split. They
 * also cover renumbering in match history, trainings, unavailabilities and member records, and
 * which member fields are mirrored from a player.
 */
#include <gtest/gtest.h>

#include "roster/positions.h"
#include "roster/renumber.h"
#include "roster/roster_records.h"

namespace troka::roster {
namespace {

TEST(PositionsTest, Normalize) {
  positions::Translations translations;
  // Only the first position is given a translation. The "point  GUARD" case expects that
  // translated label to be recognised despite the case and the doubled space.
  translations[0] = {"Point guard (1)"};
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"pg", "Meneur (1)"},       {"Meneur", "Meneur (1)"},          {"ARRIERE", "Arrière (2)"},
      {"sf", "Ailier (3)"},       {"Ailier fort", "Ailier Fort (4)"}, {"5", "Pivot (5)"},
      {"x", ""},                  {"", ""},                          {"point  GUARD", "Meneur (1)"},
      {"Pivot (5)", "Pivot (5)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(positions::normalize(c.in, translations), c.out);
  }
  // "c" and "pivot" normalise to the same position. "x" and "y" both normalise to "" yet are not
  // the same, so two unknown values never match.
  EXPECT_TRUE(positions::same("c", "pivot"));
  EXPECT_FALSE(positions::same("x", "y"));
}

TEST(RosterRecordsTest, AddChecksNumberAndLastName) {
  Json roster = {{{"id", 7}, {"name", "Léo"}}};
  const struct {
    AddForm form;
    Outcome outcome;
  } kCases[] = {
      {{"100", "", "Martin"}, Outcome::kInvalid}, {{"-1", "", "Martin"}, Outcome::kInvalid},
      {{"4", "Jean", " "}, Outcome::kInvalid},    {{"abc", "", "Martin"}, Outcome::kInvalid},
      {{"7", "", "Martin"}, Outcome::kNumberTaken},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.form.number + "/" + c.form.lastName);
    EXPECT_EQ(addPlayer(roster, c.form, "p_x"), c.outcome);
  }
  // None of the refused forms changed the roster; it still holds only #7.
  EXPECT_EQ(roster.size(), 1u);

  // 0 is accepted as the lower bound. The last name is trimmed, and no firstName key is added
  // because the first name is empty.
  EXPECT_EQ(addPlayer(roster, {"0", "", " Martin "}, "p_0"), Outcome::kOk);
  EXPECT_EQ(roster[1], Json({{"id", 0}, {"name", "Martin"}, {"lastName", "Martin"}, {"uid", "p_0"}}));
  EXPECT_EQ(addPlayer(roster, {"12", "Jean", "Dupont"}, "p_12"), Outcome::kOk);
  EXPECT_EQ(roster[2]["name"], "Jean Dupont");
  EXPECT_EQ(roster[2]["firstName"], "Jean");
}

TEST(RosterRecordsTest, LegacyNameSplit) {
  EXPECT_EQ(nameParts({{"name", "Jean"}}).lastName, "Jean");
  EXPECT_EQ(nameParts({{"name", "Jean"}}).firstName, "");
  EXPECT_EQ(nameParts({{"name", "Jean Paul Dupont"}}).firstName, "Jean");
  EXPECT_EQ(nameParts({{"name", "Jean Paul Dupont"}}).lastName, "Paul Dupont");
  EXPECT_EQ(nameParts({{"name", "X"}, {"lastName", "Dupont"}}).lastName, "Dupont");
}

TEST(RosterRecordsTest, Edit) {
  Json roster = {{{"id", 7}, {"name", "Léo Martin"}, {"firstName", "Léo"}, {"uid", "p_7"},
                  {"licenseNumber", "L1"}},
                 {{"id", 12}, {"name", "Paul"}}};
  EditForm form{"12", "Léo", "Martin", "Meneur (1)", "20", "185", "80", ""};

  // The edit is first refused for 12, which Paul holds, then for an empty number, then for blank
  // names. The stored name is unchanged after all three.
  EXPECT_EQ(editPlayer(roster, 7, form).outcome, Outcome::kNumberTaken);
  form.number = "";
  EXPECT_EQ(editPlayer(roster, 7, form).outcome, Outcome::kInvalid);
  form.number = "7";
  form.firstName = form.lastName = " ";
  EXPECT_EQ(editPlayer(roster, 7, form).outcome, Outcome::kInvalid);
  EXPECT_EQ(roster[0]["name"], "Léo Martin");

  // 120 would be refused by addPlayer, but editing accepts any whole number, and the change of
  // number makes renumbered() true.
  form = {"120", "", "Martin", "Meneur (1)", "20", "185", "80", ""};
  const EditResult result = editPlayer(roster, 7, form);
  EXPECT_TRUE(result.renumbered());
  EXPECT_EQ(result.newNumber, 120);
  // The empty first name and licence remove firstName and licenseNumber. uid is kept, and
  // position, age, height and weight are written as given.
  EXPECT_EQ(roster[0], Json({{"id", 120}, {"name", "Martin"}, {"lastName", "Martin"}, {"uid", "p_7"},
                             {"position", "Meneur (1)"}, {"age", "20"}, {"height", "185"},
                             {"weight", "80"}}));

  // The first delete finds #12 and the second finds nothing, which leaves only the renumbered
  // #120.
  EXPECT_TRUE(deletePlayer(roster, 12));
  EXPECT_FALSE(deletePlayer(roster, 12));
  EXPECT_EQ(roster.size(), 1u);
}

TEST(RenumberTest, SevenBecomesSeventeenEverywhereInAMatch) {
  Json history = {
      {{"id", "m1"},
       {"stats", {{{"id", 7}, {"pts", 10}}, {{"id", 12}, {"pts", 4}}}},
       {"pbp", {{{"actionData", {{"playerId", 7}, {"assistId", 12}, {"courtIds", {7, 12, 4}}}}},
                {{"actionData", {{"playerId", "12"}, {"assistId", "7"}}}}}},
       {"duos", {{"7-12", 3}, {"12-7", 1}, {"17-12", 2}}},
       {"lineups", {{{"players", {7, 12, 4}}, {"pm", 3}}}}},
      {{"id", "m2"}, {"stats", {{{"id", 4}}}}}};

  // The result lists the indices of the matches that changed. m2 has no #7, so only match 0 is
  // listed.
  EXPECT_EQ(renumberHistory(history, 7, 17), std::vector<std::size_t>{0});

  const Json& m = history[0];
  EXPECT_EQ(m["stats"][0]["id"], 17);
  EXPECT_EQ(m["stats"][1]["id"], 12);
  EXPECT_EQ(m["pbp"][0]["actionData"], Json({{"playerId", 17}, {"assistId", 12}, {"courtIds", {17, 12, 4}}}));
  // An id stored as a string is rewritten as a string, so "7" becomes "17", not the number 17.
  EXPECT_EQ(m["pbp"][1]["actionData"]["assistId"], "17");
  // Duo keys are renamed on both sides. "7-12" becomes "17-12" and merges with the existing
  // "17-12": 3 + 2 = 5. "12-7" becomes "12-17".
  EXPECT_EQ(m["duos"], Json({{"17-12", 5}, {"12-17", 1}}));
  EXPECT_EQ(m["lineups"][0]["players"], Json({17, 12, 4}));
  EXPECT_EQ(history[1], Json({{"id", "m2"}, {"stats", {{{"id", 4}}}}}));
}

TEST(RenumberTest, TrainingsUnavailabilitiesAndMembers) {
  Json trainings = {{{"season", "2025-2026"}, {"attendance", {{"7", "present"}, {"12", "absent"}}},
                     {"drills", {{"7", {1, 2}}}}},
                    {{"season", "2024-2025"}, {"attendance", {{"7", "present"}}}}};
  // The predicate limits the change to the 2025-2026 training, so #7's attendance in 2024-2025
  // stays under "7".
  EXPECT_TRUE(renumberTrainings(trainings, 7, 17, [](const Json& t) { return t["season"] == "2025-2026"; }));
  EXPECT_EQ(trainings[0]["attendance"], Json({{"17", "present"}, {"12", "absent"}}));
  EXPECT_EQ(trainings[0]["drills"], Json({{"17", {1, 2}}}));
  EXPECT_EQ(trainings[1]["attendance"], Json({{"7", "present"}}));

  Json unavailable = {{{"playerId", 7}}, {{"playerId", "7"}}, {{"playerId", 12}}};
  EXPECT_TRUE(renumberUnavailabilities(unavailable, 7, 17));
  // Numeric and string playerIds are both renumbered, and each keeps its type. #12 is untouched.
  EXPECT_EQ(unavailable, Json({{{"playerId", 17}}, {{"playerId", "17"}}, {{"playerId", 12}}}));

  const Json member = {{"playerId", "7"},
                       {"memberships", {{{"teamId", "t1"}, {"role", "player"}, {"playerId", "7"}},
                                        {{"teamId", "t2"}, {"role", "player"}, {"playerId", "7"}}}}};
  // Only the membership on team t1 and the top-level playerId change, both written as the string
  // "17". The t2 membership keeps "7".
  const Json update = memberRenumberUpdate(member, "t1", 7, 17, "p_7");
  EXPECT_EQ(update["playerId"], "17");
  EXPECT_EQ(update["memberships"][0]["playerId"], "17");
  EXPECT_EQ(update["memberships"][1]["playerId"], "7");
  // A member linked only by identityUid gets a playerId of "17" even though it had none before.
  EXPECT_EQ(memberRenumberUpdate({{"identityUid", "p_7"}}, "t1", 7, 17, "p_7"), Json({{"playerId", "17"}}));
  // A member tied to another number gets an empty update, meaning nothing is to be written.
  EXPECT_TRUE(memberRenumberUpdate({{"playerId", "3"}}, "t1", 7, 17, "p_7").empty());
}

TEST(MirrorTest, LinkedMembersTakeOnlyChangedFields) {
  const Json player = {{"id", 0}, {"uid", "p_0"}, {"name", "Léo Martin"}, {"firstName", "Léo"},
                       {"lastName", "Martin"}, {"position", "Pivot (5)"}, {"height", ""}};
  // A member counts as linked by a top-level playerId, by identityUid, or by a player membership
  // on this team. A membership on t2 does not count.
  EXPECT_TRUE(memberLinkedTo({{"playerId", "0"}}, "t1", player));
  EXPECT_TRUE(memberLinkedTo({{"identityUid", "p_0"}}, "t1", player));
  EXPECT_TRUE(memberLinkedTo({{"memberships", {{{"teamId", "t1"}, {"role", "player"}, {"playerId", "0"}}}}},
                             "t1", player));
  EXPECT_FALSE(memberLinkedTo({{"memberships", {{{"teamId", "t2"}, {"role", "player"}, {"playerId", "0"}}}}},
                              "t1", player));

  const Json member = {{"firstName", "Léo"}, {"lastName", "Martin"}, {"displayName", "Léo Martin"},
                       {"position", "Meneur (1)"}, {"height", nullptr}, {"ffbbLicense", nullptr},
                       {"licenseNumber", nullptr}, {"identityUid", "p_0"}};
  // Only position differs. An empty height against null, and absent licence fields against null
  // ones, are not treated as changes.
  EXPECT_EQ(memberMirrorUpdate(member, player), Json({{"position", "Pivot (5)"}}));
}

}  // namespace
}  // namespace troka::roster
