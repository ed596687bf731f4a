// The messages view on two devices of one team (a coach's and a player's), whole application
// cores against a cloud service on loopback: an announcement published, read and answered; a
// conversation whose messages reach the other side live, one of them written with the network cut;
// what a player may not do; and user text shown as text.
#include <gtest/gtest.h>

#include <chrono>

#include "app/subsystems.h"
#include "base/base64.h"
#include "core/app_shell.h"
#include "core/cloud/cloud_client.h"
#include "core/cloud/test_cloud.h"
#include "core/cloud/wire_format.h"
#include "core/core_test_support.h"
#include "core/nav/navigation.h"
#include "core/sync/team_sync.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing_support::TestCore;

// One whole application core with its own scheduler, pointed at the shared loopback cloud; `uid`
// is empty until `signIn` stores the account created by sign-up.
struct Device {
  explicit Device(testing::TestCloud& cloud)
      : page(testing_support::cloudSettings(cloud.baseUrl()), installSubsystems) {}
  Core& core() { return *page.core; }
  // Flushes the core's pending work first, so the markup read back includes the effect of every
  // event already sent.
  std::string html() {
    core().flush();
    return page.html("#troka-root");
  }
  TestCore page;
  std::string uid;
};

// Both devices talk to one `TestCloud`, so a write made on one reaches the other only through the
// service, as on two real phones.
class MessagesPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The roster holds players 7 and 4, but only player 7 gets an account below, which is why the
    // later counts of readers and recipients come out as 1.
    seed({Write::set("clubs/c1", {{"name", "Club"}}),
          Write::set("clubs/c1/teams/t1/app/roster",
                     {{"players", Json::array({{{"id", 7}, {"name", "Léo"}},
                                               {{"id", 4}, {"name", "Tom"}}})}})});
    // The coach gets no player id, so the user document seeded for him has no memberships entry.
    signIn(coach, "coach@club.fr", "coach", std::nullopt);
    signIn(player, "leo@club.fr", "player", 7);
  }

  // The sign-up goes through the cloud client, but the user document is written by `seed` as the
  // operator. The local role and player id are then set by hand, the team data is loaded, and the
  // messages view is opened last.
  void signIn(Device& d, const std::string& email, const std::string& role,
              std::optional<int> playerId) {
    d.page.hello();
    Core& c = d.core();
    c.CLUB_CONFIG.clubId = "c1";
    c.CLUB_CONFIG.teamId = "t1";
    setCloudKeys(c.CLUB_CONFIG);
    // An `ASSERT` inside this helper returns from `signIn` only, so after a failure `SetUp` still
    // goes on to sign in the next device.
    ASSERT_TRUE(until([&] { return c.cloud()->online(); }));
    std::optional<Result<AuthUser>> user;
    c.cloud()->signUp(email, "motdepasse1", [&](Result<AuthUser> r) { user = std::move(r); });
    ASSERT_TRUE(until([&] { return user.has_value(); }));
    ASSERT_TRUE(user->ok());
    d.uid = (*user)->uid;
    Json member = {{"role", role}, {"clubId", "c1"}};
    if (playerId)
      member["memberships"] =
          Json::array({{{"teamId", "t1"}, {"role", role}, {"playerId", *playerId}}});
    seed({Write::set("clubs/c1/users/" + d.uid, member)});
    c.currentUserRole = role;
    c.loggedInPlayerId = playerId;
    bool ready = false;
    // Waits for the team data, since the page's listeners start once that data is loaded.
    c.sync().loadFromCloud([&] { ready = true; });
    ASSERT_TRUE(until([&] { return ready; }));
    c.shell().fmBoot();
    c.nav().switchView("messages-view");
  }

  // Writes documents as the operator.
  void seed(const std::vector<Write>& writes) {
    // Each write is encoded to the service's wire form; the dereference expects every encoding to
    // succeed.
    Json encoded = Json::array();
    for (const Write& w : writes) encoded.push_back(*encodeWrite(w, "troka"));
    // A commit as the operator is not subject to the cloud's rules. A reply without `commitTime`
    // fails the test and prints the reply.
    const Json reply = cloud.admin("POST", cloud.docsPath() + ":commit", {{"writes", encoded}});
    ASSERT_TRUE(reply.contains("commitTime")) << reply.dump();
  }

  // Runs both devices' work until `done` holds (10 s of real time at most).
  bool until(const std::function<bool()>& done) {
    // Alternates 10 ms slices of the coach's and the player's schedulers, so a condition on one
    // page is still met when it depends on the other device writing. `done` is checked once more
    // after the 10 s of real time.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (coach.page.scheduler.runUntil(done, 10ms) || player.page.scheduler.runUntil(done, 10ms))
        return true;
    }
    return done();
  }

  // Lets both devices run for a moment, as devices do between two things their users do.
  void settle() {
    // The predicate is never true, so each slice runs its full 20 ms: five rounds give each device
    // about 100 ms of run time.
    for (int i = 0; i < 5; ++i) {
      coach.page.scheduler.runUntil([] { return false; }, 20ms);
      player.page.scheduler.runUntil([] { return false; }, 20ms);
    }
  }

  // Builds the event as the browser side would, with a fresh id from `eventId`. Form submissions
  // pass "submit" and file inputs pass "change" instead of the default "click".
  void act(Device& d, const std::string& action, Json args = Json::object(),
           const char* kind = "click") {
    d.page.send({{"t", "ev"},
                 {"id", ++d.page.eventId},
                 {"kind", kind},
                 {"action", action},
                 {"args", args}});
  }

  // Gathers every toast sent so far, not only the last one, so checks search the whole history.
  std::vector<std::string> toasts(Device& d) {
    std::vector<std::string> out;
    for (const Json& t : d.page.sent("toast")) out.push_back(t.value("text", ""));
    return out;
  }

  // Declared before the devices: members are built in declaration order, so the cloud exists when
  // `coach{cloud}` asks for its base URL.
  testing::TestCloud cloud;
  Device coach{cloud};
  Device player{cloud};
};

