// Shared player cards: the staff's link, and the card a signed-out page shows, against a real
// cloud service on loopback.

#include "core/accounts/player_card.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/accounts/accounts.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "wire/wire_values.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;
using testing_support::TestCore;

// Each test runs against a fresh loopback cloud seeded with club c1, its seniors team, a roster of
// two players and one match of the season.
class PlayerCardTest : public ::testing::Test {
 protected:
  CoreSettings settings() const { return testing_support::cloudSettings(cloud_.baseUrl()); }
  // Converts plain JSON documents to wire fields and writes them through the service's admin
  // commit endpoint; a reply without commitTime fails the test.
  void seed(const std::vector<std::pair<std::string, Json>>& docs) {
    Json writes = Json::array();
    for (const auto& [path, plain] : docs) {
      writes.push_back({{"update",
                         {{"name", "projects/troka/databases/(default)/documents/" + path},
                          {"fields", cloud::toWireFields(plain)}}}});
    }
    const Json reply = cloud_.admin("POST", cloud_.docsPath() + ":commit", {{"writes", writes}});
    ASSERT_TRUE(reply.contains("commitTime")) << reply.dump();
  }
  // Player 7's name contains markup so the test can check escaping. Player 9 and both birth dates
  // must never appear on player 7's card. In the one match, player 7 scored 12 points and made 1
  // of 4 threes.
  void SetUp() override {
    const std::string team = "clubs/c1/teams/seniors";
    seed({{"clubs/c1", {{"name", "BC Test"}}},
          {team, {{"name", "Seniors"}}},
          {team + "/app/roster",
           {{"players",
             {{{"id", 7},
               {"name", "Léa <b>Martin</b>"},
               {"position", "Meneuse"},
               {"birthDate", "2008-02-01"}},
              {{"id", 9}, {"name", "Zoé Roux"}, {"birthDate", "2007-05-05"}}}}}},
          {team + "/app/history/matches/1",
           {{"id", 1},
            {"season", "2025-2026"},
            {"scoreUs", 70},
            {"scoreOpp", 60},
            {"stats",
             {{{"id", 7}, {"status", "court"}, {"stats", {{"pts", 12}, {"pm3", 1}, {"pa3", 4}}}},
              {{"id", 9}, {"status", "court"}, {"stats", {{"pts", 31}}}}}}}}});
  }
  // A page core signed in to club c1 as `role`.
  std::unique_ptr<TestCore> signedIn(const std::string& email, const std::string& role) {
    // The club is chosen in the store before hello so the page starts on c1. The member document
    // with `role` is seeded after sign-up because it is keyed by the new uid.
    auto page = std::make_unique<TestCore>(settings());
    page->store->set("troka_dev_club", "c1");
    page->hello();
    auto user = await<Result<AuthUser>>(page->scheduler, [&](auto done) {
      page->core->cloud()->signUp(email, "motdepasse1", done);
    });
    EXPECT_TRUE(user.ok());
    seed({{"clubs/c1/users/" + user->uid, {{"role", role}, {"clubId", "c1"}}}});
    return page;
  }
  // The text of the page's alert panel once it shows, else "".
  std::string alertOf(TestCore& page) {
    // Polls up to 100 times, advancing the scheduler 20 ms each time (about two simulated
    // seconds), before giving up with "".
    for (int i = 0; i < 100; ++i) {
      const std::string html = page.html("#troka-root");
      std::smatch m;
      static const std::regex kAlert(R"re(id="custom-alert-text"[^>]*>([^<]*)<)re");
      if (std::regex_search(html, m, kAlert)) return m[1];
      page.scheduler.advance(20ms);
      page.scheduler.runUntil([] { return false; }, 20ms);
    }
    return "";
  }
  // A signed-out page opened at `query`, once the card (or its error) is in.
  std::string openCard(const Json& query) {
    // A fresh page that never signs in; the wait ends once either the card's name or its error has
    // been rendered.
    TestCore page(settings());
    page.hello("localhost", "/", query);
    page.paint();
    for (int i = 0; i < 100; ++i) {
      const std::string html = page.html("#troka-root");
      if (html.find("player-card-name") != std::string::npos ||
          html.find("player-card-error") != std::string::npos) {
        return html;
      }
      page.scheduler.advance(20ms);
      page.scheduler.runUntil([] { return false; }, 20ms);
    }
    return "";
  }

  TestCloud cloud_;
};

TEST_F(PlayerCardTest, TheStaffsLinkOpensOnlyThatPlayersCardWithoutSignIn) {
  auto coach = signedIn("coach@club.fr", "coach");
  coach->core->accounts().playerCard().sharePlayerCard("7");
  const std::string alert = alertOf(*coach);
  std::smatch link;
  // The alert text is HTML-escaped, so & appears as &amp;. The card code is 22 characters from
  // [A-Za-z0-9_-] and is captured for reuse.
  ASSERT_TRUE(std::regex_search(
      alert, link,
      std::regex(
          R"(^Lien : http://localhost/\?player=7&amp;club=c1&amp;team=seniors&amp;card=([A-Za-z0-9_-]{22})$)")))
      << alert;
  const std::string card = link[1];

  const std::string html =
      openCard({{"player", "7"}, {"club", "c1"}, {"team", "seniors"}, {"card", card}});

  EXPECT_NE(html.find("id=\"player-card-view\""), std::string::npos) << html;
  EXPECT_NE(html.find("Léa &lt;b&gt;Martin&lt;/b&gt;"), std::string::npos);  // escaped
  EXPECT_NE(html.find("#7 · Meneuse"), std::string::npos);
  EXPECT_NE(html.find("BC Test · Seniors"), std::string::npos);
  EXPECT_NE(html.find("<dd>12.0</dd>"), std::string::npos);  // points per game
  EXPECT_NE(html.find("<dd>25%</dd>"), std::string::npos);   // 1 of 4 from three
  EXPECT_EQ(html.find("auth-view"), std::string::npos);      // nobody asked to sign in
  // Neither the other player's name nor any birth date may appear on the card.
  for (const char* hidden : {"Zoé", "2008-02-01", "2007-05-05"}) {
    EXPECT_EQ(html.find(hidden), std::string::npos) << hidden;
  }

  // Another number with the same code, or no code: nothing is shown.
  for (const Json& query :
       {Json{{"player", "9"}, {"club", "c1"}, {"team", "seniors"}, {"card", card}},
        Json{{"player", "7"}}}) {
    // Player 9 with player 7's code, and a link carrying only the player, must both end in the
    // not-found message.
    const std::string refused = openCard(query);
    EXPECT_NE(refused.find("Fiche joueur introuvable."), std::string::npos) << query.dump();
    EXPECT_EQ(refused.find("Zoé"), std::string::npos);
  }
}

// A player asking for a link is refused by the service. The toast must carry the service's own
// message, not the fallback text, and no alert may open.
TEST_F(PlayerCardTest, PlayersGetNoLink) {
  auto player = signedIn("joueur@club.fr", "player");

  player->core->accounts().playerCard().sharePlayerCard("9");
  // Waits up to 50 steps of 20 ms for the first toast to be sent.
  for (int i = 0; i < 50 && player->sent("toast").empty(); ++i) {
    player->scheduler.advance(20ms);
    player->scheduler.runUntil([] { return false; }, 20ms);
  }

  ASSERT_FALSE(player->sent("toast").empty());
  EXPECT_EQ(player->sent("toast").back()["text"], "Action réservée au staff (admin/coach).");
  EXPECT_EQ(alertOf(*player), "");
}

}  // namespace
}  // namespace troka
