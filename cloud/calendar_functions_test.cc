// Who may ask the server to synchronise a team's calendar with the federation, and what it
// answers without a federation source.
#include "cloud/calendar_functions.h"

#include <gtest/gtest.h>

namespace troka::cloud {
namespace {

// Builds facts for one membership of the given role in one team. The third membership field is
// left empty.
MemberFacts member(const std::string& role, const std::string& team) {
  MemberFacts facts;
  facts.exists = true;
  facts.role = role;
  facts.scoped = true;
  facts.memberships.push_back({team, role, ""});
  return facts;
}

// The lookup knows only club c1. The expectations require that a club admin whose membership is in
// t2 may synchronise t1, while a coach of t2, a player and the demonstration role may not. An
// empty uid gives an unsigned-in Caller and so kUnauthenticated.
TEST(CalendarFunctionsTest, OnlyTheTeamsStaffMaySynchronise) {
  FunctionRegistry registry;
  registerCalendarFunctions(registry, [](const std::string& club, const std::string& uid) {
    if (club != "c1") return MemberFacts{};
    if (uid == "coach") return member("coach", "t1");
    if (uid == "otherCoach") return member("coach", "t2");
    if (uid == "player") return member("player", "t1");
    if (uid == "demo") return member("demo", "t1");
    if (uid == "clubAdmin") return member("admin", "t2");
    return MemberFacts{};
  });
  const FunctionHandler sync = *registry.find("syncCalendarFFBB");
  const struct {
    const char* uid;
    Json body;
    std::optional<ErrorCode> error;
  } kCases[] = {
      {"coach", {{"clubId", "c1"}, {"teamId", "t1"}}, std::nullopt},
      {"clubAdmin", {{"clubId", "c1"}, {"teamId", "t1"}}, std::nullopt},
      {"otherCoach", {{"clubId", "c1"}, {"teamId", "t1"}}, ErrorCode::kPermissionDenied},
      {"player", {{"clubId", "c1"}, {"teamId", "t1"}}, ErrorCode::kPermissionDenied},
      {"demo", {{"clubId", "c1"}, {"teamId", "t1"}}, ErrorCode::kPermissionDenied},
      {"stranger", {{"clubId", "c1"}, {"teamId", "t1"}}, ErrorCode::kPermissionDenied},
      {"coach", {{"clubId", "c1"}, {"teamId", "../t1"}}, ErrorCode::kInvalidArgument},
      {"coach", {{"clubId", "c1"}}, ErrorCode::kInvalidArgument},
      {"", {{"clubId", "c1"}, {"teamId", "t1"}}, ErrorCode::kUnauthenticated},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.uid) + " " + c.body.dump());
    Caller caller;
    caller.uid = c.uid;

    // Every accepted caller must get exactly the fixed "no federation source" reply.
    const Result<Json> reply = sync(caller, c.body);

    if (c.error) {
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error().code, *c.error);
    } else {
      ASSERT_TRUE(reply.ok());
      EXPECT_EQ(*reply, Json({{"success", false}, {"message", "Aucune source fédérale n'est configurée sur ce serveur."}}));
    }
  }
}

}  // namespace
}  // namespace troka::cloud