TEST_F(MessagesPageTest, AnAnnouncementIsReadAndAnsweredAcrossDevices) {
  act(coach, "msg-compose-open");
  act(coach, "msg-compose-kind", {{"kind", "urgent"}});
  act(coach, "msg-compose-submit",
      {{"title", "Match <b>samedi</b>"}, {"content", "RDV 19 h\nSalle B"}}, "submit");
  const auto said = toasts(coach);
  EXPECT_NE(std::find(said.begin(), said.end(), "Annonce publiée."), said.end());

  ASSERT_TRUE(
      until([&] { return player.html().find("announce-row unread") != std::string::npos; }));
  std::string page = player.html();
  EXPECT_NE(page.find("Match &lt;b&gt;samedi&lt;/b&gt;"), std::string::npos) << "titles are text";
  EXPECT_NE(page.find("<span class=\"msg-badge\">1</span>"), std::string::npos);

  // Lists the stored announcements as the operator; exactly one is expected, and its id is the
  // last segment of the document name, e.g. ".../announcements/abc" gives "abc".
  const Json stored =
      cloud.admin("POST", cloud.docsPath("clubs/c1/teams/t1/app/messages") + ":runQuery",
                  {{"structuredQuery", {{"from", {{{"collectionId", "announcements"}}}}}}});
  ASSERT_EQ(stored.size(), 1u) << stored.dump();
  const std::string name = stored[0]["document"]["name"];
  const std::string id = name.substr(name.rfind('/') + 1);

  // Before the player opens it, the coach reminds him through the service.
  act(coach, "msg-open-announce", {{"id", id}});
  // The reminder button appears for staff only while someone has not read the announcement; here
  // that is the one player with an account.
  ASSERT_TRUE(until([&] {
    return coach.html().find("Relancer les 1 non-lecteurs") != std::string::npos;
  })) << coach.html();
  act(coach, "msg-remind", {{"id", id}});
  // The reminder first asks for confirmation; the toast comes only after the service answers.
  act(coach, "confirm-yes");
  ASSERT_TRUE(until([&] {
    const auto said = toasts(coach);
    return std::find(said.begin(), said.end(), "Relance envoyée à 1 joueur(s).") != said.end();
  }));
  act(coach, "msg-close-announce");

  // The player finds it from his home: the menu, the messaging card and the widget show it.
  player.core().nav().switchView("home-view");
  page = player.html();
  EXPECT_NE(page.find("<span class=\"bnav-badge\">1</span>"), std::string::npos) << page;
  EXPECT_NE(page.find("<span class=\"home-card-badge\">1</span>"), std::string::npos);
  EXPECT_NE(page.find("msg-home-title\">Match &lt;b&gt;samedi&lt;/b&gt;</strong>"),
            std::string::npos);
  act(player, "msg-home-open", {{"id", id}});
  EXPECT_EQ(player.core().nav().currentView(), "messages-view");
  page = player.html();
  EXPECT_NE(page.find("RDV 19 h<br>Salle B"), std::string::npos);
  // Opening the detail marks it read. Waiting until the menu badge is gone shows that the unread
  // count drops once the read mark is applied.
  ASSERT_TRUE(until([&] { return player.html().find("bnav-badge") == std::string::npos; }))
      << "read, the count goes";
  act(player, "msg-ack", {{"id", id}, {"status", "yes"}, {"label", "Lu et compris"}});

  act(coach, "msg-open-announce", {{"id", id}});
  // The staff's follow-up shows 1 reader of 1 and the answer's label next to the player's name.
  ASSERT_TRUE(until([&] {
    const std::string html = coach.html();
    return html.find("1/1 · 100%") != std::string::npos &&
           html.find("Léo · Lu et compris") != std::string::npos;
  })) << coach.html();
  EXPECT_NE(coach.html().find("Tout le monde a lu."), std::string::npos);

  // Taking the answer back removes it for everyone.
  act(player, "msg-ack-clear", {{"id", id}});
  ASSERT_TRUE(until([&] { return coach.html().find("Léo · sans réponse") != std::string::npos; }));
}

