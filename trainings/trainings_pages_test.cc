// The trainings view on a coach's page: a session created, its roll call, its plan and its blocks
// reordered by dragging; a session that has begun keeps its plan read-only; a closed season's
// sessions, browsed from its archive, can be read and not changed.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/nav/navigation.h"
#include "core/signed_in_page_test_support.h"
#include "core/sync/team_sync.h"
#include "trainings/trainings_page.h"
#include "wire/wire_values.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

// Each test starts signed in as a coach, with a three-player roster on the server and the
// trainings view open.
class TrainingsPagesTest : public ::testing::Test {
 protected:
  // Each step is asserted, so a failed sign-in, write or load stops the test before the view is
  // opened; numbers 4, 7 and 9 are the keys the attendance checks expect.
  void SetUp() override {
    ASSERT_TRUE(signed_.signIn("coach"));
    ASSERT_TRUE(signed_.serverWrite("roster", {{"players", Json::array({{{"id", 4}, {"name", "Léa"}},
                                                                        {{"id", 7}, {"name", "Tom"}},
                                                                        {{"id", 9}, {"name", "Zoé"}}})}}).ok());
    ASSERT_TRUE(signed_.loadAndWait());
    signed_.core().shell().fmBoot();
    page_.click("nav-go", {{"target", "trainings-view"}});
  }
  // Hands back the core's live session list, so a test can seed or edit sessions without going
  // through the page.
  Json& sessions() { return signed_.core().trainingsData; }
  // Text of the most recent toast the page sent, or empty when none was sent; used both as a wait
  // condition and as a failure message.
  std::string lastToast() {
    const std::vector<Json> toasts = page_.sent("toast");
    return toasts.empty() ? std::string() : toasts.back()["text"].get<std::string>();
  }

  // Declared before page_, which is a reference into it, so it is constructed first.
  SignedInPage signed_{installSubsystems};
  testing_support::TestCore& page_ = signed_.page;
};

TEST_F(TrainingsPagesTest, CreateThenTakeTheRollCall) {
  page_.click("training-new-open");
  // An empty date is refused with a form error; only the last of the three submits creates a
  // session.
  page_.click("training-create", {{"date", ""}});
  EXPECT_NE(page_.html("#troka-root").find("Veuillez choisir une date"), std::string::npos);
  // An end before the start is refused too; the message's apostrophe appears HTML-escaped in the
  // rendered page.
  page_.click("training-create", {{"date", "2030-03-12"}, {"startTime", "19:00"}, {"endTime", "18:00"}});
  EXPECT_NE(page_.html("#troka-root").find("L&#39;heure de fin doit être après"), std::string::npos);
  page_.click("training-create", {{"date", "2030-03-12"}, {"startTime", "19:00"}, {"endTime", "21:00"}, {"gym", "Macé"}});
  ASSERT_EQ(sessions().size(), 1u);
  // The id is kept as its JSON text, the form the click arguments carry.
  const std::string id = sessions()[0]["id"].dump();
  // A new session starts with every roster player marked present, keyed by number as text.
  EXPECT_EQ(sessions()[0]["attendance"], Json({{"4", "Présent"}, {"7", "Présent"}, {"9", "Présent"}}));

  // A player joins the roster later: saving the roll call records him present.
  sessions()[0]["attendance"] = {{"4", "Absent"}};
  // Player 4 keeps his stored status; only player 9 is changed before saving.
  page_.click("training-rollcall-open", {{"id", id}});
  page_.click("training-status", {{"player", "9"}, {"status", "Retard"}});
  page_.click("training-rollcall-save");

  EXPECT_EQ(sessions()[0]["attendance"], Json({{"4", "Absent"}, {"7", "Présent"}, {"9", "Retard"}}));
  EXPECT_EQ(sessions()[0]["hasRollCall"], true);
  // The upload is asynchronous: the scheduler runs until the confirmation toast appears, and on
  // timeout the last toast is printed.
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return lastToast() == "Appel enregistré ✓"; })) << lastToast();
  // The stored document is read back in its wire form, where each list, map and string sits inside
  // its typed value.
  const Json stored = signed_.cloud.storedFields(signed_.sync().teamRef("trainings").path());
  EXPECT_EQ(stored["sessions"]["arrayValue"]["values"][0]["mapValue"]["fields"]["attendance"]["mapValue"]["fields"]["9"]
                   ["stringValue"],
            "Retard");
}

