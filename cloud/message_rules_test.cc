/*
 * Checks the message rules end to end through checkAccess on real request paths, rather than by
 * calling messageWriteAllowed directly. Each test builds stored and resulting documents in wire
 * form, resolves callers against a small fixed membership table, and compares each verdict with a
 * table of expected results. The last test drives unreadRecipients with the same membership facts
 * to check whom a reminder reaches.
 */
#include "cloud/message_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cloud/rules.h"

namespace troka::cloud {
namespace {

// These helpers build values in wire form, each one typed by its key (stringValue, booleanValue,
// arrayValue, mapValue), which is the form `before` and `after` take in the rules.
Json str(const std::string& s) { return {{"stringValue", s}}; }
Json boolean(bool b) { return {{"booleanValue", b}}; }
Json list(std::vector<Json> items) {
  // An empty list is written as an arrayValue with no values key, so the rules also meet that
  // shape of empty array, as archivedBy does in the announcement fixture.
  return items.empty() ? Json{{"arrayValue", Json::object()}}
                       : Json{{"arrayValue", {{"values", items}}}};
}
Json map(Json fields) { return {{"mapValue", {{"fields", fields}}}}; }
// Builds one reply or conversation message: authorUid and fromCoach are the fields the rules
// compare with the caller, and content is what the length bound measures.
Json message(const std::string& id, const std::string& uid, bool fromCoach,
             const std::string& content = "Salut") {
  return map({{"id", str(id)},
              {"authorUid", str(uid)},
              {"fromCoach", boolean(fromCoach)},
              {"content", str(content)}});
}

// Club c1, team t1: coach "coa", players "pla" (7) and "pl2" (4), the demonstration "dem", and
// "co2" who coaches t2 only. Club c2 has its own admin "ad2".
const std::map<std::string, Json> kMembers = {
    {"c1/coa", {{"role", str("coach")}, {"teamIds", list({str("t1")})}}},
    {"c1/co2", {{"role", str("coach")}, {"teamIds", list({str("t2")})}}},
    {"c1/pla",
     {{"role", str("player")},
      {"memberships",
       list({map({{"teamId", str("t1")}, {"role", str("player")}, {"playerId", str("7")}})})}}},
    {"c1/pl2",
     {{"role", str("player")},
      {"memberships",
       list({map({{"teamId", str("t1")}, {"role", str("player")}, {"playerId", str("4")}})})}}},
    {"c1/dem", {{"role", str("demo")}}},
    {"c2/ad2", {{"role", str("admin")}}},
};

// Resolves a caller keyed by club and uid. An unknown pair passes a null member document to
// fromDocuments, and no club document is ever given. For example, ad2 is stored under c2, so every
// c1 path looks up "c1/ad2" and finds nothing.
MemberFacts lookup(const std::string& club, const std::string& uid) {
  auto it = kMembers.find(club + "/" + uid);
  return MemberFacts::fromDocuments(uid, it == kMembers.end() ? nullptr : &it->second, nullptr);
}

// Only uid is set on the caller, and the empty uid of the signed-out rows goes through unchanged.
bool allowed(const std::string& uid, const std::string& path, Operation op, const Json* before,
             const Json* after) {
  Caller caller;
  caller.uid = uid;
  return checkAccess({caller, path, op, before, after}, lookup);
}

constexpr Operation G = Operation::kGet, L = Operation::kList, C = Operation::kCreate,
                    U = Operation::kUpdate, D = Operation::kDelete;
// Every announcement and conversation row targets team t1 of club c1, so co2 and ad2 are outsiders
// by the path alone.
const std::string kAnnouncement = "clubs/c1/teams/t1/app/messages/announcements/a1";
const std::string kRequest = "clubs/c1/teams/t1/app/messages/requests/r1";

// Each row: who, what, and the expected verdict, for the five kinds of caller: staff of the team,
// its players (the author and another), the staff of another team, the demonstration account,
// another club's admin and nobody signed in.
TEST(MessageRulesTest, Announcements) {
  // The stored announcement serves as `before` for each update and delete. coa has already read it
  // and owns its one reply, which gives the player rows someone else's entries to leave alone.
  const Json stored = {
      {"title", str("Match")},
      {"content", str("RDV 19 h")},
      {"action", str("ack")},
      {"readBy", list({str("coa")})},
      {"archivedBy", list({})},
      {"acks", map(Json::object())},
      {"replies",
       list({map({{"id", str("c1")}, {"authorUid", str("coa")}, {"content", str("Merci")}})})}};
  // Copies the stored document and replaces one field, so each variant differs from `before` in
  // exactly that field and each verdict can be pinned to it.
  const auto with = [&](const char* name, Json value) {
    Json out = stored;
    out[name] = std::move(value);
    return out;
  };
  const Json readByPla = with("readBy", list({str("coa"), str("pla")}));
  const Json readByPl2 = with("readBy", list({str("coa"), str("pl2")}));
  const Json unreadCoach = with("readBy", list({}));
  const Json archived = with("archivedBy", list({str("pla")}));
  const Json ackPla = with("acks", map({{"pla", map({{"status", str("yes")}})}}));
  const Json ackPl2 = with("acks", map({{"pl2", map({{"status", str("yes")}})}}));
  // Keeps the coach's reply at index 0 and appends one more. commentForged has the same shape with
  // pl2 as author, so only authorUid separates the allowed row from the refused one.
  const Json commentPla = with(
      "replies", list({stored["replies"]["arrayValue"]["values"][0], message("c2", "pla", false)}));
  const Json commentForged = with(
      "replies", list({stored["replies"]["arrayValue"]["values"][0], message("c2", "pl2", false)}));
  const Json commentErased = with("replies", list({}));
  const Json retitled = with("title", str("Autre"));
  // 2000 and 2001 characters sit on either side of the comment bound. The body of 10001 characters
  // is refused even for staff, because the bounds hold for every caller.
  const Json tooLong = with("replies", list({stored["replies"]["arrayValue"]["values"][0],
                                             message("c2", "pla", false, std::string(2001, 'a'))}));
  const Json longest = with("replies", list({stored["replies"]["arrayValue"]["values"][0],
                                             message("c2", "pla", false, std::string(2000, 'a'))}));
  const Json hugeByCoach = with("content", str(std::string(10001, 'a')));

  const struct {
    const char* name;
    const char* uid;
    Operation op;
    const Json* after;
    bool expected;
  } kCases[] = {
      {"staff reads", "coa", G, nullptr, true},
      {"player reads", "pla", G, nullptr, true},
      {"player lists", "pla", L, nullptr, true},
      {"other team's coach reads", "co2", G, nullptr, false},
      {"other club reads", "ad2", G, nullptr, false},
      {"signed out reads", "", G, nullptr, false},
      {"staff publishes", "coa", C, &stored, true},
      {"player publishes", "pla", C, &stored, false},
      {"demonstration publishes", "dem", C, &stored, false},
      {"other team's coach publishes", "co2", C, &stored, false},
      {"signed out publishes", "", C, &stored, false},
      {"staff retitles", "coa", U, &retitled, true},
      {"staff deletes", "coa", D, nullptr, true},
      {"player deletes", "pla", D, nullptr, false},
      {"player retitles", "pla", U, &retitled, false},
      {"player marks read", "pla", U, &readByPla, true},
      {"player marks another read", "pla", U, &readByPl2, false},
      {"player removes the coach's mark", "pla", U, &unreadCoach, false},
      {"player archives for himself", "pla", U, &archived, true},
      {"player answers", "pla", U, &ackPla, true},
      {"player answers for another", "pla", U, &ackPl2, false},
      {"player comments", "pla", U, &commentPla, true},
      {"player comments as another", "pla", U, &commentForged, false},
      {"player erases the coach's comment", "pla", U, &commentErased, false},
      {"staff moderate a comment", "coa", U, &commentErased, true},
      {"a comment of 2000 characters", "pla", U, &longest, true},
      {"a comment of 2001 characters", "pla", U, &tooLong, false},
      {"staff's too long body", "coa", U, &hugeByCoach, false},
      {"demonstration marks read", "dem", U, &readByPla, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only updates and deletes carry the stored document. A list targets the collection path
    // rather than a document, and gets and creates pass no `before`.
    const bool stores = c.op == U || c.op == D;
    EXPECT_EQ(
        allowed(c.uid, c.op == L ? "clubs/c1/teams/t1/app/messages/announcements" : kAnnouncement,
                c.op, stores ? &stored : nullptr, c.after),
        c.expected);
  }
}

TEST(MessageRulesTest, ConversationsBetweenAPlayerAndTheStaff) {
  // A conversation pla opened himself. readByPlayer is written as a string inside integerValue, as
  // the other integers in these fixtures are.
  const Json opened = {{"senderUid", str("pla")},
                       {"fromCoach", boolean(false)},
                       {"subject", str("Message au staff")},
                       {"replies", list({})},
                       {"readByCoach", boolean(false)},
                       {"readByPlayer", Json{{"integerValue", "0"}}}};
  // Unlike the announcement helper, this one takes its base by value, so variants can derive from
  // either opened or toPla.
  const auto with = [&](Json base, const char* name, Json value) {
    base[name] = std::move(value);
    return base;
  };
  const Json openedAsAnother = with(opened, "senderUid", str("pl2"));
  const Json openedAsStaff = with(opened, "fromCoach", boolean(true));
  // A conversation staff opened to pla: pla takes part through targetUid, not senderUid.
  const Json toPla = {{"senderUid", str("coa")},
                      {"targetUid", str("pla")},
                      {"fromCoach", boolean(true)},
                      {"replies", list({message("m1", "coa", true)})}};
  const Json plaWrites = with(opened, "replies", list({message("m1", "pla", false)}));
  const Json plaWritesAsCoach = with(opened, "replies", list({message("m1", "pla", true)}));
  const Json plaAnswers =
      with(toPla, "replies", list({message("m1", "coa", true), message("m2", "pla", false)}));
  // Changes only the content of the staff's message and keeps its id and author, showing that a
  // player may not edit what others wrote, even in place.
  const Json plaEditsCoach = with(toPla, "replies", list({message("m1", "coa", true, "Autre")}));
  const Json plaSeen = with(toPla, "readByPlayer", Json{{"integerValue", "1"}});
  // pla flips readByCoach, the staff's own flag, so this row is refused while the readByPlayer row
  // is allowed.
  const Json plaMarksStaffSeen = with(toPla, "readByCoach", boolean(true));
  // pl2 writes under his own uid in a conversation between coa and pla. Signing as himself is not
  // enough, because he is on neither side.
  const Json pl2Writes =
      with(toPla, "replies", list({message("m1", "coa", true), message("m2", "pl2", false)}));
  const Json coachWrites = with(opened, "replies", list({message("m1", "coa", true)}));
  const Json tooLong =
      with(opened, "replies", list({message("m1", "pla", false, std::string(2001, 'x'))}));

  const struct {
    const char* name;
    const char* uid;
    Operation op;
    const Json* before;
    const Json* after;
    bool expected;
  } kCases[] = {
      {"player opens his own", "pla", C, nullptr, &opened, true},
      {"player opens one as another", "pla", C, nullptr, &openedAsAnother, false},
      {"player opens one as staff", "pla", C, nullptr, &openedAsStaff, false},
      {"staff open one", "coa", C, nullptr, &toPla, true},
      {"other team's coach opens one", "co2", C, nullptr, &toPla, false},
      {"other club opens one", "ad2", C, nullptr, &toPla, false},
      {"signed out opens one", "", C, nullptr, &opened, false},
      {"demonstration opens one", "dem", C, nullptr, &opened, false},
      {"player writes in his own", "pla", U, &opened, &plaWrites, true},
      {"player signs a message as staff", "pla", U, &opened, &plaWritesAsCoach, false},
      {"player answers the staff", "pla", U, &toPla, &plaAnswers, true},
      {"player edits the staff's message", "pla", U, &toPla, &plaEditsCoach, false},
      {"player marks his seen count", "pla", U, &toPla, &plaSeen, true},
      {"player marks the staff's seen flag", "pla", U, &toPla, &plaMarksStaffSeen, false},
      {"another player writes in it", "pl2", U, &toPla, &pl2Writes, false},
      {"staff write in it", "coa", U, &opened, &coachWrites, true},
      {"a message of 2001 characters", "pla", U, &opened, &tooLong, false},
      {"player deletes his own", "pla", D, &opened, nullptr, true},
      {"player deletes one opened to him", "pla", D, &toPla, nullptr, false},
      {"another player deletes it", "pl2", D, &opened, nullptr, false},
      {"staff delete it", "coa", D, &opened, nullptr, true},
      {"staff read it", "coa", G, &opened, nullptr, true},
      {"the player who opened it reads it", "pla", G, &opened, nullptr, true},
      {"another player reads it", "pl2", G, &opened, nullptr, false},
      {"other club reads", "ad2", G, nullptr, nullptr, false},
      {"signed out reads", "", G, nullptr, nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row carries its own `before`, which is null for creates and for reads of a conversation
    // that does not exist.
    EXPECT_EQ(allowed(c.uid, kRequest, c.op, c.before, c.after), c.expected);
  }
}

// A player lists and opens only the conversations he takes part in; staff see them all.
TEST(MessageRulesTest, APlayerReadsOnlyHisConversations) {
  const Json his = {{"senderUid", str("pla")}};
  const Json toHim = {{"senderUid", str("coa")}, {"targetUid", str("pla")}};
  const Json other = {{"senderUid", str("pl2")}};
  // Builds a listing filtered by equality on one field, the shape of query a player needs. parent
  // and collectionId name the requests collection of t1.
  const auto query = [](const std::string& field, const std::string& uid) {
    Query q;
    q.parent = "clubs/c1/teams/t1/app/messages";
    q.collectionId = "requests";
    QueryFilter f;
    f.kind = QueryFilter::Kind::kField;
    f.field = {field};
    f.op = "EQUAL";
    f.value = str(uid);
    q.where = f;
    return q;
  };
  // unfiltered is a default Query with no where clause. Both it and a null query are refused to a
  // player, because nothing keeps the listing to his own conversations.
  const Query mine = query("senderUid", "pla"), addressed = query("targetUid", "pla"),
              others = query("senderUid", "pl2"), unfiltered;
  const std::string list = "clubs/c1/teams/t1/app/messages/requests";
  const auto read = [&](const char* uid, const std::string& path, Operation op, const Json* stored,
                        const Query* q) {
    Caller caller;
    caller.uid = uid;
    AccessRequest request{caller, path, op, stored, nullptr, q};
    return checkAccess(request, lookup);
  };
  EXPECT_TRUE(read("pla", kRequest, G, &his, nullptr));
  EXPECT_TRUE(read("pla", kRequest, G, &toHim, nullptr));
  EXPECT_FALSE(read("pla", kRequest, G, &other, nullptr));
  // A get with no stored document is refused to a player, since nothing shows that he takes part.
  EXPECT_FALSE(read("pla", kRequest, G, nullptr, nullptr));
  EXPECT_TRUE(read("pla", list, L, nullptr, &mine));
  EXPECT_TRUE(read("pla", list, L, nullptr, &addressed));
  EXPECT_FALSE(read("pla", list, L, nullptr, &others));
  EXPECT_FALSE(read("pla", list, L, nullptr, &unfiltered));
  EXPECT_FALSE(read("pla", list, L, nullptr, nullptr));
  EXPECT_TRUE(read("coa", list, L, nullptr, nullptr));
  EXPECT_TRUE(read("coa", kRequest, G, &other, nullptr));
  // co2 is refused even with pla's filter: the filter narrows what a player of t1 may list, but it
  // does not admit someone who is neither staff nor player of t1.
  EXPECT_FALSE(read("co2", list, L, nullptr, &mine));
  // A player lists announcements without any query, unlike requests.
  EXPECT_TRUE(read("pla", "clubs/c1/teams/t1/app/messages/announcements", L, nullptr, nullptr));
}

// Whom a reminder goes to: the linked players the announcement addresses who have not opened it.
TEST(MessageRulesTest, AReminderCountsTheAddressedPlayersWhoHaveNotRead) {
  // The expected lists follow the order of the members, because EXPECT_EQ compares the vectors
  // element by element.
  std::vector<std::pair<std::string, MemberFacts>> members;
  for (const char* uid : {"coa", "co2", "pla", "pl2", "dem"})
    members.emplace_back(uid, lookup("c1", uid));
  // coa and co2 never appear: only players linked to a roster player of t1 count, and dem has no
  // membership. "one has read" names no audience, so it reaches every player but pla. "chosen
  // players" names playerId 7, which only pla holds, and the convocation of number 4 reaches only
  // pl2.
  const struct {
    const char* name;
    Json fields;
    std::vector<std::string> expected;
  } kCases[] = {
      {"everyone", {{"audience", map({{"kind", str("all")}})}}, {"pla", "pl2"}},
      {"one has read", {{"readBy", list({str("pla"), str("coa")})}}, {"pl2"}},
      {"chosen players",
       {{"audience", map({{"kind", str("custom")}, {"playerIds", list({str("7")})}})}},
       {"pla"}},
      {"staff only", {{"audience", map({{"kind", str("staff")}})}}, {}},
      {"a convocation of everyone",
       {{"type", str("convocation")}, {"matchInfo", map({{"joueurIds", list({})}})}},
       {"pla", "pl2"}},
      {"a convocation of number 4",
       {{"type", str("convocation")},
        {"matchInfo", map({{"joueurIds", list({Json{{"integerValue", "4"}}})}})}},
       {"pl2"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unreadRecipients(c.fields, members, "t1"), c.expected);
  }
}

}  // namespace
}  // namespace troka::cloud
