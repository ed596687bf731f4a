// The calendar's changes made offline: kept on the device, on screen at once, and sent to the
// service when the network returns, also after the program was restarted in between.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

// The parameter says whether the program is restarted between the offline edits and the return of
// the network.
class CalendarSyncTest : public ::testing::TestWithParam<bool> {};

TEST_P(CalendarSyncTest, PlansMadeOfflineReachTheServiceWhenTheNetworkReturns) {
  const bool restartBetween = GetParam();
  SignedInPage signed_{installSubsystems, "device.sqlite"};
  ASSERT_TRUE(signed_.signIn("coach"));
  // Roster players 4 and 7 are the ones a new training's attendance is filled in for.
  ASSERT_TRUE(signed_.serverWrite("roster", {{"players", Json::array({{{"id", 4}, {"name", "Léa"}},
                                                                      {{"id", 7}, {"name", "Tom"}}})}}).ok());
  ASSERT_TRUE(signed_.loadAndWait());
  auto& page = signed_.page;

  signed_.cloud.network().setOnline(false);
  ASSERT_TRUE(signed_.waitOnline(false));
  // Adding a match takes three clicks: open the add dialog on a day, move to the match step, then
  // save the match fields.
  page.click("cal-add-open", {{"date", "2030-03-14"}});
  page.click("cal-add-match-step", {{"date", "2030-03-14"}});
  page.click("cal-save-match", {{"date", "2030-03-14"}, {"opponent", " pau "}, {"time", "20:30"},
                                {"location", "Domicile"}, {"type", "Coupe"}});
  page.click("cal-add-open", {{"date", "2030-03-12"}});
  // A training with an empty gym is saved during the same offline spell.
  page.click("cal-add-training", {{"date", "2030-03-12"}, {"startTime", "19:00"}, {"endTime", "21:00"}, {"gym", ""}});
  ASSERT_EQ(signed_.teamKey("calendar").size(), 1u) << "on this device at once";
  ASSERT_EQ(signed_.teamKey("trainings").size(), 1u);
  const std::string calendar = signed_.sync().teamRef("calendar").path();
  const std::string trainings = signed_.sync().teamRef("trainings").path();
  // Nothing has reached the service while offline.
  EXPECT_TRUE(signed_.cloud.storedFields(calendar).empty());

  if (restartBetween) {
    signed_.restart();
    EXPECT_GE(signed_.core().cloud()->pendingWriteCount(), 2u) << "the queue outlived the program";
  }
  signed_.cloud.network().setOnline(true);
  ASSERT_TRUE(signed_.waitOnline(true));
  // Runs the scheduler until the write queue is empty, failing if it never empties.
  ASSERT_TRUE(page.scheduler.runUntil([&] { return signed_.core().cloud()->pendingWriteCount() == 0; }));
  // The stored document uses typed values, so the first match's fields sit under arrayValue,
  // values, mapValue and fields.
  const Json match = signed_.cloud.storedFields(calendar)["matches"]["arrayValue"]["values"][0]["mapValue"]["fields"];
  // The opponent typed as " pau " reaches the service trimmed and upper-cased, and the ISO date
  // arrives as DD/MM/YYYY.
  EXPECT_EQ(match["opponent"]["stringValue"], "PAU");
  EXPECT_EQ(match["date"]["stringValue"], "14/03/2030");
  EXPECT_EQ(match["type"]["stringValue"], "Coupe");
  const Json session = signed_.cloud.storedFields(trainings)["sessions"]["arrayValue"]["values"][0]["mapValue"]["fields"];
  EXPECT_EQ(session["date"]["stringValue"], "12/03/2030");
  // Roster player 7 starts the new session as Absent.
  EXPECT_EQ(session["attendance"]["mapValue"]["fields"]["7"]["stringValue"], "Absent");
}

INSTANTIATE_TEST_SUITE_P(Offline, CalendarSyncTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "RestartedInBetween" : "SameRun"; });

}  // namespace
}  // namespace troka
