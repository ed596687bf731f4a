#include <gtest/gtest.h>

#include "messaging/announcements.h"
#include "messaging/attachments.h"
#include "messaging/conversations.h"
#include "messaging/people.h"
#include "wire/message_limits.h"

namespace troka::messaging {
namespace {

constexpr std::int64_t kNow = 1'760'000'000'000;  // 2025-10-09 08:53:20 UTC
constexpr std::int64_t kHour = 3'600'000;

Viewer player7() { return {"u7", false, 7, "Léo"}; }
Viewer coach() { return {"uc", true, std::nullopt, "Coach M"}; }

TEST(PeopleTest, ReaderKeysNamesAndAccounts) {
  EXPECT_EQ(readerKey(coach()), "uc");
  EXPECT_EQ(readerKey({"", true, std::nullopt, ""}), "__coach__");
  EXPECT_EQ(readerKey({"", false, 7, ""}), "p7");
  EXPECT_EQ(readerKey({"", false, std::nullopt, ""}), "p0");

  EXPECT_EQ(myName(true, "", "", "martin"), "Coach M");
  EXPECT_EQ(myName(true, "", "", "élodie"), "Coach é");
  EXPECT_EQ(myName(true, "", "", ""), "Coach");
  EXPECT_EQ(myName(false, "Léo Martin", "Léo", ""), "Léo Martin");
  EXPECT_EQ(myName(false, "", "", ""), "Membre");

  const AccountMap map = accountMap({{"u7", "player", 7},
                                     {"u7", "player", 7},
                                     {"u7b", "player", 7},
                                     {"uc", "coach", std::nullopt},
                                     {"null", "player", 4}});
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at(7), (std::vector<std::string>{"u7", "u7b"}));
}

TEST(AnnouncementTest, VisibilityForPlayerSeven) {
  const struct {
    const char* name;
    Json doc;
    bool player;
  } kCases[] = {
      {"to everyone", {{"audience", {{"kind", "all"}}}}, true},
      {"scheduled in an hour", {{"publishAt", kNow + kHour}}, false},
      {"schedule passed", {{"publishAt", kNow - 1}}, true},
      {"convocation of everyone",
       {{"type", "convocation"}, {"matchInfo", {{"joueurIds", Json::array()}}}},
       true},
      {"convocation of 4", {{"type", "convocation"}, {"matchInfo", {{"joueurIds", {"4"}}}}}, false},
      {"convocation of 7 as a number",
       {{"type", "convocation"}, {"matchInfo", {{"joueurIds", {7}}}}},
       true},
      {"staff only", {{"audience", {{"kind", "staff"}}}}, false},
      {"custom 7", {{"audience", {{"kind", "custom"}, {"playerIds", {"7"}}}}}, true},
      {"custom 4", {{"audience", {{"kind", "custom"}, {"playerIds", {"4"}}}}}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Announcement a = readAnnouncement("a", c.doc);
    EXPECT_EQ(visibleTo(a, player7(), kNow), c.player);
    EXPECT_TRUE(visibleTo(a, coach(), kNow));
  }
  EXPECT_FALSE(
      visibleTo(readAnnouncement("a", {{"audience", {{"kind", "custom"}, {"playerIds", {"7"}}}}}),
                {"u", false, std::nullopt, ""}, kNow));
}

TEST(AnnouncementTest, FoldersUnreadAndBadges) {
  std::vector<Announcement> list;
  for (int i = 0; i < 11; ++i)
    list.push_back(readAnnouncement(std::to_string(i), {{"timestamp", kNow - i}}));
  list[0] = readAnnouncement("0", {{"readBy", {"u7"}}});
  list[1] = readAnnouncement("1", {{"archivedBy", {"u7"}}});
  list[2] = readAnnouncement("2", {{"audience", {{"kind", "staff"}}}});
  EXPECT_EQ(unreadCount(list, player7(), kNow), 8);
  EXPECT_EQ(unreadCount(list, coach(), kNow), 11);

  const Announcement ack = readAnnouncement("a", {{"action", "ack"}, {"authorUid", "uc"}});
  const Announcement answered =
      readAnnouncement("b", {{"action", "yesno"}, {"acks", {{"u7", {{"status", "no"}}}}}});
  const std::vector<Recipient> everyone = {{7, "Léo", {"u7"}}, {4, "Tom", {"u4"}}};
  EXPECT_TRUE(inFolder(ack, Folder::kTodo, player7(), {}));
  EXPECT_FALSE(inFolder(answered, Folder::kTodo, player7(), {}));
  EXPECT_TRUE(inFolder(answered, Folder::kTodo, coach(), everyone));  // Tom has not answered
  EXPECT_FALSE(inFolder(answered, Folder::kTodo, coach(), {{7, "Léo", {"u7"}}}));
  // Without an account a player is asked nothing: there is nowhere to keep his answer.
  EXPECT_FALSE(inFolder(ack, Folder::kTodo, {"", false, 7, "Léo"}, {}));
  EXPECT_TRUE(inFolder(ack, Folder::kSent, coach(), {}));
  EXPECT_FALSE(inFolder(ack, Folder::kSent, player7(), {}));
  EXPECT_TRUE(inFolder(list[1], Folder::kArchived, player7(), {}));
  EXPECT_FALSE(inFolder(list[1], Folder::kInbox, player7(), {}));
}

TEST(AnnouncementTest, RecipientsAndReadStats) {
  const std::vector<RosterEntry> roster = {{4, "Tom"}, {7, "Léo"}, {9, "Noé"}, {12, "Sam"}};
  const AccountMap accounts = {{4, {"u4"}}, {7, {"u7", "u7b"}}, {12, {"u12"}}};  // 9 has no account
  const Announcement all = readAnnouncement("a", {{"readBy", {"u7b", "uc"}}});
  const ReadStats stats = readStats(all, recipients(all, roster, accounts));
  EXPECT_EQ(stats.total, 3);
  EXPECT_EQ(stats.read, 1);
  EXPECT_EQ(stats.percent(), 33);
  EXPECT_EQ(stats.missing, (std::vector<std::string>{"Tom", "Sam"}));

  const Announcement custom =
      readAnnouncement("b", {{"audience", {{"kind", "custom"}, {"playerIds", {"12", "9"}}}}});
  ASSERT_EQ(recipients(custom, roster, accounts).size(), 1u);
  EXPECT_EQ(recipients(custom, roster, accounts)[0].playerId, 12);
  EXPECT_TRUE(
      recipients(readAnnouncement("c", {{"audience", {{"kind", "staff"}}}}), roster, accounts)
          .empty());
}

TEST(AnnouncementTest, PeriodsAndOrder) {
  // Noon UTC on a Thursday, 9 October 2025, in Paris (UTC+2).
  const std::int64_t now = 1'760'011'200'000;
  const struct {
    std::int64_t at;
    Period expected;
  } kCases[] = {{now - kHour, Period::kToday},
                {now - 15 * kHour, Period::kThisWeek},  // 23:00 the day before, Paris time
                {now - 8 * 24 * kHour, Period::kLastWeek},
                {now - 16 * 24 * kHour, Period::kOlder},  // 23 September
                {now - 15 * 24 * kHour + 20 * kHour, Period::kLastWeek}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(periodOf(c.at, now, 120), c.expected);
  }
  EXPECT_EQ(dayMonthTime(now, 120), "09/10 14:00");

  const auto list = orderedForList(
      {readAnnouncement("old", {{"timestamp", 1}, {"pinned", true}}),
       readAnnouncement("new", {{"timestamp", 3}}), readAnnouncement("mid", {{"timestamp", 2}})},
      true);
  EXPECT_EQ(list[0].id, "old");
  EXPECT_EQ(list[1].id, "new");
}

TEST(AnnouncementTest, DraftChecksAndDocument) {
  Draft draft;
  EXPECT_EQ(draftProblem(draft)->second, "Le contenu de l'annonce est vide.");
  draft.content = "Match à 20 h";
  draft.audience = "custom";
  EXPECT_EQ(draftProblem(draft)->second, "Choisis au moins un destinataire.");
  draft.playerIds = {"7"};
  EXPECT_FALSE(draftProblem(draft));
  draft.content = std::string(kMaxAnnouncementChars, 'a');
  EXPECT_FALSE(draftProblem(draft));
  draft.content += "é";
  EXPECT_EQ(draftProblem(draft)->second, "Annonce trop longue : 10 000 caractères au plus.");

  draft.content = "x";
  draft.publishAt = kNow + kHour;
  Json doc = announcementDocument(draft, "Coach", "uc", kNow);
  EXPECT_EQ(doc["published"], false);
  EXPECT_EQ(doc["timestamp"], kNow + kHour);
  EXPECT_EQ(doc["audience"]["playerIds"], Json::array({"7"}));
  draft.publishAt = kNow;  // not in the future: published now
  doc = announcementDocument(draft, "Coach", "uc", kNow);
  EXPECT_EQ(doc["published"], true);
  EXPECT_TRUE(doc["publishAt"].is_null());
}

TEST(ConversationTest, UnreadOnEachSide) {
  const auto conv = [](Json replies, bool readByCoach, int staffSeen, int playerSeen) {
    return readConversation("c", {{"replies", std::move(replies)},
                                  {"readByCoach", readByCoach},
                                  {"staffSeenCount", staffSeen},
                                  {"readByPlayer", playerSeen}});
  };
  const Json fromPlayer = {{"fromCoach", false}, {"at", 3}};
  const Json fromStaff = {{"fromCoach", true}, {"at", 2}};
  const Json three = Json::array({{{"fromCoach", false}, {"at", 1}}, fromStaff, fromPlayer});
  const struct {
    const char* name;
    Conversation c;
    bool staff, player;
  } kCases[] = {
      {"empty", conv(Json::array(), false, 0, 0), false, false},
      {"3 replies, staff saw 2", conv(three, true, 2, 0), true, false},
      {"3 replies, staff saw 3", conv(three, true, 3, 0), false, false},
      {"never opened by staff", conv(three, false, 3, 0), true, false},
      {"staff wrote last",
       conv(Json::array({fromPlayer, {{"fromCoach", true}, {"at", 9}}}), true, 2, 1), false, true},
      {"player saw it",
       conv(Json::array({fromPlayer, {{"fromCoach", true}, {"at", 9}}}), true, 2, 2), false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unreadFor(c.c, true), c.staff);
    EXPECT_EQ(unreadFor(c.c, false), c.player);
  }
  const Conversation seen = conv(three, true, 2, 0);
  EXPECT_EQ(*seenFields(seen, true), (Json{{"readByCoach", true}, {"staffSeenCount", 3}}));
  EXPECT_FALSE(seenFields(conv(three, true, 3, 3), true));
  EXPECT_EQ(*seenFields(seen, false), (Json{{"readByPlayer", 3}}));
}

TEST(ConversationTest, OrderRightsAndTexts) {
  const std::vector<Conversation> list =
      ordered({readConversation("a", {{"timestamp", 5}, {"senderUid", "u7"}}),
               readConversation("b", {{"timestamp", 1}, {"lastMessageAt", 9}, {"targetUid", "u4"}}),
               readConversation("a", {{"timestamp", 99}})});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, "b");
  EXPECT_EQ(playerConversation(list, "u7")->id, "a");
  EXPECT_FALSE(playerConversation(list, "u4"));  // addressed to him, not opened by him
  EXPECT_EQ(conversationWith(list, {"u9", "u4"})->id, "b");
  EXPECT_TRUE(mayDelete(list[1], player7()));
  EXPECT_FALSE(mayDelete(list[0], player7()));
  EXPECT_TRUE(mayDelete(list[0], coach()));

  EXPECT_EQ(messageProblem("  \n")->second, "Envoi impossible.");
  EXPECT_FALSE(messageProblem(std::string(kMaxMessageChars, 'a')));
  EXPECT_EQ(messageProblem(std::string(kMaxMessageChars + 1, 'a'))->second,
            "Message trop long : 2 000 caractères au plus.");
  EXPECT_EQ(firstCharacters("éèà", 2), "éè");
  // A message written offline earlier than one already stored sits at its own time.
  const Conversation c = readConversation(
      "c", {{"replies", {{{"id", "late"}, {"at", 5}}, {{"id", "early"}, {"at", 2}}}}});
  EXPECT_EQ(c.replies[0].id, "early");
}

TEST(AttachmentTest, PathsSizesKindsAndAddresses) {
  EXPECT_EQ(attachmentPath("c1", 1700000000000, "ab12", "plan de jeu (v2).pdf"),
            "announce_files/c1/1700000000000_ab12_plan_de_jeu__v2_.pdf");
  EXPECT_EQ(attachmentPath("c1", 1, "r", "../../etc/passwd"), "announce_files/c1/1_r_.._.._etc_passwd")
      << "no slash survives";
  EXPECT_EQ(mediaPath("c1", 5, "r", "IMG_01.JPEG", "image"), "chat_media/c1/5_r.jpeg");
  EXPECT_EQ(mediaPath("c1", 5, "r", "clip", "video"), "chat_media/c1/5_r.mp4");
  EXPECT_EQ(mediaPath("c1", 5, "r", "a.b/c", "image"), "chat_media/c1/5_r.jpg");

  const struct {
    std::int64_t bytes;
    const char* text;
  } kSizes[] = {{2048, "2 Ko"}, {1'572'864, "1.5 Mo"}, {1'048'576, "1024 Ko"}, {26'214'400, "25.0 Mo"}};
  for (const auto& c : kSizes) EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;

  EXPECT_EQ(mediaKind("image/gif"), "image");
  EXPECT_EQ(mediaKind("video/quicktime"), "video");
  EXPECT_EQ(mediaKind("image/svg+xml"), std::nullopt) << "a picture that can carry script";
  EXPECT_EQ(mediaKind("application/pdf"), std::nullopt);

  EXPECT_TRUE(openableAddress("https://x/a.png"));
  EXPECT_FALSE(openableAddress("javascript:alert(1)"));
  EXPECT_FALSE(openableAddress("data:text/html,x"));

  const Announcement a = readAnnouncement(
      "a", {{"attachments", Json::array({{{"name", "plan.pdf"}, {"url", "https://s/p"}, {"size", 10}},
                                         {{"name", "sans adresse"}},
                                         "n'importe quoi"})}});
  ASSERT_EQ(a.attachments.size(), 1u);
  EXPECT_EQ(a.attachments[0].size, 10);
}

}  // namespace
}  // namespace troka::messaging