TEST_F(MessagesPageTest, APlayerCannotPublishAndEmptyOrLongTextsAreRefusedInFrench) {
  act(player, "msg-compose-open");
  // The player's attempt is refused before any write, with the staff-only toast.
  act(player, "msg-compose-submit", {{"content", "Pirate"}}, "submit");
  auto said = toasts(player);
  EXPECT_NE(std::find(said.begin(), said.end(), "Action réservée au staff (admin/coach)."),
            said.end());

  act(coach, "msg-compose-open");
  // Content made only of spaces is refused inside the composer; the apostrophe of the error comes
  // back escaped as `&#39;`.
  act(coach, "msg-compose-submit", {{"content", "   "}}, "submit");
  EXPECT_NE(coach.html().find("Le contenu de l&#39;annonce est vide."), std::string::npos);
  // A custom audience with nobody ticked is refused until at least one recipient is chosen.
  act(coach, "msg-compose-audience", {{"kind", "custom"}});
  act(coach, "msg-compose-submit", {{"content", "Pour Léo"}}, "submit");
  EXPECT_NE(coach.html().find("Choisis au moins un destinataire."), std::string::npos);
  // "Tout cocher" takes the players who can read it: Léo has an account, Tom has none.
  act(coach, "msg-compose-all", {{"checked", "true"}});
  EXPECT_NE(coach.html().find("1 joueur(s)"), std::string::npos);
  act(coach, "msg-compose-submit", {{"content", "Pour Léo"}}, "submit");
  ASSERT_TRUE(until([&] { return player.html().find("Pour Léo") != std::string::npos; }));

  act(player, "msg-tab", {{"tab", "dm"}});
  act(player, "msg-dm-new");
  ASSERT_TRUE(until([&] { return player.html().find("id=\"dm-thread\"") != std::string::npos; }));
  // 2001 characters is one over the 2000 allowed by the toast's message.
  act(player, "msg-dm-send", {{"content", std::string(2001, 'a')}}, "submit");
  said = toasts(player);
  EXPECT_NE(std::find(said.begin(), said.end(), "Message trop long : 2 000 caractères au plus."),
            said.end());
}

