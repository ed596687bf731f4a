/*
 * Checks how invites are read and turned into documents, all against the fixed clock kNow so
 * results never depend on the real date. inviteState classifies an invite as valid, expired, used
 * or invalid across many expiry forms. invitedRole reads the role with a default.
 * invitationFromRequest validates a request and keeps only the invited role's fields.
 * memberFromInvite builds the member document for a club and address.
 */
#include "cloud/invites.h"

#include <gtest/gtest.h>

#include "wire/value.h"

namespace troka::cloud {
namespace {

// Parsed once and dereferenced unchecked, so this text must parse. Dividing it by 1000 gives
// milliseconds, so its unit is microseconds.
const std::int64_t kNow = *parseTimestamp("2026-03-10T12:00:00Z");

// Each case sits on one side of kNow. For example, "13:30:00+02:00" is 11:30 UTC, half an hour
// before 12:00, so it is expired. A bare date stays valid through its whole day.
TEST(InvitesTest, ExpiryForms) {
  const struct {
    Json expiresAt;
    InviteState state;
  } kCases[] = {
      {"2026-03-10T11:59:59Z", InviteState::kExpired},  // timestamp (wire timestamps read back so)
      {"2026-03-10T12:00:01.5Z", InviteState::kValid},
      {"2026-03-10T13:30:00+02:00", InviteState::kExpired},
      {"2026-03-10T12:30:00", InviteState::kValid},  // no zone: UTC
      {"2026-03-09", InviteState::kExpired},         // date text: valid through that day
      {"2026-03-10", InviteState::kValid},
      {"2020-01-01", InviteState::kExpired},
      {"09/03/2026", InviteState::kExpired},  // day first, as the team records
      {"10/03/2026", InviteState::kValid},
      {"31/02/2026", InviteState::kExpired},  // no such day: unreadable
      {"bientôt", InviteState::kExpired},     // unreadable counts as expired
      {Json::object(), InviteState::kExpired},
      {kNow / 1000 + 1, InviteState::kValid},  // milliseconds
      {kNow / 1000 - 1, InviteState::kExpired},
      {nullptr, InviteState::kValid},  // no expiry
  };
  for (const auto& c : kCases) {
    // Prints the expiry value, so a failing row can be identified in the loop's output.
    SCOPED_TRACE(c.expiresAt.dump());
    EXPECT_EQ(inviteState({{"email", "a@b.fr"}, {"expiresAt", c.expiresAt}}, kNow), c.state);
  }
  // A missing expiresAt behaves like null: the invite never expires.
  EXPECT_EQ(inviteState({{"email", "a@b.fr"}}, kNow), InviteState::kValid);
}

TEST(InvitesTest, UsedAndRole) {
  // The 2020 expiry alone would give kExpired, so a used flag is checked first.
  EXPECT_EQ(inviteState({{"used", true}, {"expiresAt", "2020-01-01"}}, kNow), InviteState::kUsed);
  // An unknown role makes the invite invalid even when it is unused and unexpired.
  EXPECT_EQ(inviteState({{"used", false}, {"role", "demo"}}, kNow), InviteState::kInvalid);
  // An absent role defaults to coach, but a role that is not a string reads as empty rather than
  // as the default.
  EXPECT_EQ(invitedRole(Json::object()), "coach");
  EXPECT_EQ(invitedRole({{"role", "player"}}), "player");
  EXPECT_EQ(invitedRole({{"role", 3}}), "");
}

TEST(InvitesTest, RequestChecks) {
  const struct {
    Json request;
    std::string error;
  } kCases[] = {
      {{{"role", "player"}}, "Email requis."},
      {{{"email", "pas-une-adresse"}}, "Adresse e-mail invalide."},
      {{{"email", "a@b.fr"}, {"role", "demo"}}, "Rôle invalide : admin, coach ou player."},
      {{{"email", "a@b.fr"}, {"role", "coach"}, {"teamIds", {"u17", 4}}},
       "Liste d'équipes invalide."},
  };
  // Every request fails, and the test compares the user-facing message exactly.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.request.dump());
    auto invite = invitationFromRequest(c.request);
    // ASSERT ends the test here, so error() is never read on a successful result.
    ASSERT_FALSE(invite.ok());
    EXPECT_EQ(invite.error().message, c.error);
  }
  // Only the fields of the invited role are kept; the address is lower-cased.
  auto invite = invitationFromRequest({{"email", "Lea@Club.FR"},
                                       {"role", "player"},
                                       {"playerId", 7},
                                       {"teamId", "u17"},
                                       {"teamIds", {"seniors"}},
                                       {"clubRole", "president"},
                                       {"used", true}});
  ASSERT_TRUE(invite.ok());
  // The number 7 becomes the string "7". teamIds and clubRole are dropped for a player, and the
  // incoming used flag is reset to false.
  EXPECT_EQ(*invite, Json({{"email", "lea@club.fr"},
                           {"role", "player"},
                           {"used", false},
                           {"playerId", "7"},
                           {"teamId", "u17"}}));
}

TEST(InvitesTest, MemberDocumentByRole) {
  const Json player = memberFromInvite({{"role", "player"},
                                        {"firstName", "Léa"},
                                        {"lastName", "Martin"},
                                        {"playerId", "7"},
                                        {"teamId", "u17"},
                                        {"ffbbLicense", "VT123"}},
                                       "c1", "lea@club.fr");
  // The first and last names are joined into both name and displayName. teamId and playerId move
  // into a single membership, and the license is copied under both keys.
  EXPECT_EQ(player,
            Json({{"role", "player"},
                  {"email", "lea@club.fr"},
                  {"clubId", "c1"},
                  {"firstName", "Léa"},
                  {"lastName", "Martin"},
                  {"name", "Léa Martin"},
                  {"displayName", "Léa Martin"},
                  {"memberships", {{{"teamId", "u17"}, {"role", "player"}, {"playerId", "7"}}}},
                  {"licenseNumber", "VT123"},
                  {"ffbbLicense", "VT123"}}));
  // Without a team the link stays at the top level.
  EXPECT_EQ(memberFromInvite({{"role", "player"}, {"playerId", "9"}}, "c1", "x@y.fr")["playerId"],
            "9");
  // With no role the member is a coach, with one coach membership per team, in the given order.
  const Json coach = memberFromInvite({{"teamIds", {"u17", "seniors"}}}, "c1", "c@y.fr");
  EXPECT_EQ(coach["role"], "coach");
  EXPECT_EQ(coach["memberships"], Json::parse(R"([{"teamId":"u17","role":"coach"},
                                                  {"teamId":"seniors","role":"coach"}])"));
  // An admin gets no memberships, only the club-level clubRole.
  EXPECT_EQ(
      memberFromInvite({{"role", "admin"}, {"clubRole", "president"}}, "c1", "a@y.fr"),
      Json({{"role", "admin"}, {"email", "a@y.fr"}, {"clubId", "c1"}, {"clubRole", "president"}}));
}

}  // namespace
}  // namespace troka::cloud
