/*
 * Tests checkNewClub with a table of requests, each either accepted or refused with a message that
 * starts with an expected prefix. It also checks newClubDocuments on a club with a non-default
 * team.
 */
#include "cloud/new_club.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

// The name is fixed, so each case differs only in club id, e-mail and team id.
NewClub request(std::string id, std::string email, std::string team = "seniors") {
  NewClub c;
  c.clubId = std::move(id);
  c.name = "BC Lyon";
  c.adminEmail = std::move(email);
  c.teamId = std::move(team);
  return c;
}

TEST(NewClubTest, Checks) {
  const struct {
    NewClub club;
    std::string error;  // "" when accepted
  } kCases[] = {
      {request(" BC-Lyon ", " Admin@Club.fr"), ""},
      {request("b", "a@club.fr"), "Identifiant de club invalide"},
      {request("1club", "a@club.fr"), "Identifiant de club invalide"},
      {request("bc/lyon", "a@club.fr"), "Identifiant de club invalide"},
      {request("bc_lyon", "a@club.fr"), "Identifiant de club invalide"},
      {request("demo-review", "a@club.fr"), "L'identifiant « demo-review » est réservé"},
      {request("bc-lyon", ""), "L'adresse e-mail de l'administrateur est requise"},
      {request("bc-lyon", "admin@club"), "Adresse e-mail invalide"},
      {request("bc-lyon", "a@club.fr", "U 17"), "Identifiant d'équipe invalide"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.club.clubId + " " + c.club.adminEmail);
    // "demo-review" is in the reserved set passed here, which is what triggers the reserved-id
    // case.
    auto checked = checkNewClub(c.club, {"demo", "demo-review"});
    if (c.error.empty()) {
      ASSERT_TRUE(checked.ok()) << checked.error().message;
      // The accepted request had spaces and capitals in both the id and the e-mail, so these
      // expectations prove trimming and lower-casing.
      EXPECT_EQ(checked->clubId, "bc-lyon");
      EXPECT_EQ(checked->adminEmail, "admin@club.fr");
    } else {
      ASSERT_FALSE(checked.ok());
      // rfind(prefix, 0) == 0 tests that the message starts with the expected text, which leaves
      // the quoted value and the advice free.
      EXPECT_EQ(checked.error().message.rfind(c.error, 0), 0u) << checked.error().message;
    }
  }
  // A name made only of spaces is trimmed to empty, so the name check refuses it.
  NewClub unnamed = request("bc-lyon", "a@club.fr");
  unnamed.name = "  ";
  EXPECT_FALSE(checkNewClub(unnamed, {}).ok());
}

TEST(NewClubTest, Documents) {
  NewClub club = request("asvel", "a@club.fr", "u17");
  club.name = "Élan Béarnais Pau";
  club.teamName = "U17";
  const auto docs = newClubDocuments(club);
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].path, "clubs/asvel");
  EXPECT_EQ(docs[0].fields["name"], "Élan Béarnais Pau");
  EXPECT_EQ(docs[0].fields["defaultTeamId"], "u17");
  // onboardingComplete follows setUpDone, which request leaves at its default false.
  EXPECT_EQ(docs[0].fields["onboardingComplete"], false);
  EXPECT_EQ(docs[1].path, "clubs/asvel/teams/u17");
  EXPECT_EQ(docs[1].fields["name"], "U17");
}

}  // namespace
}  // namespace troka::cloud