TEST_F(MessagesPageTest, AMessageWrittenOfflineIsPendingThenArrivesOnce) {
  act(player, "msg-tab", {{"tab", "dm"}});
  act(player, "msg-dm-new");
  ASSERT_TRUE(until([&] { return player.html().find("id=\"dm-thread\"") != std::string::npos; }));
  act(player, "msg-dm-send", {{"content", "Bonjour <coach>"}}, "submit");
  act(coach, "msg-tab", {{"tab", "dm"}});
  ASSERT_TRUE(until([&] { return coach.html().find("dm-row unread") != std::string::npos; }))
      << coach.html();
  EXPECT_NE(coach.html().find("Bonjour &lt;coach&gt;"), std::string::npos);

  // The network can only be cut through the concrete cloud client, so the test requires that the
  // core's cloud is one.
  auto* client = dynamic_cast<CloudClient*>(player.core().cloud());
  ASSERT_NE(client, nullptr);
  // Gives both devices time to finish what is in flight, so only the next message is written
  // offline.
  settle();
  client->suspendNetwork();
  act(player, "msg-dm-send", {{"content", "Je serai absent samedi"}}, "submit");
  // Only the player's scheduler runs here; the coach's page stays as it was.
  player.page.scheduler.runPending();  // the cloud client's local answer, without the network
  const std::string page = player.html();
  EXPECT_NE(page.find("Je serai absent samedi"), std::string::npos) << "shown at once";
  // The `pending` class marks a message shown locally that the service has not confirmed yet.
  EXPECT_NE(page.find("dm-msg mine pending"), std::string::npos);

  // Meanwhile the coach answers: neither message may be lost when the two meet.
  const std::string conversation = [&] {
    const std::string html = coach.html();
    const auto at = html.find("data-id=\"", html.find("dm-row"));
    return html.substr(at + 9, html.find('"', at + 9) - at - 9);
  }();
  act(coach, "msg-dm-open", {{"id", conversation}});
  // The coach writes into the same conversation while the player is offline, so the two writes
  // must merge.
  act(coach, "msg-dm-send", {{"content", "Bien reçu"}}, "submit");

  client->resumeNetwork();
  ASSERT_TRUE(until([&] {
    const std::string html = coach.html();
    return html.find("Je serai absent samedi") != std::string::npos &&
           html.find("Bien reçu") != std::string::npos;
  })) << coach.html();
  ASSERT_TRUE(until([&] {
    const std::string html = player.html();
    // No "pending" left anywhere on the player's page means the offline message was confirmed.
    return html.find("Bien reçu") != std::string::npos && html.find("pending") == std::string::npos;
  })) << player.html();

  const Json stored = cloud.storedFields("clubs/c1/teams/t1/app/messages/requests/" + conversation);
  const Json replies = stored["replies"]["arrayValue"]["values"];
  // Three replies are expected: the first message, the offline one and the coach's. The offline
  // one must be stored exactly once, with no duplicate when the network comes back.
  ASSERT_EQ(replies.size(), 3u) << stored.dump();
  int absent = 0;
  for (const Json& r : replies)
    absent += r["mapValue"]["fields"]["content"]["stringValue"] == "Je serai absent samedi";
  EXPECT_EQ(absent, 1);
}

TEST_F(MessagesPageTest, FilesTravelWithAnnouncementsAndConversations) {
  // Builds a picked-file payload as the page sends it: name, empty type, byte size and base64
  // data.
  const auto file = [](const std::string& name, const std::string& bytes) {
    return Json{{"file", {{"name", name}, {"type", ""}, {"size", bytes.size()},
                          {"data", base64Encode(bytes)}}}};
  };
  const auto said = [&](Device& d, const std::string& text) {
    const auto all = toasts(d);
    return std::find(all.begin(), all.end(), text) != all.end();
  };

  act(coach, "msg-compose-open");
  act(coach, "msg-compose-file",
      {{"file", {{"name", "match.mp4"}, {"size", 26'214'401}, {"tooLarge", true}}}}, "change");
  EXPECT_TRUE(said(coach, "« match.mp4 » dépasse 25 Mo."));
  act(coach, "msg-compose-file", file("plan de jeu.pdf", "%PDF-1.4 " + std::string(3000, 'x')),
      "change");
  // While it uploads, the file is listed with "envoi…"; once its address is known, its size
  // replaces that text.
  EXPECT_NE(coach.html().find("envoi…"), std::string::npos) << "listed while it uploads";
  ASSERT_TRUE(until([&] { return coach.html().find("3 Ko") != std::string::npos; }))
      << coach.html();
  act(coach, "msg-compose-submit", {{"content", "Le plan"}}, "submit");
  // The player's list row shows the attachment count before the detail is opened.
  ASSERT_TRUE(until([&] { return player.html().find("📎 1") != std::string::npos; }));
  const std::string stored = [&] {
    const Json list =
        cloud.admin("POST", cloud.docsPath("clubs/c1/teams/t1/app/messages") + ":runQuery",
                    {{"structuredQuery", {{"from", {{{"collectionId", "announcements"}}}}}}});
    const std::string name = list[0]["document"]["name"];
    return name.substr(name.rfind('/') + 1);
  }();
  act(player, "msg-open-announce", {{"id", stored}});
  std::string page = player.html();
  // The link carries the encoded storage path and a stored name with spaces replaced by
  // underscores, while the link text keeps the original file name.
  EXPECT_NE(page.find("announce_files%2Fc1%2F"), std::string::npos) << page;
  EXPECT_NE(page.find("_plan_de_jeu.pdf"), std::string::npos);
  EXPECT_NE(page.find("📎 plan de jeu.pdf</a>"), std::string::npos);

  // The player sends a picture to the staff; a document is not a picture.
  act(player, "msg-tab", {{"tab", "dm"}});
  act(player, "msg-dm-new");
  ASSERT_TRUE(until([&] { return player.html().find("id=\"dm-thread\"") != std::string::npos; }));
  // Only pictures and videos are accepted as media; a PDF is refused with a toast.
  act(player, "msg-dm-media", file("notes.pdf", "%PDF-1.4"), "change");
  EXPECT_TRUE(said(player, "Format non supporté (photo ou vidéo uniquement)."));
  act(player, "msg-dm-media", file("genou.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"),
      "change");
  act(coach, "msg-tab", {{"tab", "dm"}});
  ASSERT_TRUE(until([&] { return coach.html().find("dm-row unread") != std::string::npos; }));
  // The coach's conversation list previews a picture message with the word "Image".
  EXPECT_NE(coach.html().find("Image"), std::string::npos) << "the preview names it";

  // Without a key on the server the GIF picker says so.
  act(player, "msg-gif-open");
  // The test server has no GIF key, so the picker's search ends in the missing-key message.
  ASSERT_TRUE(until([&] {
    return player.html().find("Clé API Giphy manquante.") != std::string::npos;
  })) << player.html();
}

