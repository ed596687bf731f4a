// The trombinoscope's season tab against a real cloud on loopback: a coach uploads the
// federation's PDF, the service reads it, the page shows the count, and "Lier au roster" copies
// the sheet onto the roster and saves it in the cloud.
#include <gtest/gtest.h>

#include "base/base64.h"
#include "core/app_shell.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "core/signed_in_page_test_support.h"
#include "app/subsystems.h"
#include "roster/roster.h"
#include "core/display/pdf_writer.h"
#include "core/nav/navigation.h"
#include "core/sync/team_sync.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;
using testing_support::TestCore;
using testing_support::SignedInPage;

// Builds a PDF whose text lines imitate the federation's sheet: MARTIN with number, licence and
// birth date, then KEITA with only name, first name and number. Lines are 7 apart, the first at y
// = 27, because y is bumped before each draw.
std::string federationSheet() {
  display::PdfWriter pdf;
  display::TextStyle style;
  style.size = 11;
  double y = 20;
  for (const char* line : {"Nom : MARTIN", "Prénom : Léo", "N° : 4", "Licence : VT123456",
                           "Né(e) le : 01/02/2000", "Nom : KEITA", "Prénom : Amadou", "N° : 55"})
    pdf.text({20, y += 7}, line, style);
  return *pdf.finish();
}

class TrombinoFlowTest : public ::testing::Test {
 protected:
  // Each test starts signed in as a coach, with the shell booted and the trombinoscope view
  // active, so the staff actions and the season tab can be reached.
  void SetUp() override {
    ASSERT_TRUE(signed_.signIn("coach"));
    signed_.core().shell().fmBoot();
    signed_.core().nav().switchView("trombino-view");
  }

  // Flushing first makes the returned HTML reflect every state change made so far.
  std::string root() {
    page_.core->flush();
    return page_.html("#troka-root");
  }
  // Runs the scheduler until the root shows the text, or 20 seconds of scheduler time pass.
  bool shows(const std::string& text) {
    return page_.scheduler.runUntil([&] { return root().find(text) != std::string::npos; }, 20s);
  }

  SignedInPage signed_{installSubsystems};
  TestCloud& cloud_ = signed_.cloud;
  TestCore& page_ = signed_.page;
};

TEST_F(TrombinoFlowTest, UploadReadThenLinkToTheRoster) {
  Core& core = *page_.core;
  // The team's roster, as the server holds it.
  ASSERT_TRUE(signed_.serverWrite("roster", {{"players", Json::array({{{"id", 4}, {"name", "Léo"}, {"uid", "p_4"}},
                                                                      {{"id", 7}, {"name", "Noah"}, {"uid", "p_7"}}})}}).ok());
  // The server roster holds #4 Léo, who corresponds to the sheet's MARTIN, and #7 Noah, who has no
  // sheet entry; the sheet's KEITA has no roster player.
  ASSERT_TRUE(signed_.loadAndWait());
  const std::string pdf = federationSheet();

  const Json file = {{"name", "trombi.pdf"}, {"type", "application/pdf"}, {"size", pdf.size()},
                     {"data", base64Encode(pdf)}};
  // The upload arrives as a page "change" event carrying the file base64-encoded, the way the page
  // sends a chosen file.
  page_.send({{"t", "ev"}, {"id", ++page_.eventId}, {"kind", "change"}, {"action", "trombino-upload"},
              {"args", {{"file", file}}}});

  ASSERT_TRUE(shows("2 joueur(s) extrait(s)")) << root();
  EXPECT_NE(root().find("trombi.pdf ("), std::string::npos);
  const Json stored = cloud_.storedFields("clubs/c1/teams/t1/app/trombinoscope");
  EXPECT_TRUE(stored["pdfPath"]["stringValue"].get<std::string>().starts_with("trombinoscopes/c1/"));

  page_.click("trombino-link");

  // Only MARTIN finds a roster player, so one player is enriched and KEITA is named as unmatched.
  ASSERT_TRUE(shows("1 joueur(s) enrichi(s) · 1 sans équivalent effectif : Amadou KEITA")) << root();
  EXPECT_EQ(core.find<Roster>()->baseRoster[0]["licenseNumber"], "VT123456");
  EXPECT_EQ(core.find<Roster>()->baseRoster[0]["lastName"], "MARTIN");
  // The roster is saved asynchronously, so wait until the cloud's roster document holds the copied
  // licence.
  ASSERT_TRUE(page_.scheduler.runUntil([&] {
    const Json roster = cloud_.storedFields("clubs/c1/teams/t1/app/roster");
    return roster.is_object() && roster.dump().find("VT123456") != std::string::npos;
  }, 20s));
}

}  // namespace
}  // namespace troka
