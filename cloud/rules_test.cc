/*
 * Exercises checkAccess and the private member field helpers against fixed member documents held
 * in kMembers, with club c1's document in kClub1. Each test builds AccessRequest values from a
 * caller made by user(), a path, an operation and before and after fields in wire form, then
 * compares the verdict with a table of expected outcomes. SCOPED_TRACE labels every row, so a
 * failing row names itself. The lookup function plays the MemberLookup role that the caller of
 * checkAccess fills, turning a club id and a uid into MemberFacts through
 * MemberFacts::fromDocuments.
 */
#include "cloud/rules.h"

#include <gtest/gtest.h>

#include <map>

namespace troka::cloud {
namespace {

// These three helpers wrap plain values in the typed wire form (stringValue, arrayValue.values,
// mapValue.fields) that fromDocuments and the rules read, so fixtures have the shape of stored
// documents.
Json str(const char* s) { return {{"stringValue", s}}; }
Json list(std::vector<Json> items) { return {{"arrayValue", {{"values", items}}}}; }
Json map(Json fields) { return {{"mapValue", {{"fields", fields}}}}; }

// Club c1: teams t1 and t2. Club c2 has its own admin.
const std::map<std::string, Json> kMembers = {
    {"c1/adm", {{"role", str("admin")}}},
    {"c1/coa", {{"role", str("coach")}, {"teamIds", list({str("t1")})}}},
    {"c1/pla",
     {{"role", str("player")},
      {"memberships",
       list({map({{"teamId", str("t1")}, {"role", str("player")}, {"playerId", str("7")}})})}}},
    {"c1/mix",
     {{"memberships", list({map({{"teamId", str("t1")}, {"role", str("player")}}),
                            map({{"teamId", str("t2")}, {"role", str("coach")}})})}}},
    {"c1/old", {{"role", str("coach")}}},  // neither memberships nor teamIds: every team
    // Empty lists (his last team was deleted): no team at all.
    {"c1/non", {{"role", str("coach")}, {"teamIds", list({})}, {"memberships", list({})}}},
    {"c1/dem", {{"role", str("demo")}}},
    {"c2/ad2", {{"role", str("admin")}}},
};
// Uid "lst" has no member document in kMembers, so it is a club administrator only through this
// adminUids list, which is what the "lst" rows rely on.
const Json kClub1 = {{"adminUids", list({str("lst")})}};

// Keys are "club/uid", so an unknown uid such as "out", or the empty uid of a caller without an
// account, finds no member document and passes a null pointer. "ad2" exists only under c2, so
// looking him up in c1 also finds nothing, which is how the cross-club row is refused.
MemberFacts lookup(const std::string& club, const std::string& uid) {
  auto it = kMembers.find(club + "/" + uid);
  // Only c1 has a club document here; any other club gets null, so nobody is a listed admin
  // outside c1.
  const Json* club1 = club == "c1" ? &kClub1 : nullptr;
  return MemberFacts::fromDocuments(uid, it == kMembers.end() ? nullptr : &it->second, club1);
}

// A signed-in caller with only a uid set; an empty uid stands for a caller without an account. The
// admin flag is not set here; AdministratorTokenBypasses sets it on its own Caller.
Caller user(const char* uid) {
  Caller c;
  c.uid = uid;
  return c;
}

// One-letter aliases keep each row of the tables below on one line.
constexpr Operation G = Operation::kGet, L = Operation::kList, C = Operation::kCreate,
                    U = Operation::kUpdate, D = Operation::kDelete;

TEST(RulesTest, WhoMayDoWhat) {
  // One document serves as the before and after fields of every row. It names club c1 and team t1,
  // so in the live_broadcasts rows the coach of t1 ("coa") may create while a player or a caller
  // without an account may not.
  const Json broadcast = {
      {"clubId", str("c1")}, {"teamId", str("t1")}, {"isLive", {{"booleanValue", true}}}};
  const struct {
    const char* uid;  // "" for no account
    const char* path;
    Operation op;
    bool allowed;
  } kCases[] = {
      // Team data: members of the team read, staff write.
      {"coa", "clubs/c1/teams/t1/app/roster", G, true},
      {"coa", "clubs/c1/teams/t1/app/roster", U, true},
      {"coa", "clubs/c1/teams/t2/app/roster", G, false},
      {"pla", "clubs/c1/teams/t1/app/roster", G, true},
      {"pla", "clubs/c1/teams/t1/app/roster", U, false},
      {"pla", "clubs/c1/teams/t1/app/history/matches", L, true},
      // A finished match's box score is corrected by the staff only.
      {"coa", "clubs/c1/teams/t1/app/history/matches/2002", U, true},
      {"pla", "clubs/c1/teams/t1/app/history/matches/2002", U, false},
      {"pla", "clubs/c1/teams/t2/app/roster", G, false},
      {"mix", "clubs/c1/teams/t2/app/roster", U, true},   // coach in t2…
      {"mix", "clubs/c1/teams/t1/app/roster", U, false},  // …is not borrowed in t1
      {"old", "clubs/c1/teams/t2/app/calendar", C, true},
      {"non", "clubs/c1/teams/t1/app/roster", G, false},
      {"non", "clubs/c1/teams/t2/app/calendar", C, false},
      {"non", "clubs/c1", G, true},
      {"adm", "clubs/c1/teams/t2/app/roster", D, true},
      {"lst", "clubs/c1/teams/t2/app/roster", U, true},
      {"out", "clubs/c1/teams/t1/app/roster", G, false},
      {"", "clubs/c1/teams/t1/app/roster", G, false},
      {"ad2", "clubs/c1/teams/t1/app/roster", G, false},  // nobody reads another club
      // What only admins or the server write.
      {"coa", "clubs/c1/teams/t1/archives/2024", C, false},
      {"coa", "clubs/c1/teams/t1/archives/2024", G, true},
      {"adm", "clubs/c1/teams/t1/archives/2024", C, true},
      {"coa", "clubs/c1/teams/t1/app/milestones_sent", U, false},
      {"coa", "clubs/c1/teams/t3", C, false},
      {"adm", "clubs/c1/teams/t3", C, true},
      {"coa", "clubs/c1", U, false},
      {"adm", "clubs/c1", U, true},
      {"pla", "clubs/c1", G, true},
      // A player writes his own entries only.
      {"pla", "clubs/c1/teams/t1/app/messages/chat/x1", C, true},
      {"pla", "clubs/c1/teams/t1/app/messages/chat/x1", U, false},
      {"pla", "clubs/c1/teams/t1/app/player_wellness/players/7", U, true},
      {"pla", "clubs/c1/teams/t1/app/player_wellness/players/8", U, false},
      // …and reads his own records only; his staff read everyone's.
      {"pla", "clubs/c1/teams/t1/app/player_wellness/players/7", G, true},
      {"pla", "clubs/c1/teams/t1/app/player_wellness/players/8", G, false},
      {"pla", "clubs/c1/teams/t1/app/player_load/players/8", G, false},
      {"pla", "clubs/c1/teams/t1/app/summer_checkins/players", L, false},
      {"coa", "clubs/c1/teams/t1/app/player_wellness/players/8", G, true},
      {"coa", "clubs/c1/teams/t1/app/player_load/players", L, true},
      // The demonstration account reads and writes nothing, not even what a player may write.
      {"dem", "clubs/c1/teams/t1/app/roster", G, true},
      {"dem", "clubs/c1/teams/t1/app/roster", U, false},
      {"dem", "clubs/c1/teams/t1/app/messages/chat/x1", C, false},
      {"dem", "clubs/c1/teams/t1/app/push_subscriptions/subs/s1", C, false},
      {"dem", "clubs/c1/users/dem", U, false},
      {"dem", "clubs/c1", U, false},
      {"dem", "user_clubs/dem/clubs/c1", C, false},
      // Members and invitations.
      {"pla", "clubs/c1/users/coa", G, true},
      {"pla", "clubs/c1/users/coa", U, false},
      {"adm", "clubs/c1/users/pla", U, true},
      {"pla", "clubs/c1/users/pla", C, false},
      // Invitations are the admins' (the invited person goes through checkInvite).
      {"", "clubs/c1/invites/tok123", G, false},
      {"pla", "clubs/c1/invites/tok123", G, false},
      {"", "clubs/c1/invites", L, false},
      {"adm", "clubs/c1/invites/tok123", G, true},
      {"coa", "clubs/c1/invites/tok123", C, false},
      {"adm", "clubs/c1/invites", L, true},
      // Club index and broadcasts.
      {"pla", "user_clubs/pla/clubs/c1", G, true},
      {"pla", "user_clubs/coa/clubs/c1", G, false},
      {"pla", "user_clubs/pla/clubs/c1", C, false},
      {"adm", "user_clubs/pla/clubs/c1", C, true},
      {"", "live_broadcasts/k1", G, true},
      {"", "live_broadcasts/k1", C, false},
      {"pla", "live_broadcasts/k1", C, false},
      {"coa", "live_broadcasts/k1", C, true},
      {"coa", "anything/else", G, false},
  };
  for (const auto& c : kCases) {
    // The enum class has no stream operator, so the operation is printed as its integer value:
    // kGet is 0 through kDelete at 4.
    SCOPED_TRACE(testing::Message() << c.uid << " " << c.path << " op " << static_cast<int>(c.op));
    const bool writes = c.op == C || c.op == U;
    // Before fields go only with update and delete, and after fields only with create and update,
    // following AccessRequest's contract. Get and list rows therefore pass null for both.
    AccessRequest request{user(c.uid), c.path, c.op, c.op == U || c.op == D ? &broadcast : nullptr,
                          writes ? &broadcast : nullptr};
    EXPECT_EQ(checkAccess(request, lookup), c.allowed);
  }
}

// Covers three things: stripping private fields, who may read them, and refusing list queries that
// filter on a field the caller may not read.
TEST(RulesTest, PrivateMemberFieldsAreTheMembersAndTheStaffs) {
  const Json player = {{"role", str("player")}, {"firstName", str("Léa")},
                       {"email", str("lea@club.fr")}, {"phone", str("0601")},
                       {"birthDate", str("2007-01-02")}, {"ffbbLicense", str("VT7")},
                       {"licenseNumber", str("123")}, {"playerId", str("7")}};
  // E-mail, phone, birth date and both licence fields are dropped from a player's document; role,
  // first name and playerId remain.
  Json seen = withoutPrivateMemberFields(player);
  EXPECT_EQ(seen, (Json{{"role", str("player")}, {"firstName", str("Léa")}, {"playerId", str("7")}}));
  // A coach's phone is part of the profile the team sees; his e-mail is not.
  Json coach = {{"memberships", list({map({{"teamId", str("t1")}, {"role", str("coach")}})})},
                {"email", str("coach@club.fr")}, {"phone", str("0602")}};
  // The coach membership in t1 is what keeps the phone here, while his e-mail is still removed.
  seen = withoutPrivateMemberFields(coach);
  EXPECT_FALSE(seen.contains("email"));
  EXPECT_TRUE(seen.contains("phone"));

  // Staff of any team of c1 read private fields: "mix" is only a player in t1 but coaches t2, and
  // "lst" counts through the club document. A plain player, the demonstration account and an
  // unknown uid do not.
  for (const auto& [uid, reads] : std::map<std::string, bool>{
           {"adm", true}, {"coa", true}, {"mix", true}, {"lst", true}, {"pla", false},
           {"dem", false}, {"out", false}}) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(readsPrivateMemberFields(lookup("c1", uid)), reads);
  }
  // Nobody who may not read them finds a member by them.
  auto listing = [](const char* uid, const char* field) {
    Query q;
    q.parent = "clubs/c1";
    q.collectionId = "users";
    QueryFilter f;
    f.kind = QueryFilter::Kind::kField;
    f.field = {field};
    f.op = "EQUAL";
    QueryFilter both;
    both.children = {f};
    q.where = both;
    return checkAccess({user(uid), "clubs/c1/users", L, nullptr, nullptr, &q}, lookup);
  };
  EXPECT_FALSE(listing("pla", "email"));
  EXPECT_TRUE(listing("pla", "playerId"));
  EXPECT_TRUE(listing("coa", "email"));
  // Only a path of exactly clubs/{c}/users/{uid} yields ids; the collection path and a team path
  // give nullopt.
  EXPECT_EQ(memberDocumentIds("clubs/c1/users/u9"), std::make_pair(std::string("c1"), std::string("u9")));
  EXPECT_FALSE(memberDocumentIds("clubs/c1/users"));
  EXPECT_FALSE(memberDocumentIds("clubs/c1/teams/t1"));
}

TEST(RulesTest, OwnMemberDocumentOnlyProfileFields) {
  // Copies the fixture document and overwrites one field, so each row's after differs from its
  // stored before in exactly that field.
  auto with = [](const char* who, const char* field, Json value) {
    Json after = kMembers.at(std::string("c1/") + who);
    after[field] = std::move(value);
    return after;
  };
  const Json adminMembership =
      list({map({{"teamId", str("t1")}, {"role", str("admin")}, {"playerId", str("7")}})});
  const struct {
    const char* name;
    const char* uid;
    Json after;
    bool allowed;
  } kCases[] = {{"profile field", "pla", with("pla", "phone", str("0600000000")), true},
                {"role", "pla", with("pla", "role", str("admin")), false},
                {"player link", "pla", with("pla", "playerId", str("9")), false},
                {"memberships", "pla", with("pla", "memberships", adminMembership), false},
                {"teams", "pla", with("pla", "teamIds", list({str("t1"), str("t2")})), false},
                {"coach's own teams", "coa", with("coa", "teamIds", list({str("t2")})), false},
                {"coach's own memberships", "coa",
                 with("coa", "memberships", list({map({{"teamId", str("t2")},
                                                       {"role", str("coach")}})})),
                 false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The stored document is the unchanged fixture entry, so only the field set by `with` is under
    // test.
    const Json& before = kMembers.at(std::string("c1/") + c.uid);
    AccessRequest request{user(c.uid), std::string("clubs/c1/users/") + c.uid, U, &before,
                          &c.after};
    EXPECT_EQ(checkAccess(request, lookup), c.allowed);
  }
}

// The coach's roster mirrors a player's fields onto his member document; nobody else writes them.
TEST(RulesTest, RosterFieldsOfAMemberAreWrittenByHisTeamsStaff) {
  const Json before = kMembers.at("c1/pla");
  auto with = [&before](const char* field, const char* value) {
    Json after = before;
    after[field] = str(value);
    return after;
  };
  // The first identityUid on a document a coach may set; replacing one already set (p_1 to p_2) is
  // refused to him and allowed to an administrator.
  Json linked = before;
  linked["identityUid"] = str("p_1");
  Json relinkedIdentity = linked;
  relinkedIdentity["identityUid"] = str("p_2");
  // Roster fields a coach mirrors onto the member document; the player himself may write neither
  // his position nor his licence, although both look like profile data.
  const Json position = with("position", "Pivot (5)"), licence = with("licenseNumber", "VT1");
  // Changing the linked playerId is a roster edit the coach of the team may make, but the role is
  // never his to change.
  const Json renumbered = with("playerId", "17"), promoted = with("role", "coach");
  const struct {
    const char* name;
    const char* uid;
    const Json* before;
    const Json* after;
    bool allowed;
  } kCases[] = {
      {"coach of his team: position", "coa", &before, &position, true},
      {"coach of his team: number", "coa", &before, &renumbered, true},
      {"coach of his team: first identity link", "coa", &before, &linked, true},
      {"coach of his team: replacing an identity link", "coa", &linked, &relinkedIdentity, false},
      {"coach of his team: role", "coa", &before, &promoted, false},
      {"coach of another team", "mix", &before, &position, false},
      {"the player himself: position", "pla", &before, &position, false},
      {"the player himself: licence", "pla", &before, &licence, false},
      {"administrator: replacing an identity link", "adm", &linked, &relinkedIdentity, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row updates pla's member document. "coa" coaches pla's team t1, while "mix" coaches
    // only t2 and is refused.
    AccessRequest request{user(c.uid), "clubs/c1/users/pla", U, c.before, c.after};
    EXPECT_EQ(checkAccess(request, lookup), c.allowed);
  }
}

TEST(RulesTest, PlayerAnswersOnlyHisOwnConvocation) {
  // Player "pla" is number 7. Convened: 7 and 9; 9 has answered.
  const auto answer = [](const char* player, const char* content) {
    return map({{"authorName", str("Joueur")}, {"content", str(content)}, {"playerId", str(player)}});
  };
  // Convened players are listed in matchInfo.joueurIds. An empty list convenes everyone, which is
  // why pla may answer the "everyone" convocation.
  const auto convocation = [](std::vector<Json> ids, std::vector<Json> replies) {
    return Json{{"type", str("convocation")},
                {"title", str("Convocation — vs PAU")},
                {"matchInfo", map({{"joueurIds", list(std::move(ids))}})},
                {"replies", list(std::move(replies))}};
  };
  // Players 7 (pla) and 9 are convened, and 9 has already answered "Present".
  const Json before = convocation({str("7"), str("9")}, {answer("9", "Present")});
  const auto with = [&](std::vector<Json> replies) {
    Json doc = before;
    doc["replies"] = list(std::move(replies));
    return doc;
  };
  // Adds pla's valid answer but also changes the title, so the player is refused while staff may
  // make the same write.
  Json retitled = with({answer("9", "Present"), answer("7", "Present")});
  retitled["title"] = str("Autre");
  // Only 9 is convened, so pla (7) may not add an answer even in his own name.
  const Json notConvened = convocation({str("9")}, {answer("9", "Present")});
  const Json everyone = convocation({}, {});
  // An ordinary announcement, with no convocation type. A reply on it must carry the writer's
  // authorUid: signed_ is allowed and commented, without it, is refused.
  const Json plain = {{"title", str("Info")}, {"replies", list({})}};
  const Json commented = {{"title", str("Info")}, {"replies", list({map({{"content", str("Bravo")}})})}};
  const Json signed_ = {{"title", str("Info")},
                        {"replies", list({map({{"content", str("Bravo")}, {"authorUid", str("pla")}})})}};
  const struct {
    const char* name;
    const char* uid;
    const Json& stored;
    Json written;
    bool allowed;
  } kCases[] = {
      {"his answer added", "pla", before, with({answer("9", "Present"), answer("7", "Present")}), true},
      {"his answer replaced", "pla", with({answer("9", "Present"), answer("7", "Absent")}),
       with({answer("9", "Present"), answer("7", "Present")}), true},
      {"another player's answer changed", "pla", before, with({answer("9", "Absent"), answer("7", "Present")}), false},
      {"another player's answer removed", "pla", before, with({answer("7", "Present")}), false},
      {"an answer in another's name", "pla", before, with({answer("9", "Present"), answer("9", "Absent")}), false},
      {"not convened", "pla", notConvened, convocation({str("9")}, {answer("9", "Present"), answer("7", "Present")}),
       false},
      {"convocation for everyone", "pla", everyone, convocation({}, {answer("7", "Absent")}), true},
      {"other fields changed", "pla", before, retitled, false},
      {"no linked player", "mix", before, with({answer("9", "Present"), answer("", "Present")}), false},
      {"staff change anything", "coa", before, retitled, true},
      {"a comment of his own on an ordinary announcement", "pla", plain, signed_, true},
      {"an unsigned comment on an ordinary announcement", "pla", plain, commented, false},
  };
  // In t1, pla is linked to player 7. "mix" plays in t1 with no playerId, so a reply with an empty
  // playerId from him is refused.
  const char* path = "clubs/c1/teams/t1/app/messages/announcements/a1";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkAccess({user(c.uid), path, U, &c.stored, &c.written}, lookup), c.allowed);
  }
  // Answering does not extend to deleting the announcement.
  EXPECT_FALSE(checkAccess({user("pla"), path, D, &before, nullptr}, lookup));
}

TEST(RulesTest, APlayerWritesOnlyHisOwnPushSubscriptions) {
  // A subscription records the uid that owns it; the player's rights depend on that stored or
  // written uid.
  const auto sub = [](const char* uid) { return Json{{"token", str("t")}, {"uid", str(uid)}}; };
  // `nobody` carries no uid: pla may take it over by update, making it his, but may not overwrite
  // or remove the coach's.
  const Json his = sub("pla"), coach = sub("coa"), nobody = {{"token", str("t")}};
  const struct {
    const char* name;
    const char* uid;
    Operation op;
    const Json* before;
    const Json* after;
    bool allowed;
  } kCases[] = {
      {"his own, new", "pla", C, nullptr, &his, true},
      {"his own, refreshed", "pla", U, &his, &his, true},
      {"one without an account, taken", "pla", U, &nobody, &his, true},
      {"his own, removed", "pla", D, &his, nullptr, true},
      {"in the coach's name", "pla", C, nullptr, &coach, false},
      {"the coach's, overwritten", "pla", U, &coach, &his, false},
      {"the coach's, removed", "pla", D, &coach, nullptr, false},
      {"staff clean up anyone's", "coa", D, &his, nullptr, true},
  };
  const char* path = "clubs/c1/teams/t1/app/push_subscriptions/subs/s1";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkAccess({user(c.uid), path, c.op, c.before, c.after}, lookup), c.allowed);
  }
}