TEST_F(MessagesPageTest, AScheduledAnnouncementReachesOpenPagesAtItsTime) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Seeded directly as the operator, unpublished, with `publishAt` 1.5 s ahead of the test's
  // clock.
  seed({Write::set("clubs/c1/teams/t1/app/messages/announcements/later",
                   {{"authorName", "Coach"}, {"title", "Rendez-vous 18 h"}, {"content", "Salle B"},
                    {"kind", "info"}, {"action", "none"}, {"audience", {{"kind", "all"}}},
                    {"publishAt", now + 1500}, {"published", false}, {"timestamp", now + 1500}})});
  // Staff see the scheduled announcement at once, marked "Programmée"; the player must not.
  ASSERT_TRUE(until([&] { return coach.html().find("Programmée") != std::string::npos; }));
  EXPECT_EQ(player.html().find("Rendez-vous 18 h"), std::string::npos) << "not before its time";
  // Nobody reloads: the player's open page receives it when its time comes.
  ASSERT_TRUE(until([&] { return player.html().find("Rendez-vous 18 h") != std::string::npos; }));
  // Once its time has passed, the stored document reads `published` true.
  EXPECT_TRUE(cloud.storedFields("clubs/c1/teams/t1/app/messages/announcements/later")
                  ["published"]["booleanValue"]
                      .get<bool>());
}

TEST_F(MessagesPageTest, AMessageIsEditedByItsAuthorAndTakenOutByTheStaff) {
  act(player, "msg-tab", {{"tab", "dm"}});
  act(player, "msg-dm-new");
  ASSERT_TRUE(until([&] { return player.html().find("id=\"dm-thread\"") != std::string::npos; }));
  act(player, "msg-dm-send", {{"content", "Je suis malde"}}, "submit");
  // Waits for the service to confirm the message before taking its id from the page.
  ASSERT_TRUE(until([&] {
    const std::string html = player.html();
    return html.find("Je suis malde") != std::string::npos &&
           html.find("pending") == std::string::npos;
  }));
  const std::string html = player.html();
  // Takes the id of the first own message of the thread, with the same 9-character offset as
  // above.
  const auto at = html.find("data-id=\"", html.find("dm-msg mine"));
  const std::string id = html.substr(at + 9, html.find('"', at + 9) - at - 9);

  act(player, "msg-dm-message-edit", {{"id", id}});
  ASSERT_NE(player.html().find("id=\"dm-edit-input\""), std::string::npos);
  act(player, "msg-dm-message-save", {{"id", id}, {"content", "Je suis malade"}}, "submit");
  act(coach, "msg-tab", {{"tab", "dm"}});
  ASSERT_TRUE(until([&] { return coach.html().find("dm-row unread") != std::string::npos; }));
  const std::string list = coach.html();
  const auto row = list.find("data-id=\"", list.find("dm-row"));
  act(coach, "msg-dm-open", {{"id", list.substr(row + 9, list.find('"', row + 9) - row - 9)}});
  ASSERT_TRUE(until([&] { return coach.html().find("Je suis malade") != std::string::npos; }));
  // The edited message is marked "· modifié" and replaces the old text rather than being added
  // after it.
  EXPECT_NE(coach.html().find("· modifié"), std::string::npos);
  EXPECT_EQ(coach.html().find("Je suis malde"), std::string::npos) << "replaced, not added";

  // Staff moderate: the coach takes it out, and it goes from the player's thread too.
  act(coach, "msg-dm-message-delete", {{"id", id}});
  // Deletion by staff asks for confirmation; the message then disappears from the player's open
  // thread too.
  act(coach, "confirm-yes");
  ASSERT_TRUE(until([&] { return player.html().find("Je suis malade") == std::string::npos; }));
}

}  // namespace
}  // namespace troka
