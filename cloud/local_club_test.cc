#include "cloud/local_club.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

TEST(LocalClubTest, ClubIdsComeFromTheName) {
  const struct {
    const char* name;
    const char* id;
  } kCases[] = {
      {"BC Lyon", "bc-lyon"},
      {"  Étoile Sportive de Saint-Étienne ", "etoile-sportive-de-saint-etienne"},
      {"Çà & Là — Basket", "ca-la-basket"},
      {"Straße", "strase"},  // ß gives one s
      {"1er Basket Club", "club-1er-basket-club"},
      {"×÷", "club"},
      {"A", "club"},
      {"Un nom de club beaucoup trop long pour tenir en quarante", "un-nom-de-club-beaucoup-trop-long-pour-t"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clubIdFromName(c.name), c.id);
  }
}

TEST(LocalClubTest, OnlyThisMachineIsLoopback) {
  const struct {
    const char* address;
    bool loopback;
  } kCases[] = {{"127.0.0.1", true},         {"127.8.9.10", true},  {"::1", true},
                {"::ffff:127.0.0.1", true},  {"192.168.1.5", false}, {"::ffff:10.0.0.1", false},
                {"", false},                 {"1270.0.0.1", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isLoopbackAddress(c.address), c.loopback);
  }
}

}  // namespace
}  // namespace troka::cloud
