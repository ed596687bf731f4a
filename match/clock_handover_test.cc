/*
 * Checks that a running clock is taken over from another core's note, including the age limit and
 * damaged notes. Also checks when a core keeps the clock.
 */
#include "match/clock_handover.h"

#include <gtest/gtest.h>

namespace troka::match {
namespace {

TEST(ClockHandoverTest, ARecentRunningClockOfAnotherCoreIsTakenOverWhereItStandsNow) {
  const std::int64_t at = 1'700'000'000'000;
  const Json running = clockNote("old", true, 595, at);
  struct Case {
    const char* what;
    Json note;
    std::string me;
    std::int64_t now;
    std::optional<int> expected;
  };
  // 120 seconds exceeds the 90-second note life, and a note dated 5 seconds ahead gives a negative
  // elapsed time; both read as no clock to take over.
  const Case cases[] = {
      {"just written", running, "new", at, 595},
      {"3.9 s later: 3 whole seconds gone", running, "new", at + 3900, 592},
      {"a minute later", running, "new", at + 60'000, 535},
      {"never below 0", clockNote("old", true, 4, at), "new", at + 9000, 0},
      {"our own note", running, "old", at + 3000, std::nullopt},
      {"a stopped clock", clockNote("old", false, 595, at), "new", at + 3000, std::nullopt},
      {"too old: that core is gone", running, "new", at + 120'000, std::nullopt},
      {"written after now", running, "new", at - 5000, std::nullopt},
      {"no note", Json(), "new", at, std::nullopt},
      {"a damaged note", Json{{"owner", "old"}, {"running", "yes"}, {"seconds", 595}, {"at", at}}, "new", at,
       std::nullopt},
      {"seconds missing", Json{{"owner", "old"}, {"running", true}, {"at", at}}, "new", at, std::nullopt},
  };
  // Each case carries its description, so a failure names the rule it broke.
  for (const Case& c : cases) EXPECT_EQ(clockToTakeOver(c.note, c.me, c.now), c.expected) << c.what;
}

TEST(ClockHandoverTest, ACoreGoesOnRunningTheClockUntilAnotherOneWritesTheNote) {
  // No note, or our own note, lets the core go on.
  EXPECT_TRUE(clockStillOurs(Json(), "a"));
  EXPECT_TRUE(clockStillOurs(clockNote("a", true, 300, 0), "a"));
  EXPECT_FALSE(clockStillOurs(clockNote("b", true, 300, 0), "a"));
  // Another core's note stops this one even when that core's clock is stopped.
  EXPECT_FALSE(clockStillOurs(clockNote("b", false, 300, 0), "a")) << "the other page stopped it";
}

}  // namespace
}  // namespace troka::match
