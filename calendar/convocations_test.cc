/*
 * Tests the pure convocation helpers on documents built the way the app builds them. convocation()
 * sends a form through convocationAnnouncement and readConvocation, so each test starts from match
 * 77 against PAU. Alice (4) and Bruno (7) are convened; Chloé (9) is on the roster but not
 * convened. reply() leaves out playerId when given none, standing for answers stored without it.
 */
#include "calendar/convocations.h"

#include <gtest/gtest.h>

namespace troka::calendar {
namespace {

const std::vector<Player> kRoster = {{4, "Alice"}, {7, "Bruno"}, {9, "Chloé"}};

Convocation convocation(Json replies) {
  ConvocationForm form{"77", "PAU", "Domicile", "", "2025-10-12T20:30", "", "", "", {{4, "Alice"}, {7, "Bruno"}}};
  Json doc = convocationAnnouncement(form, 1000);
  doc["replies"] = std::move(replies);
  return *readConvocation("a1", doc);
}

Json reply(const char* author, const char* content, const char* playerId = "") {
  Json r = {{"authorName", author}, {"content", content}, {"date", "12/10 10:00"}};
  if (*playerId) r["playerId"] = playerId;
  return r;
}

TEST(ConvocationsTest, AnsweringAgainReplacesOnlyThatAnswer) {
  Json replies = Json::array({reply("Coach B", "On se retrouve à 19h"), reply("Bruno", "Absent", "7")});

  replies = withAnswer(replies, {"Alice", "Absent", "12/10 10:01", "4"});
  replies = withAnswer(replies, {"Alice", "Present", "12/10 10:02", "4"});

  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0]["content"], "On se retrouve à 19h");
  // Alice's two answers leave one entry: the first was appended as third, the second replaced it,
  // and the comment stays first.
  EXPECT_EQ(replies[2]["content"], "Present");
  EXPECT_EQ(replies[2]["playerId"], "4");
  const Convocation c = convocation(replies);
  EXPECT_EQ(answerOf(c, kRoster[0]), true);
  EXPECT_EQ(answerOf(c, kRoster[1]), false);
}

TEST(ConvocationsTest, CountsOnlyAnswersOfConvenedPlayers) {
  // A comment, a staff reply, an answer by name from older data, and one from a player not convened.
  const Convocation c = convocation(Json::array({reply("Alice", "Présent ce soir ?"), reply("Coach B", "Present"),
                                                 reply("bruno", "ABSENT"), reply("Chloé", "Present", "9")}));

  const Counts n = countAnswers(c, kRoster);

  // total counts joueurIds (4 and 7). Only "bruno"/"ABSENT" counts, matched by folded name since
  // it has no playerId. Alice's question is a comment, Coach B is not on the roster, and Chloé is
  // not convened.
  EXPECT_EQ(n.total, 2);
  EXPECT_EQ(n.answered, 1);
  EXPECT_EQ(n.no, 1);
  EXPECT_TRUE(convened(c, 4));
  EXPECT_FALSE(convened(c, 9));
}

TEST(ConvocationsTest, SquadLeavesOutAbsentPlayers) {
  const Convocation c = convocation(Json::array({reply("Bruno", "Absent", "7")}));

  const SquadPick pick = squadFromConvocation(c, kRoster);

  // Bruno answered Absent and Chloé is not in joueurs, so only Alice (4) is picked.
  EXPECT_EQ(pick.squad, std::vector<int>{4});
  EXPECT_EQ(pick.absent, 1);
}

TEST(ConvocationsTest, LookupPrefersTheMatchIdThenTheNewestForTheOpponent) {
  Convocation home = convocation(Json::array()), away = home, other = home;
  home.matchId = "77";
  home.timestamp = 1;
  away.matchId = "88";
  away.timestamp = 2;
  other.matchId = "";
  other.opponent = "NICE";
  const std::vector<Convocation> all = {home, away, other};

  EXPECT_EQ(convocationFor(all, "77", "PAU")->matchId, "77");
  // No convocation carries 99, so the opponent decides. home (timestamp 1) and away (2) both read
  // PAU once trimmed and folded, and the newer one, 88, wins. other keeps timestamp 1000 but names
  // NICE.
  EXPECT_EQ(convocationFor(all, "99", " pau ")->matchId, "88");
  EXPECT_EQ(convocationFor(all, "99", "LYON"), nullptr);
  EXPECT_EQ(convocationFor(all, "", ""), nullptr);
}

TEST(ConvocationsTest, SendingChecksAndDocument) {
  ConvocationForm form{"77", "PAU", "Extérieur", "", "", "", "", "", {}};
  EXPECT_EQ(checkConvocation(form), ConvocationProblem::kNoDateTime);
  form.datetimeIso = "2025-10-12T20:30";
  EXPECT_EQ(checkConvocation(form), ConvocationProblem::kNoPlayer);
  form.players = {{4, "Alice"}};
  EXPECT_EQ(checkConvocation(form), ConvocationProblem::kNone);

  const Json doc = convocationAnnouncement(form, 5);
  EXPECT_EQ(doc["title"], "Convocation — vs PAU");
  EXPECT_EQ(doc["matchInfo"]["type"], "Match");
  EXPECT_EQ(doc["matchInfo"]["joueurIds"], Json::array({"4"}));
  EXPECT_EQ(doc["matchInfo"]["joueurs"], Json::array({"Alice"}));
  EXPECT_EQ(readConvocation("x", {{"type", "info"}}), std::nullopt);
}

}  // namespace
}  // namespace troka::calendar
