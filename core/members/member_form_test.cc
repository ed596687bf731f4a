/*
 * Checks editFormFrom, editProblem and editBody together: a form is built from a member document
 * and the team's roster, then edited fields are validated and turned into the updateMember body.
 * Both the unfolded membership editor and the folded single-role fields are covered.
 */
#include "core/members/member_form.h"

#include <gtest/gtest.h>

namespace troka::members {
namespace {

TEST(MemberFormTest, TheFormComesFromTheDocumentAndTheLinkedRosterEntry) {
  const Json roster = {{{"id", 4}, {"uid", "p_a"}, {"name", "Ana"}, {"licenseNumber", "VT123"}, {"height", 181},
                        {"position", "Pivot (5)"}},
                       {{"id", 12}, {"uid", "p_b"}, {"name", "Bea"}}};
  // Linked by identity although the document's number is stale; no first/last name: the
  // display name is split at its first space.
  const Json doc = {{"role", "player"}, {"displayName", "Ana  De La Cruz"}, {"playerId", "12"}, {"identityUid", "p_a"},
                    {"ffbbLicense", "OLD"}, {"position", "pivot"}, {"teamIds", {"t1"}}};
  // The roster entry p_a is found through identityUid, so licence, height and position come from
  // it, with the height 181 turned into the text "181", while playerId keeps the document's "12".
  const EditForm f = editFormFrom("u1", doc, roster, "t1", "player");
  EXPECT_EQ(f.firstName, "Ana");
  EXPECT_EQ(f.lastName, "De La Cruz");
  EXPECT_EQ(f.license, "VT123");
  EXPECT_EQ(f.height, "181");
  EXPECT_EQ(f.position, "Pivot (5)");
  EXPECT_EQ(f.playerId, "12");
  ASSERT_EQ(f.rows.size(), 1u) << "legacy teamIds become rows with the member's role";
  EXPECT_EQ(f.rows[0], (MembershipRow{"t1", "player"}));
  EXPECT_FALSE(f.unfolded);

  // An administrator with legacy teams coaches them; two roles unfold the editor.
  const EditForm admin = editFormFrom("u2", {{"role", "admin"}, {"teamIds", {"t1"}}}, roster, "t1", "admin");
  EXPECT_EQ(admin.rows[0].role, "coach");
  const Json both = {{"role", "coach"},
                     {"memberships", {{{"teamId", "t1"}, {"role", "coach"}}, {{"teamId", "t2"}, {"role", "player"}, {"playerId", "4"}}}}};
  // Two memberships, coach in t1 and player in t2, unfold the editor; seen from t2, that
  // membership's playerId "4" finds the roster entry with id 4.
  EXPECT_TRUE(editFormFrom("u3", both, roster, "t2", "player").unfolded);
  EXPECT_EQ(editFormFrom("u3", both, roster, "t2", "player").license, "VT123") << "linked by the team's number";
}

TEST(MemberFormTest, TheMembershipEditorIsTheSourceOfTruthWhenUnfolded) {
  EditForm f;
  f.uid = "u1";
  f.firstName = "Noé";
  f.lastName = "Petit";
  f.birthDate = "2001-02-03";
  f.unfolded = true;
  f.rows = {{"", "player"}};
  EXPECT_EQ(editProblem(f)->second, "Ajoutez au moins une appartenance (équipe + rôle).");
  // Of these four rows the body keeps two: the repeated t1 coach row collapses and the t3 admin
  // row does not appear; only the player row carries playerId.
  f.rows = {{"t1", "coach"}, {"t1", "coach"}, {"t2", "player"}, {"t3", "admin"}};
  f.playerId = "7";
  f.height = "300";
  f.position = "Meneur (1)";
  EXPECT_FALSE(editProblem(f));
  const Json body = editBody(f, "c1", "t1");
  ASSERT_EQ(body["memberships"].size(), 2u) << body.dump();
  EXPECT_EQ(body["memberships"][0], Json({{"teamId", "t1"}, {"role", "coach"}}));
  EXPECT_EQ(body["memberships"][1]["playerId"], "7");
  EXPECT_EQ(body["subRole"], "head");
  // A height of 300 lies outside 100 to 250 cm, so it is sent as null.
  EXPECT_TRUE(body["height"].is_null()) << "out of range";
  EXPECT_EQ(body["position"], "Meneur (1)");
  // With an empty display name, the body builds one as first name, space, last name.
  EXPECT_EQ(body["displayName"], "Noé Petit");
  EXPECT_FALSE(body.contains("teamIds"));

  // Folded: the single-role fields, with their own checks.
  f.unfolded = false;
  f.role = "coach";
  EXPECT_EQ(editProblem(f)->second, "Sélectionnez au moins une équipe.");
  f.teamIds = {"t2"};
  const Json coach = editBody(f, "c1", "t1");
  EXPECT_EQ(coach["teamIds"], Json({"t2"}));
  EXPECT_TRUE(coach["playerId"].is_null());
  f.role = "player";
  f.playerId = "";
  EXPECT_EQ(editProblem(f)->second, "Sélectionnez un joueur du roster.");
  // A first name of spaces only counts as missing and is reported before the missing roster
  // player.
  f.firstName = " ";
  EXPECT_EQ(editProblem(f)->second, "Prénom requis.");
}

}  // namespace
}  // namespace troka::members