// The coach of t1 may create a broadcast only for a team he coaches. Both a document naming t2 and
// one naming no team at all are refused.
TEST(RulesTest, BroadcastMustNameACoachedTeam) {
  const Json otherTeam = {{"clubId", str("c1")}, {"teamId", str("t2")}};
  const Json noTeam = {{"isLive", {{"booleanValue", true}}}};
  EXPECT_FALSE(checkAccess({user("coa"), "live_broadcasts/k", C, nullptr, &otherTeam}, lookup));
  EXPECT_FALSE(checkAccess({user("coa"), "live_broadcasts/k", C, nullptr, &noTeam}, lookup));
}

// An archived season: one match line and one roster entry, recorded without licence or uid.
Json archive(Json line, Json entry) {
  // Puts the match line at history[0].stats[0] and the entry at roster[0], the two places a
  // licence or uid may be added. seasonName is an ordinary field the coach may not change, as the
  // last check of the test shows.
  return {{"seasonName", str("2023-2024")},
          {"history", list({map({{"stats", list({map(std::move(line))})}})})},
          {"roster", list({map(std::move(entry))})}};
}

TEST(RulesTest, CoachesLinkLicencesInArchivesOnlyAdminsEngrave) {
  // In the wire form an integer value is written as a string.
  const Json jean = {{"id", {{"integerValue", "8"}}}, {"name", str("Jean")}};
  Json licensed = jean, engraved = jean, relicensed = jean;
  licensed["licenseNumber"] = str("VT1");
  engraved["uid"] = str("p_1");
  relicensed["licenseNumber"] = str("VT2");
  const Json before = archive(jean, jean);
  const Json licenceLinked = archive(licensed, licensed);
  // The uid is engraved only in the match line; that alone is enough to refuse the coach, while an
  // administrator may.
  const Json stamped = archive(engraved, jean);
  // The match line already has a licence, so writing another one is a replacement, which a coach
  // may not make.
  const Json fromLicensed = archive(licensed, jean);
  const Json changedLicence = archive(relicensed, jean);
  const std::string path = "clubs/c1/teams/t1/archives/2023-2024";
  const struct {
    const char* what;
    const char* uid;
    const Json* before;
    const Json* after;
    bool allowed;
  } kCases[] = {
      {"coach links a licence", "coa", &before, &licenceLinked, true},
      {"coach engraves a uid", "coa", &before, &stamped, false},
      {"coach replaces a licence", "coa", &fromLicensed, &changedLicence, false},
      {"coach of another team", "mix", &before, &licenceLinked, false},
      {"player links a licence", "pla", &before, &licenceLinked, false},
      {"admin engraves", "adm", &before, &stamped, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(checkAccess({user(c.uid), path, U, c.before, c.after}, lookup), c.allowed);
  }
  // Changing a field outside the archived entries is refused to the coach even when no entry
  // changes.
  Json renamed = before;
  renamed["seasonName"] = str("autre");
  EXPECT_FALSE(checkAccess({user("coa"), path, U, &before, &renamed}, lookup));
}

TEST(RulesTest, AdministratorTokenBypasses) {
  Caller admin;
  admin.admin = true;
  // The Caller has the admin token and no uid, and the request has null before and after fields.
  // It deletes a path that no other rule covers.
  EXPECT_TRUE(checkAccess({admin, "anything/else", D}, lookup));
}

}  // namespace
}  // namespace troka::cloud