TEST_F(TrainingsPagesTest, AFirstPlanIsAnnouncedOnceAndAStartedSessionIsReadOnly) {
  int announced = 0;
  // Counts announcements on the core's bus, to check that only the first plan saved for a session
  // publishes one.
  signed_.core().bus().on("troka:training-plan-published", [&](const Json&) { ++announced; });
  // Session 1 runs 18:00–19:30, so 90 planned minutes; session 2, dated 2020, has already begun
  // and serves the read-only checks.
  sessions() = Json::array({{{"id", 1}, {"date", "12/03/2030"}, {"startTime", "18:00"}, {"endTime", "19:30"}},
                            {{"id", 2}, {"date", "12/03/2020"}, {"startTime", "18:00"}}});

  // Each round opens the plan, adds a 100-minute block and saves, so the stored plan gains one
  // block per round.
  for (int save = 0; save < 2; ++save) {
    page_.click("training-plan-open", {{"id", "1"}});
    page_.click("training-plan-theme", {{"theme", "defense"}});
    page_.click("training-plan-add");
    page_.click("training-plan-block", {{"i", "0"}, {"field", "duration"}, {"value", "100"}});
    // 100 minutes for a session of 90, then 115 with the second save's extra block.
    EXPECT_NE(page_.html("#troka-root").find(save == 0 ? "Dépassement de 10 min" : "Dépassement de 25 min"),
              std::string::npos);
    page_.click("training-plan-save");
  }

  // The plan's own duration stays at the session's 90 minutes despite the overrun.
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(sessions()[0]["plan"]["blocks"].size(), 2u);
  EXPECT_EQ(sessions()[0]["plan"]["duration"], 90);

  // The second block dropped on the first takes its place.
  const Json first = sessions()[0]["plan"]["blocks"][0]["id"], second = sessions()[0]["plan"]["blocks"][1]["id"];
  page_.click("training-plan-open", {{"id", "1"}});
  EXPECT_NE(page_.html("#troka-root").find("data-drop-action=\"training-plan-drop\""), std::string::npos);
  // A drag is sent as a raw drop event carrying both block ids, under a fresh event id.
  page_.send({{"t", "ev"}, {"id", ++page_.eventId}, {"kind", "drop"}, {"action", "training-plan-drop"},
              {"args", {{"from", second}, {"to", first}}}});
  page_.click("training-plan-save");
  EXPECT_EQ(sessions()[0]["plan"]["blocks"][0]["id"], second);
  EXPECT_EQ(sessions()[0]["plan"]["blocks"][1]["id"], first);

  // On the started session the add click changes nothing: the badge reads as read-only, there is
  // no save button or drop target, and no plan is stored.
  page_.click("training-plan-open", {{"id", "2"}});
  page_.click("training-plan-add");
  EXPECT_NE(page_.html("#troka-root").find("Lecture"), std::string::npos);
  EXPECT_EQ(page_.html("#troka-root").find("plan-save"), std::string::npos);
  EXPECT_EQ(page_.html("#troka-root").find("data-drop-action"), std::string::npos);
  EXPECT_FALSE(sessions()[1].contains("plan"));
  page_.click("training-plan-close");

  // The staff's analysis: the past session's bar and the average over roll calls saved.
  sessions()[1]["season"] = signed_.core().CURRENT_SEASON;
  sessions()[1]["attendance"] = {{"4", "Présent"}, {"7", "Retard"}, {"9", "Blessé"}};
  sessions()[1]["hasRollCall"] = true;
  page_.click("nav-go", {{"target", "trainings-view-analyse"}});
  EXPECT_NE(page_.html("#troka-root").find("2 présents / 2 disponibles"), std::string::npos);
  EXPECT_NE(page_.html("#troka-root").find("Moyenne : 2.0 présents / séance (1 séances avec appel)"), std::string::npos);
}

TEST_F(TrainingsPagesTest, AClosedSeasonShowsItsArchivedSessionsReadOnly) {
  // A current-season session that must not appear while the archive is browsed.
  sessions() = Json::array({{{"id", 1}, {"date", "12/03/2020"}, {"season", signed_.core().CURRENT_SEASON},
                             {"attendance", {{"4", "Présent"}}}}});
  // The archive carries its own roster, numbers 5 and 8, one regular session and one off-season
  // session.
  const Json archive = {{"seasonName", "2022-2023"},
                        {"roster", Json::array({{{"id", 5}, {"name", "Ana"}}, {{"id", 8}, {"name", "Noé"}}})},
                        {"trainings", Json::array({{{"id", 50}, {"date", "10/10/2022"}, {"hasRollCall", true},
                                                    {"attendance", {{"5", "Présent"}, {"8", "Absent"}}}},
                                                   {{"id", 51}, {"date", "11/10/2022"}, {"type", "summer-program"}}})}};
  // Closing a season is the club administrator's; here the operator writes the archive.
  signed_.cloud.admin("PATCH", signed_.cloud.docsPath(signed_.sync().archivesRef("2022-2023").path()),
                      Json{{"fields", cloud::toWireFields(archive)}});
  // Archives load asynchronously; the scheduler runs until the cache holds one.
  signed_.sync().loadArchivesIntoCache();
  ASSERT_TRUE(page_.scheduler.runUntil([&] { return !signed_.core().cachedArchives.empty(); }));

  page_.click("training-season", {{"value", "2022-2023"}});
  const std::string html = page_.html("#troka-root");

  EXPECT_NE(html.find("Saison 2022-2023"), std::string::npos);
  EXPECT_NE(html.find("data-training=\"50\""), std::string::npos);
  EXPECT_EQ(html.find("data-training=\"51\""), std::string::npos) << "off-season sessions stay out";
  EXPECT_EQ(html.find("data-training=\"1\""), std::string::npos);
  EXPECT_EQ(html.find("training-delete"), std::string::npos);
  EXPECT_EQ(html.find("trainings-today"), std::string::npos) << "the session of the day is the current season's";
  EXPECT_NE(html.find("Assiduité saison — 1 séances"), std::string::npos);
  EXPECT_NE(html.find("data-player=\"5\""), std::string::npos) << "the archived season's roster";

  // The archived roll call opens read-only: the status click and the save leave the cached archive
  // untouched.
  page_.click("training-rollcall-open", {{"id", "50"}});
  page_.click("training-status", {{"player", "8"}, {"status", "Présent"}});
  page_.click("training-rollcall-save");
  EXPECT_NE(page_.html("#troka-root").find("Présences du 10/10/2022"), std::string::npos);
  EXPECT_EQ(page_.html("#troka-root").find("attendance-save"), std::string::npos);
  EXPECT_EQ(signed_.core().cachedArchives["2022-2023"]["trainings"][0]["attendance"]["8"], "Absent");

  // Choosing the current season again brings session 1 back.
  page_.click("training-season", {{"value", "current"}});
  EXPECT_NE(page_.html("#troka-root").find("data-training=\"1\""), std::string::npos);
}

}  // namespace
}  // namespace troka
