// The federation synchronisation from a coach's calendar: the server's own answer without a
// federation source, a stand-in that synchronised (the calendar read again and made whole), a
// server error, and a signed-out page.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/signed_in_page_test_support.h"

namespace troka {
namespace {

using testing_support::SignedInPage;

// Each test starts with a coach signed in, the app booted and the calendar view opened, so the
// sync action is there to click.
class FederationSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(signed_.signIn("coach"));
    ASSERT_TRUE(signed_.loadAndWait());
    signed_.core().shell().fmBoot();
    page_.click("nav-go", {{"target", "calendar-view"}});
  }
  // Returns the text of the most recent toast, or an empty string when none was sent yet.
  std::string lastToast() {
    const std::vector<Json> toasts = page_.sent("toast");
    return toasts.empty() ? std::string() : toasts.back()["text"].get<std::string>();
  }
  // Clicks the sync action, then runs the scheduler until the latest toast equals `toast`. It
  // returns false when the wait gives up; callers then print the actual toast.
  bool syncShows(const std::string& toast) {
    page_.click("cal-sync-ffbb");
    return page_.scheduler.runUntil([&] { return lastToast() == toast; });
  }

  // `page_` refers into `signed_`, so `signed_` must be declared first; members are initialised in
  // declaration order.
  SignedInPage signed_{installSubsystems};
  testing_support::TestCore& page_ = signed_.page;
};

// No replacement function is registered here, so the server's own function answers. Its reason is
// appended to the toast, and the button label returns afterwards.
TEST_F(FederationSyncTest, TheServerSaysWhyItCannotSynchronise) {
  EXPECT_TRUE(syncShows("Sync terminée mais : Aucune source fédérale n'est configurée sur ce serveur.")) << lastToast();
  EXPECT_NE(page_.html("#troka-root").find("Sync FFBB Auto"), std::string::npos);
}

TEST_F(FederationSyncTest, ASynchronisedCalendarIsReadAgainAndMadeWhole) {
  Json sent;
  // Records the request body and replies with counts of 1, 2 and 1, which the expected toast
  // spells out word for word.
  signed_.cloud.functions().registerFunction("syncCalendarFFBB", [&sent](const cloud::Caller&, const Json& body) -> Result<Json> {
    sent = body;
    return Json{{"success", true}, {"calendarCount", 1}, {"historyCreated", 2}, {"excludedByHistory", 1}};
  });
  // What the server wrote: the federation's own shape of a match.
  ASSERT_TRUE(signed_.serverWrite("calendar", {{"matches", Json::array({{{"id", 7}, {"dateStr", "12/10/2030"},
                                                                          {"opponent", "LYON"}}})},
                                               {"lastUpdate", "17/12/2030 18:00"}}).ok());

  page_.click("cal-sync-ffbb");
  // Checked right after the click and before the scheduler runs, while the run is still marked as
  // going on.
  EXPECT_NE(page_.html("#troka-root").find("Sync en cours..."), std::string::npos);
  ASSERT_TRUE(page_.scheduler.runUntil([&] {
    return lastToast() == "Calendrier synchronisé ! 1 match au calendrier. 2 matchs passés ajoutés à l'historique. "
                          "1 déjà dans l'historique.";
  })) << lastToast();

  // The request carries only the club id and team id from the core's configuration.
  EXPECT_EQ(sent, Json({{"clubId", signed_.core().CLUB_CONFIG.clubId}, {"teamId", signed_.core().CLUB_CONFIG.teamId}}));
  // The stored match had only `dateStr` and no time, so after the reload `date` is filled in and
  // the time holds the placeholder.
  ASSERT_EQ(signed_.core().upcomingMatches.size(), 1u);
  EXPECT_EQ(signed_.core().upcomingMatches[0]["date"], "12/10/2030");
  EXPECT_EQ(signed_.core().upcomingMatches[0]["time"], "Heure à définir");
  EXPECT_EQ(signed_.teamKey("calendar")[0]["dateStr"], "12/10/2030");
  const std::string html = page_.html("#troka-root");
  EXPECT_NE(html.find("Dernière mise à jour : 17/12/2030 18:00"), std::string::npos);
  EXPECT_NE(html.find("Sync FFBB Auto"), std::string::npos);
}

// A server error is reported as an HTTP status; after signing out, the same click gets the
// signed-out message.
TEST_F(FederationSyncTest, FailuresAreReported) {
  signed_.cloud.functions().registerFunction("syncCalendarFFBB", [](const cloud::Caller&, const Json&) -> Result<Json> {
    return makeError(ErrorCode::kInternal, "federation down");
  });
  EXPECT_TRUE(syncShows("Erreur HTTP 500")) << lastToast();

  signed_.core().cloud()->signOut();
  EXPECT_TRUE(syncShows("Non connecté — impossible de synchroniser.")) << lastToast();
}

}  // namespace
}  // namespace troka
