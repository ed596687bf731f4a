/*
 * Checks that differently typed names of one gym merge into a single entry and that addGym refuses
 * duplicates and blanks.
 */
#include "trainings/gyms.h"

#include <gtest/gtest.h>

namespace troka::trainings {
namespace {

TEST(GymsTest, OneEntryPerPlaceHoweverTyped) {
  const Json items = Json::array({"Gymnase  Émile Zola ", "Salle B"});
  // The empty gym has an empty key and the record without a gym is skipped, so neither adds an
  // entry.
  const Json sessions = Json::array({{{"gym", "gymnase emile zola"}}, {{"gym", "Arena"}}, {{"gym", ""}}, {{"id", 3}}});

  std::vector<std::string> gyms = mergeGyms(items, sessions);

  // The stored spelling wins, trimmed at its end, and entries are ordered by key.
  EXPECT_EQ(gyms, (std::vector<std::string>{"Arena", "Gymnase  Émile Zola", "Salle B"}));
  EXPECT_FALSE(addGym(gyms, "SALLE b"));
  EXPECT_FALSE(addGym(gyms, "   "));
  EXPECT_TRUE(addGym(gyms, "Complexe"));
  // "complexe" sorts between "arena" and "gymnase emile zola".
  EXPECT_EQ(gyms[1], "Complexe");
}

}  // namespace
}  // namespace troka::trainings
