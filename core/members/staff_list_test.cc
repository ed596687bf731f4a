/*
 * Checks teamStaff's filter, order and labels for team t1, then the bounds applied by
 * staffProfileFields. The documents cover each way of being admitted or left out.
 */
#include "core/members/staff_list.h"

#include <gtest/gtest.h>

namespace troka::members {
namespace {

TEST(StaffListTest, WhoIsStaffOfTheTeamInWhichOrder) {
  const std::vector<std::pair<std::string, Json>> docs = {
      {"asst", {{"role", "coach"}, {"firstName", "Zoé"}, {"coachRole", "assistant"}, {"teamIds", {"t1"}}}},
      {"adm", {{"role", "admin"}, {"name", "Marc Petit"}, {"email", "marc@x.fr"}}},
      {"head", {{"role", "coach"}, {"firstName", "Ana"}, {"lastName", "Roy"}, {"coachRole", "head"},
                {"memberships", {{{"teamId", "t1"}, {"role", "coach"}}}}}},
      {"elsewhere", {{"role", "coach"}, {"firstName", "Luc"}, {"memberships", {{{"teamId", "t2"}, {"role", "coach"}}}}}},
      {"old", {{"role", "coach"}, {"firstName", "Old"}, {"teamIds", {"t2"}}}},
      {"plays", {{"role", "coach"}, {"firstName", "Paul"}, {"memberships", {{{"teamId", "t1"}, {"role", "player"}}}}}},
      {"other", {{"role", "coach"}, {"firstName", "Eve"}, {"coachRole", "other"}}},
  };
  // "elsewhere" has only a t2 membership, "old" lists only t2, and "plays" is a player on t1, so
  // all three drop out. "other" has neither memberships nor teamIds, so as a coach it counts for
  // every team.
  const std::vector<StaffChip> staff = teamStaff(docs, "t1");
  std::string order;
  for (const StaffChip& c : staff) order += c.uid + " ";
  // The order is head (rank 0), adm (administrator with no function, rank 1), asst (rank 2) and
  // other (rank 3).
  EXPECT_EQ(order, "head adm asst other ");
  EXPECT_EQ(staff[1].firstName, "Marc") << "legacy name split once";
  EXPECT_EQ(std::string(staff[1].labelFrench), "Entraîneur") << "an administrator without a function";
  EXPECT_EQ(std::string(staff[2].labelFrench), "Entraîneur adjoint");
  EXPECT_EQ(std::string(staff[3].labelFrench), "Encadrement");

  // Each value breaks a rule: "boss" is not a function, the 900-character bio is over 500, and the
  // photo is not a data:image/ URL.
  const Json fields = staffProfileFields({"Ana", "Roy", "boss", "a@x.fr", "06", std::string(900, 'b'), "javascript:x"});
  EXPECT_EQ(fields["name"], "Ana Roy");
  EXPECT_EQ(fields["coachRole"], "head") << "an unknown function";
  EXPECT_EQ(fields["bio"].get<std::string>().size(), 500u);
  EXPECT_TRUE(fields["photo"].is_null()) << "only a picture's data address";
}

}  // namespace
}  // namespace troka::members
