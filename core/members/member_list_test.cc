/*
 * Exercises memberCards on a mixed set of documents, then the invitation checks and body step by
 * step as the form fills in.
 */
#include "core/members/member_list.h"

#include <gtest/gtest.h>

namespace troka::members {
namespace {

TEST(MemberListTest, WhoBelongsToTheTeamInWhichOrderAndUnderWhichName) {
  // p0 has neither memberships nor teamIds and so belongs to t1; "other" and c2 are scoped to t2
  // and drop out, while a1 stays because administrators belong everywhere.
  const std::vector<std::pair<std::string, Json>> docs = {
      {"p9", {{"role", "player"}, {"email", "sami@x.fr"}, {"memberships", {{{"teamId", "t1"}, {"role", "player"}, {"playerId", "9"}}}}}},
      {"other", {{"role", "player"}, {"email", "autre@x.fr"}, {"memberships", {{{"teamId", "t2"}, {"role", "player"}, {"playerId", "4"}}}}}},
      {"c1", {{"role", "coach"}, {"email", "jean-marc.durand@x.fr"}, {"teamIds", {"t1"}}}},
      {"c2", {{"role", "coach"}, {"email", "ailleurs@x.fr"}, {"teamIds", {"t2"}}}},
      {"p0", {{"role", "player"}, {"email", "zero@x.fr"}, {"playerId", 0}}},
      {"a1", {{"role", "admin"}, {"email", "admin@x.fr"}, {"displayName", "Claire Admin"}, {"teamIds", {"t2"}}}},
  };
  const Json roster = {{{"id", 0}, {"name", "Léo Zéro"}, {"photo", "https://x/p0.jpg"}}, {{"id", 9}, {"name", "Sami Neuf"}}};
  const std::vector<MemberCard> cards = memberCards(docs, roster, "t1", "c1");
  std::string order;
  for (const MemberCard& c : cards) order += c.uid + " ";
  EXPECT_EQ(order, "a1 c1 p0 p9 ") << "admins everywhere; others of this team; jersey 0 before 9";
  EXPECT_EQ(cards[0].displayName, "Claire Admin");
  // c1 has no roster entry and no display name, so his name comes from the e-mail's
  // "jean-marc.durand"; he is self because selfUid is c1.
  EXPECT_EQ(cards[1].displayName, "Jean Marc Durand");
  EXPECT_TRUE(cards[1].self);
  // Jersey 0 is a real number matched against roster id 0, not a missing one.
  EXPECT_EQ(cards[2].displayName, "Léo Zéro") << "jersey 0 keeps his roster name";
  EXPECT_EQ(cards[2].photo, "https://x/p0.jpg");
  EXPECT_EQ(cards[2].initials, "LZ");
  EXPECT_EQ(cards[3].role, "player");
  EXPECT_EQ(initialsOf(""), "?");
}

TEST(MemberListTest, AnInvitationSaysWhatIsMissingFirst) {
  InviteForm form;
  const auto problem = [&] { return inviteProblem(form).value_or(std::pair<std::string, std::string>{"", ""}).second; };
  EXPECT_EQ(problem(), "Email requis.");
  form.email = "a@b.fr";
  form.firstName = "Noé";
  EXPECT_EQ(problem(), "Nom requis.");
  form.lastName = "Petit";
  form.birthDate = "2001-02-03";
  // With the common fields filled, the default existing-player mode asks for a roster player.
  EXPECT_EQ(problem(), "Sélectionnez un joueur du roster.");
  form.playerId = "6";
  EXPECT_EQ(problem(), "");
  const Json body = inviteBody(form, "c1", "t1");
  EXPECT_EQ(body["playerId"], "6");
  EXPECT_EQ(body["teamId"], "t1");
  // A new player: his number is checked against the roster, his optional fields bounded.
  form.playerMode = "new";
  // "100" parses as a number but exceeds 99.
  form.jersey = "100";
  EXPECT_EQ(problem(), "Numéro de maillot invalide (0–99).");
  form.jersey = "9";
  EXPECT_EQ(inviteProblem(form, {4, 9})->second, "Le numéro {num} existe déjà dans le roster.");
  EXPECT_FALSE(inviteProblem(form, {4}));
  form.license = "  VT42 ";
  form.height = "260";
  form.position = "Pivot (5)";
  // An empty team id sends "seniors"; the licence is trimmed, and the height 260 exceeds 250 and
  // is sent as null.
  const Json added = inviteBody(form, "c1", "");
  EXPECT_EQ(added["playerId"], "9");
  EXPECT_EQ(added["ffbbLicense"], "VT42");
  EXPECT_TRUE(added["height"].is_null());
  EXPECT_EQ(added["position"], "Pivot (5)");
  EXPECT_EQ(added["teamId"], "seniors");
  form.role = "coach";
  EXPECT_EQ(problem(), "Sélectionnez au moins une équipe.");
}

}  // namespace
}  // namespace troka::members
