// The club administration functions and a member's own account functions against a real
// in-process service on loopback (SQLite in a temporary folder), through HTTP with real identity
// tokens, so the access rules, the functions and the engine are exercised together.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <random>
#include <set>

#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/member_commits.h"
#include "net/http_client.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Runs the club administration and account functions end to end: each test gets a fresh
// CloudService with its data in a new temporary folder, served over HTTP on a loopback port that
// the system chooses. SetUp signs up five accounts, looks up their uids through the whoami
// function, and then commits the fixture clubs, teams, roster and member documents as the
// operator. send blocks on the asynchronous client, and the function, read and readStatus helpers
// build on it. member both returns a member document write and queues that member's user_clubs
// index write, which the next commitAsOperator appends and clears. So accounts must exist before
// member is called, and a queued index write is only sent with the following commit.
constexpr char kOperator[] = "operator-token-for-tests";
// The seniors roster of club c1, which holds players #7 and #8 after SetUp.
constexpr char kRoster[] = "clubs/c1/teams/seniors/app/roster";

// Left at status 0 with a null body when the request itself fails.
struct Reply {
  int status = 0;
  Json body;
};

class ClubAdminServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    log::setQuiet(true);
    // The random suffix gives each run its own data folder.
    folder_ =
        fs::temp_directory_path() / ("troka-club-admin-" + std::to_string(std::random_device()()));
    CloudOptions options;
    options.dataDir = folder_.string();
    options.adminToken = kOperator;
    auto opened = CloudService::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    service_ = std::move(*opened);
    server_ = std::make_unique<net::HttpServer>();
    service_->registerRoutes(*server_);
    // Port 0 lets the system pick a free port; the real port is used to build base_.
    auto port = server_->listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    base_ = "http://127.0.0.1:" + std::to_string(*port);
    server_->start(4);

    // Club c1: an administrator, a coach of the seniors, two players of the seniors (#7 and #8);
    // club c2 with its own administrator.
    for (const char* who : {"adm", "coa", "pla", "pl8", "ad2"}) {
      tokens_[who] = signUp(std::string(who) + "@club.fr");
      uids_[who] = uidOf(tokens_[who]);
    }
    const Json seniorsPlayer =
        Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"7"}])");
    const Json seniorsPlayer8 =
        Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"8"}])");
    // The member calls are evaluated as arguments before commitAsOperator runs, so their queued
    // index writes go out in this same commit.
    commitAsOperator({
        write("clubs/c1", {{"name", "BC Test"}, {"defaultTeamId", "seniors"}}),
        write("clubs/c1/teams/seniors", {{"name", "Seniors"}}),
        write("clubs/c1/teams/u17", {{"name", "U17"}}),
        write(kRoster, {{"updatedAt", 1},
                        {"players",
                         {{{"id", 7},
                           {"name", "Léa Martin"},
                           {"uid", "p_lea"},
                           {"age", "17"},
                           {"licenseNumber", "VT7"}},
                          {{"id", 8}, {"name", "Zoé Roy"}, {"uid", "p_zoe"}}}}}),
        write("clubs/c2", {{"name", "Autre club"}}),
        write("clubs/c2/teams/seniors", {{"name", "Seniors"}}),
        member("c1", "adm", {{"role", "admin"}}),
        member("c1", "coa",
               {{"role", "coach"},
                {"teamIds", {"seniors"}},
                {"memberships", Json::parse(R"([{"teamId":"seniors","role":"coach"}])")}}),
        member("c1", "pla",
               {{"role", "player"},
                {"teamIds", {"seniors"}},
                {"playerId", "7"},
                {"memberships", seniorsPlayer},
                {"firstName", "Léa"},
                {"lastName", "Martin"}}),
        member("c1", "pl8",
               {{"role", "player"},
                {"teamIds", {"seniors"}},
                {"playerId", "8"},
                {"memberships", seniorsPlayer8}}),
        member("c2", "ad2", {{"role", "admin"}}),
    });
  }
  void TearDown() override {
    if (service_) service_->shutdown();
    if (server_) server_->stop();
    // The folder is removed only after the service and the server have stopped using it.
    fs::remove_all(folder_);
  }

  // sendRequest answers through a callback; the promise turns that into a blocking call. An empty
  // token sends no Authorization header, which is how calls are made signed out.
  Reply send(const std::string& method, const std::string& path, const std::string& body,
             const std::string& token, const std::string& type = "application/json") {
    net::ClientRequest request;
    request.method = method;
    request.url = base_ + path;
    request.body = body;
    request.headers.push_back({"Content-Type", type});
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    std::promise<Result<net::ClientResponse>> answer;
    net::sendRequest(std::move(request),
                     [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
    auto response = answer.get_future().get();
    EXPECT_TRUE(response.ok());
    if (!response.ok()) return {};
    // The body is parsed without exceptions, so a reply that is not JSON gives a discarded value
    // instead of ending the test.
    return {response->status, Json::parse(response->body, nullptr, false)};
  }
  // An empty who means signed out; any other name must be one of the five accounts, or at()
  // throws.
  Reply function(const std::string& name, const Json& body, const std::string& who) {
    return send("POST", "/functions/" + name, body.dump(), who.empty() ? "" : tokens_.at(who));
  }
  std::string signUp(const std::string& email) {
    const Reply r = send(
        "POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp",
        Json{{"email", email}, {"password", "secret-pass"}, {"returnSecureToken", true}}.dump(),
        "");
    EXPECT_EQ(r.status, 200) << r.body.dump();
    // Returns an empty token when sign-up fails, after recording the failure.
    return r.body.value("idToken", "");
  }
  std::string uidOf(const std::string& token) {
    return send("POST", "/functions/whoami", "{}", token).body.value("uid", "");
  }

  static Json write(const std::string& path, const Json& plain) {
    // Wraps plain fields as one commit update naming the full document path under project "troka".
    return {{"update", {{"name", documentName("troka", path)}, {"fields", toWireFields(plain)}}}};
  }
  // Adds the account's e-mail and queues its user_clubs entry, with the role from the fields or
  // "player" by default.
  Json member(const std::string& club, const std::string& who, Json fields) {
    fields["email"] = who + "@club.fr";
    commitIndex_.push_back(write("user_clubs/" + uids_.at(who) + "/clubs/" + club,
                                 {{"role", fields.value("role", "player")}}));
    return write("clubs/" + club + "/users/" + uids_.at(who), fields);
  }
  void commitAsOperator(std::vector<Json> writes) {
    // Queued index writes are appended and then cleared, so each one is sent only once.
    writes.insert(writes.end(), commitIndex_.begin(), commitIndex_.end());
    commitIndex_.clear();
    const Reply r = send("POST", "/v1/projects/troka/databases/(default)/documents:commit",
                         Json{{"writes", writes}}.dump(), kOperator);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // The plain fields of `path` as `token` reads them, or null when refused or missing.
  Json read(const std::string& path, const std::string& token = kOperator) {
    const Reply r =
        send("GET", "/v1/projects/troka/databases/(default)/documents/" + path, "", token);
    // A refusal and a missing document both give null.
    if (r.status != 200) return nullptr;
    return fromWireFields(r.body.value("fields", Json::object()));
  }
  int readStatus(const std::string& path, const std::string& who) {
    return send("GET", "/v1/projects/troka/databases/(default)/documents/" + path, "",
                tokens_.at(who))
        .status;
  }
  Json memberDoc(const std::string& club, const std::string& who) {
    return read("clubs/" + club + "/users/" + uids_.at(who));
  }
  // Looks up the entry by numeric id in the roster as the operator reads it; null when there is
  // none.
  Json rosterEntry(int id, const std::string& path = kRoster) {
    const Json roster = read(path);
    for (const Json& p : roster.value("players", Json::array()))
      if (p["id"] == id) return p;
    return nullptr;
  }

  fs::path folder_;
  std::unique_ptr<CloudService> service_;
  std::unique_ptr<net::HttpServer> server_;
  std::string base_;
  std::map<std::string, std::string> tokens_, uids_;
  std::vector<Json> commitIndex_;
};

// A valid updateMember body that edits Zoé Roy (#8) in seniors; extra replaces or adds keys.
Json editOf(const std::string& uid, Json extra) {
  Json body = {{"clubId", "c1"},     {"userId", uid},      {"role", "player"},
               {"firstName", "Zoé"}, {"lastName", "Roy"},  {"birthDate", "2007-01-02"},
               {"playerId", "8"},    {"teamId", "seniors"}};
  for (const auto& [k, v] : extra.items()) body[k] = v;
  return body;
}

// Who may call each function: a rule table by role. Refused calls change nothing; the allowed
// ones run last, in an order that keeps each one's target in place.
TEST_F(ClubAdminServiceTest, EachFunctionChecksTheCallersRoleInTheClub) {
  // pl8 is the member whom updateMember and updateMemberRole edit and removeMember finally
  // removes.
  const std::string pl8 = uids_.at("pl8");
  const struct {
    const char* function;
    Json body;
    // Callers run in list order, so each function's allowed call comes after its refusals.
    std::vector<std::pair<const char*, int>> callers;  // "" is signed out
  } kCases[] = {
      {"createTeam",
       {{"clubId", "c1"}, {"name", "U15"}, {"category", "u15"}},
       {{"", 401}, {"pla", 403}, {"coa", 403}, {"ad2", 403}, {"adm", 200}}},
      {"deleteTeam",
       {{"clubId", "c1"}, {"teamId", "u15"}},
       {{"", 401}, {"pla", 403}, {"coa", 403}, {"ad2", 403}, {"adm", 200}}},
      {"updateMember",
       editOf(pl8, {{"height", 181}}),
       {{"", 401}, {"pla", 403}, {"coa", 403}, {"ad2", 403}, {"adm", 200}}},
      {"updateMemberRole",
       {{"clubId", "c1"}, {"userId", pl8}, {"newRole", "coach"}},
       {{"", 401}, {"pla", 403}, {"coa", 403}, {"ad2", 403}, {"adm", 200}}},
      {"updateMyProfile",
       {{"clubId", "c1"}, {"displayName", "Moi"}},
       {{"", 401}, {"ad2", 403}, {"pla", 200}, {"coa", 200}, {"adm", 200}}},
      {"deleteMyAccount",
       {{"clubId", "c1"}, {"teamId", "seniors"}, {"playerId", "7"}},
       {{"", 401}}},
      {"removeMember",
       {{"clubId", "c1"}, {"userId", pl8}},
       {{"", 401}, {"pla", 403}, {"coa", 403}, {"ad2", 403}, {"adm", 200}}},
  };
  // Functions run in table order: createTeam makes u15 for deleteTeam, and removeMember comes
  // after the edits of pl8.
  for (const auto& c : kCases) {
    for (const auto& [who, status] : c.callers) {
      SCOPED_TRACE(std::string(c.function) + " by " + (*who ? who : "nobody"));
      const Reply r = function(c.function, c.body, who);
      EXPECT_EQ(r.status, status) << r.body.dump();
      if (status != 200) {
        EXPECT_TRUE(r.body["error"].is_string());
      }
    }
  }
  // Refusals name the reason in French.
  EXPECT_EQ(function("createTeam", {{"clubId", "c1"}, {"name", "X"}}, "coa").body["error"],
            "Action réservée à l'administrateur du club.");
  EXPECT_EQ(function("createTeam", {{"clubId", "c1"}, {"name", "X"}}, "").body["error"],
            "Connectez-vous d'abord.");
  // The null read shows that removeMember's 200 took effect.
  EXPECT_TRUE(read("clubs/c1/users/" + pl8).is_null());  // removed last
}

TEST_F(ClubAdminServiceTest, TeamsAreCreatedWithTheirDocumentsAndDeletedWithAllTheirData) {
  const Reply first = function("createTeam", {{"clubId", "c1"}, {"name", "U17"}}, "adm");
  ASSERT_EQ(first.status, 200) << first.body.dump();
  // "U17" slugs to "u17", which SetUp already created, so the next free id is used.
  EXPECT_EQ(first.body["teamId"], "u17-2");  // "u17" exists
  // No category was sent, so the default "seniors" is stored.
  EXPECT_EQ(read("clubs/c1/teams/u17-2")["category"], "seniors");
  EXPECT_EQ(read("clubs/c1/teams/u17-2/app/roster")["players"], Json::array());
  EXPECT_FALSE(read("clubs/c1/teams/u17-2/app/app_settings").is_null());

  // u17 with data at every depth, coached by coa, and the club's default team.
  commitAsOperator(
      {write("clubs/c1/teams/u17/app/roster", {{"players", Json::array()}}),
       write("clubs/c1/teams/u17/app/history/matches/m1", {{"scoreUs", 70}}),
       write("clubs/c1/teams/u17/archives/2024", {{"seasonName", "2024"}}),
       write("clubs/c1/teams/u17/opponents/o1/players/p1", {{"name", "X"}}),
       write("clubs/c1", {{"name", "BC Test"}, {"defaultTeamId", "u17"}}),
       member("c1", "coa",
              {{"role", "coach"},
               {"teamIds", {"u17"}},
               {"memberships", Json::parse(R"([{"teamId":"u17","role":"coach"}])")}})});
  // Before deletion the coach reads u17, which gives the baseline for the refusal below.
  EXPECT_EQ(readStatus("clubs/c1/teams/u17/app/roster", "coa"), 200);
  const Reply deleted = function("deleteTeam", {{"clubId", "c1"}, {"teamId", "u17"}}, "adm");
  ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
  // The function reports a count of deleted documents; the loop checks that the nested ones are
  // gone at every depth.
  EXPECT_EQ(deleted.body["deleted"], 4);
  for (const char* path :
       {"clubs/c1/teams/u17", "clubs/c1/teams/u17/app/history/matches/m1",
        "clubs/c1/teams/u17/archives/2024", "clubs/c1/teams/u17/opponents/o1/players/p1"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(read(path).is_null());
  }
  // The deleted team was removed from the coach's lists, leaving both of them empty.
  const Json coach = memberDoc("c1", "coa");
  EXPECT_EQ(coach["teamIds"], Json::array());
  EXPECT_EQ(coach["memberships"], Json::array());
  // Left without a team he coaches none: not every team, as an older unscoped document would.
  EXPECT_EQ(readStatus(kRoster, "coa"), 403);
  // The default team is moved off the deleted team; which team it becomes is not checked.
  EXPECT_NE(read("clubs/c1")["defaultTeamId"], "u17");
  // Deleting the same team again gives 404.
  EXPECT_EQ(function("deleteTeam", {{"clubId", "c1"}, {"teamId", "u17"}}, "adm").status, 404);

  // Down to one team, the last one stays.
  ASSERT_EQ(function("deleteTeam", {{"clubId", "c1"}, {"teamId", "u17-2"}}, "adm").status, 200);
  const Reply last = function("deleteTeam", {{"clubId", "c1"}, {"teamId", "seniors"}}, "adm");
  EXPECT_EQ(last.status, 400);
  EXPECT_EQ(last.body["error"], "Impossible de supprimer la dernière équipe du club.");
  EXPECT_FALSE(read(kRoster).is_null());
  // The same "Nom requis" message, without a period, as the pure rule returns.
  EXPECT_EQ(function("createTeam", {{"clubId", "c1"}, {"name", ""}}, "adm").body["error"],
            "Nom requis");
}

TEST_F(ClubAdminServiceTest, TheClubKeepsAnAdministrator) {
  const std::string adm = uids_.at("adm"), coa = uids_.at("coa");
  // With adm as the only administrator, each path that would take his admin role away is refused
  // with 400: demotion, removal, a role change through updateMember, and deleting his own account.
  const Reply demote = function("updateMemberRole",
                                {{"clubId", "c1"}, {"userId", adm}, {"newRole", "coach"}}, "adm");
  EXPECT_EQ(demote.status, 400);
  EXPECT_EQ(demote.body["error"], kKeepOneAdmin);
  EXPECT_EQ(function("removeMember", {{"clubId", "c1"}, {"userId", adm}}, "adm").status, 400);
  EXPECT_EQ(
      function("updateMember", editOf(adm, {{"role", "coach"}, {"teamIds", {"seniors"}}}), "adm")
          .status,
      400);
  EXPECT_EQ(function("deleteMyAccount", {{"clubId", "c1"}}, "adm").status, 400);
  EXPECT_EQ(memberDoc("c1", "adm")["role"], "admin");

  // With a second administrator, the first may leave; the second is then the last.
  ASSERT_EQ(
      function("updateMemberRole", {{"clubId", "c1"}, {"userId", coa}, {"newRole", "admin"}}, "adm")
          .status,
      200);
  // A promotion also updates the role in the member's user_clubs index entry.
  EXPECT_EQ(read("user_clubs/" + coa + "/clubs/c1")["role"], "admin");
  // With two administrators, adm may be removed; coa is then the last one and cannot demote
  // himself.
  EXPECT_EQ(function("removeMember", {{"clubId", "c1"}, {"userId", adm}}, "adm").status, 200);
  EXPECT_EQ(function("updateMemberRole", {{"clubId", "c1"}, {"userId", coa}, {"newRole", "player"}},
                     "coa")
                .status,
            400);

  // A club listing its creator in adminUids: demoting him takes him off the list too, or the
  // rules would still let him administer.
  commitAsOperator(
      {write("clubs/c1", {{"name", "BC Test"}, {"adminUids", {coa, uids_.at("pla")}}})});
  ASSERT_EQ(
      function("updateMemberRole", {{"clubId", "c1"}, {"userId", coa}, {"newRole", "coach"}}, "pla")
          .status,
      200);
  // After the demotion only pla remains in the list, and coa can no longer create a team.
  EXPECT_EQ(read("clubs/c1")["adminUids"], Json::array({uids_.at("pla")}));
  EXPECT_EQ(function("createTeam", {{"clubId", "c1"}, {"name", "X"}}, "coa").status, 403);
}

TEST_F(ClubAdminServiceTest, TwoAdministratorsDemotingEachOtherAtOnceLeaveOne) {
  const std::string adm = uids_.at("adm"), coa = uids_.at("coa");
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // The || stops at the first success: if adm is still an administrator he promotes coa,
    // otherwise coa promotes adm, so each round starts with two administrators.
    ASSERT_EQ(function("updateMemberRole",
                       {{"clubId", "c1"}, {"userId", coa}, {"newRole", "admin"}}, "adm")
                          .status == 200 ||
                  function("updateMemberRole",
                           {{"clubId", "c1"}, {"userId", adm}, {"newRole", "admin"}}, "coa")
                          .status == 200,
              true);
    // std::launch::async runs both demotions on their own threads so that they can overlap; the
    // lambdas capture by reference, which holds because get() is called before the loop body ends.
    auto a = std::async(std::launch::async, [&] {
      return function("updateMemberRole", {{"clubId", "c1"}, {"userId", coa}, {"newRole", "coach"}},
                      "adm");
    });
    auto b = std::async(std::launch::async, [&] {
      return function("updateMemberRole", {{"clubId", "c1"}, {"userId", adm}, {"newRole", "coach"}},
                      "coa");
    });
    // Exactly one demotion may succeed, and the documents must then show exactly one
    // administrator.
    const int ok = (a.get().status == 200) + (b.get().status == 200);
    EXPECT_EQ(ok, 1);
    const int admins =
        (memberDoc("c1", "adm")["role"] == "admin") + (memberDoc("c1", "coa")["role"] == "admin");
    EXPECT_EQ(admins, 1);
  }
}

TEST_F(ClubAdminServiceTest, ARemovedMemberLosesAccessAtOnce) {
  // Before removal the player reads the roster, which gives the baseline for the refusals after
  // it.
  EXPECT_EQ(readStatus(kRoster, "pla"), 200);
  const Reply removed =
      function("removeMember", {{"clubId", "c1"}, {"userId", uids_.at("pla")}}, "adm");
  ASSERT_EQ(removed.status, 200) << removed.body.dump();
  EXPECT_EQ(readStatus(kRoster, "pla"), 403);
  EXPECT_EQ(readStatus("clubs/c1", "pla"), 403);
  // Both the member document and the user_clubs index entry are deleted.
  EXPECT_TRUE(memberDoc("c1", "pla").is_null());
  EXPECT_TRUE(read("user_clubs/" + uids_.at("pla") + "/clubs/c1").is_null());
  EXPECT_EQ(function("updateMyProfile", {{"clubId", "c1"}, {"displayName", "X"}}, "pla").status,
            403);
  // The roster entry stays: removing an account is not deleting a player.
  EXPECT_EQ(rosterEntry(7)["name"], "Léa Martin");
}

TEST_F(ClubAdminServiceTest, UpdateMemberWritesBothFormsAndMirrorsOneRosterEntry) {
  // A coach's direct edit of #8 lands after the function's caller read the roster: the
  // function's change to #7 must not bring back the old #8.
  commitAsOperator({write(
      kRoster, {{"updatedAt", 2},
                {"players",
                 {{{"id", 7}, {"name", "Léa Martin"}, {"uid", "p_lea"}},
                  {{"id", 8}, {"name", "Zoé Roy"}, {"uid", "p_zoe"}, {"height", "190"}}}}})});
  // Léa's account (#7) is edited with a player membership in seniors and a coach membership in
  // u17.
  const Reply r = function(
      "updateMember",
      editOf(uids_.at("pla"), {{"firstName", "Léa"},
                               {"lastName", "Martin-Roux"},
                               {"playerId", "7"},
                               {"height", 178},
                               {"position", "meneur"},
                               {"ffbbLicense", "VT77"},
                               {"memberships", Json::parse(R"([{"teamId":"seniors","role":"player"},
                                              {"teamId":"u17","role":"coach"}])")}}),
      "adm");
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const Json doc = memberDoc("c1", "pla");
  EXPECT_EQ(doc["memberships"], Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"7"},
                                                {"teamId":"u17","role":"coach"}])"));
  EXPECT_EQ(doc["teamIds"], Json::parse(R"(["seniors","u17"])"));
  EXPECT_EQ(doc["playerId"], "7");
  EXPECT_EQ(doc["role"], "coach");
  EXPECT_EQ(doc["email"], "pla@club.fr");  // untouched fields stay
  const Json lea = rosterEntry(7);
  // The roster entry mirrors the new last name, the height as a string, the canonical position and
  // the licence, and it keeps its uid.
  EXPECT_EQ(lea["name"], "Léa Martin-Roux");
  EXPECT_EQ(lea["height"], "178");
  EXPECT_EQ(lea["position"], "Meneur (1)");
  EXPECT_EQ(lea["licenseNumber"], "VT77");
  EXPECT_EQ(lea["uid"], "p_lea");
  // #8 still has the height written after the roster was read.
  EXPECT_EQ(rosterEntry(8)["height"], "190");

  // A team that does not exist gives 400 naming the team, and an unknown user gives 404.
  const Reply unknownTeam =
      function("updateMember", editOf(uids_.at("pl8"), {{"teamId", "u99"}}), "adm");
  EXPECT_EQ(unknownTeam.status, 400);
  EXPECT_EQ(unknownTeam.body["error"], "Équipe introuvable : u99.");
  EXPECT_EQ(function("updateMember", editOf("nobody", {}), "adm").status, 404);
}

// Server changes to two players' entries at the same moment: neither is lost.
TEST_F(ClubAdminServiceTest, ConcurrentRosterChangesToTwoPlayersAreBothKept) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The values change each round, so a write lost in any round shows up.
    const int height = 170 + round, weight = 60 + round;
    // Both calls rewrite the same roster document: adm changes #7's height and pl8 changes his own
    // weight (#8).
    auto admin = std::async(std::launch::async, [&] {
      return function("updateMember",
                      editOf(uids_.at("pla"), {{"firstName", "Léa"},
                                               {"lastName", "Martin"},
                                               {"playerId", "7"},
                                               {"height", height}}),
                      "adm");
    });
    auto own = std::async(std::launch::async, [&] {
      return function("updateMyProfile", {{"clubId", "c1"}, {"weight", weight}}, "pl8");
    });
    ASSERT_EQ(admin.get().status, 200);
    ASSERT_EQ(own.get().status, 200);
    EXPECT_EQ(rosterEntry(7)["height"], std::to_string(height));
    EXPECT_EQ(rosterEntry(8)["weight"], std::to_string(weight));
  }
}

TEST_F(ClubAdminServiceTest, UpdateMyProfileWritesProfileFieldsOnly) {
  const Json before = memberDoc("c1", "pla");
  // Each body carries one field that only the staff may set; the mixed body shows that its allowed
  // displayName is refused too.
  for (const Json& body :
       {Json{{"clubId", "c1"}, {"role", "admin"}},
        Json{{"clubId", "c1"}, {"displayName", "Léa"}, {"memberships", Json::array()}},
        Json{{"clubId", "c1"}, {"teamIds", {"u17"}}}, Json{{"clubId", "c1"}, {"playerId", "8"}}}) {
    SCOPED_TRACE(body.dump());
    const Reply r = function("updateMyProfile", body, "pla");
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(r.body.value("error", "").find("ne se modifie pas depuis le profil"),
              std::string::npos);
  }
  // The member document is unchanged after every refusal.
  EXPECT_EQ(memberDoc("c1", "pla"), before);

  const Reply saved = function("updateMyProfile",
                               {{"clubId", "c1"},
                                {"displayName", "Léa M."},
                                {"age", 18},
                                {"height", "172"},
                                {"weight", 61},
                                {"position", "Arrière (2)"},
                                {"photo", "data:image/webp;base64,UklGRg=="}},
                               "pla");
  // Numbers sent as numbers are stored as strings, the position is already canonical, and the
  // licence, which the profile cannot set, stays as it was.
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  EXPECT_EQ(saved.body, Json({{"success", true}}));
  const Json doc = memberDoc("c1", "pla");
  EXPECT_EQ(doc["displayName"], "Léa M.");
  EXPECT_EQ(doc["height"], "172");
  EXPECT_EQ(doc["role"], "player");
  const Json lea = rosterEntry(7);
  EXPECT_EQ(lea["name"], "Léa M.");
  EXPECT_EQ(lea["age"], "18");
  EXPECT_EQ(lea["weight"], "61");
  EXPECT_EQ(lea["position"], "Arrière (2)");
  EXPECT_EQ(lea["photo"], "data:image/webp;base64,UklGRg==");
  EXPECT_EQ(lea["licenseNumber"], "VT7");

  // A foreign address as photo is refused; a coach without a player changes his profile only.
  EXPECT_EQ(function("updateMyProfile", {{"clubId", "c1"}, {"photo", "https://evil.example/x.png"}},
                     "pla")
                .status,
            400);
  // coa has no player link, so his age is not stored and the roster is not touched.
  const Json rosterBefore = read(kRoster);
  ASSERT_EQ(function("updateMyProfile", {{"clubId", "c1"}, {"displayName", "Coach K"}, {"age", 50}},
                     "coa")
                .status,
            200);
  EXPECT_EQ(memberDoc("c1", "coa")["displayName"], "Coach K");
  EXPECT_FALSE(memberDoc("c1", "coa").contains("age"));
  EXPECT_EQ(read(kRoster), rosterBefore);
}

TEST_F(ClubAdminServiceTest, DeletingMyAccountErasesMeAndAnonymisesMyStatistics) {
  // His photo in storage, and two seasons of matches: #7 was Anna Blanc before Léa.
  const Reply uploaded = send("POST", "/v0/b/troka.appspot.com/o?name=roster_photos%2Fc1%2Fplayer_7_1.png",
                              std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'),
                              tokens_.at("pla"), "image/png");
  ASSERT_EQ(uploaded.status, 200) << uploaded.body.dump();
  const std::string photo =
      base_ + "/v0/b/troka.appspot.com/o/roster_photos%2Fc1%2Fplayer_7_1.png?alt=media&token=" +
      uploaded.body.value("downloadTokens", "");
  const Json lea = {
      {"id", 7},        {"name", "Léa Martin"},   {"uid", "p_lea"},       {"age", "17"},
      {"photo", photo}, {"licenseNumber", "VT7"}, {"stats", {{"pts", 9}}}};
  const Json zoe = {{"id", 8}, {"name", "Zoé Roy"}, {"uid", "p_zoe"}, {"age", "19"}};
  // The roster holds Léa with her photo and stats; the recent match lists her with uid and photo,
  // and the older season lists #7 as Anna Blanc with no uid.
  commitAsOperator(
      {write(kRoster, {{"updatedAt", 3}, {"players", {lea, zoe}}}),
       write("clubs/c1/teams/seniors/app/history/matches/2025001",
             {{"season", "2025-2026"},
              {"stats",
               {{{"id", 7},
                 {"uid", "p_lea"},
                 {"name", "Léa Martin"},
                 {"photo", photo},
                 {"stats", {{"pts", 12}}}},
                {{"id", 8}, {"uid", "p_zoe"}, {"name", "Zoé Roy"}, {"stats", {{"pts", 4}}}}}}}),
       write("clubs/c1/teams/seniors/app/history/matches/2024001",
             {{"season", "2024-2025"},
              {"stats", {{{"id", 7}, {"name", "Anna Blanc"}, {"stats", {{"pts", 15}}}}}}})});

  // The body names #8: only his own player, from his member document, is erased.
  const Reply r = function("deleteMyAccount",
                           {{"clubId", "c1"}, {"teamId", "seniors"}, {"playerId", "8"}}, "pla");
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body, Json({{"success", true}}));

  // Léa's entry is cut to id, anonymous name, uid and stats, and Zoé's entry is exactly as
  // written.
  EXPECT_EQ(rosterEntry(7),
            Json({{"id", 7}, {"name", "Joueur #7"}, {"uid", "p_lea"}, {"stats", {{"pts", 9}}}}));
  EXPECT_EQ(rosterEntry(8), zoe);
  const Json recent = read("clubs/c1/teams/seniors/app/history/matches/2025001")["stats"];
  EXPECT_EQ(recent[0],
            Json({{"id", 7}, {"uid", "p_lea"}, {"name", "Joueur #7"}, {"stats", {{"pts", 12}}}}));
  EXPECT_EQ(recent[1]["name"], "Zoé Roy");
  // The older line has the same number but another name and no uid, so it is kept.
  EXPECT_EQ(read("clubs/c1/teams/seniors/app/history/matches/2024001")["stats"][0]["name"],
            "Anna Blanc");

  EXPECT_TRUE(memberDoc("c1", "pla").is_null());
  EXPECT_TRUE(read("user_clubs/" + uids_.at("pla") + "/clubs/c1").is_null());
  // The uploaded photo object is deleted from storage.
  EXPECT_EQ(
      send("GET", "/v0/b/troka.appspot.com/o/roster_photos%2Fc1%2Fplayer_7_1.png", "", kOperator).status,
      404);
  // The account is gone: its token no longer works and its password signs nobody in.
  EXPECT_EQ(send("POST", "/functions/whoami", "{}", tokens_.at("pla")).status, 401);
  // Signing in with the deleted account's password is refused with 400.
  EXPECT_EQ(
      send("POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
           Json{{"email", "pla@club.fr"}, {"password", "secret-pass"}, {"returnSecureToken", true}}
               .dump(),
           "")
          .status,
      400);
}

// Teammates read a member's document without his e-mail, phone, birth date and licence, in a
// read, a listing and a batch alike; he and the staff read it whole. Before sign-in a club shows
// only its public face.
TEST_F(ClubAdminServiceTest, PrivateMemberFieldsReachOnlyTheMemberAndTheStaff) {
  // pl8's document is rewritten with an e-mail, a phone and a birth date, the fields to be hidden
  // from teammates.
  commitAsOperator({write("clubs/c1/users/" + uids_.at("pl8"),
                          {{"role", "player"}, {"playerId", "8"}, {"email", "pl8@club.fr"},
                           {"phone", "0601020304"}, {"birthDate", "2008-03-04"},
                           {"memberships", Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"8"}])")}})});
  const std::string doc = "clubs/c1/users/" + uids_.at("pl8");
  // A teammate reads the document without its private fields; the member himself and the coach
  // read them.
  const Json byTeammate = read(doc, tokens_.at("pla"));
  EXPECT_EQ(byTeammate.value("playerId", ""), "8");
  for (const char* field : {"email", "phone", "birthDate"}) EXPECT_FALSE(byTeammate.contains(field)) << field;
  EXPECT_EQ(read(doc, tokens_.at("pl8")).value("phone", ""), "0601020304");
  EXPECT_EQ(read(doc, tokens_.at("coa")).value("email", ""), "pl8@club.fr");

  const Reply listed = send("GET", "/v1/projects/troka/databases/(default)/documents/clubs/c1/users",
                            "", tokens_.at("pla"));
  ASSERT_EQ(listed.status, 200);
  // Only the caller's own document in the listing keeps its e-mail; at least the three other c1
  // members must be listed.
  int others = 0;
  for (const Json& d : listed.body.value("documents", Json::array())) {
    const Json fields = fromWireFields(d.value("fields", Json::object()));
    const bool own = d["name"].get<std::string>().ends_with(uids_.at("pla"));
    EXPECT_EQ(fields.contains("email"), own) << d["name"];
    others += own ? 0 : 1;
  }
  EXPECT_GE(others, 3);
  // A teammate's query that filters on the e-mail field is refused as a whole, not answered with
  // fewer results.
  const Reply found = send("POST", "/v1/projects/troka/databases/(default)/documents/clubs/c1:runQuery",
                           Json{{"structuredQuery",
                                 {{"from", {{{"collectionId", "users"}}}},
                                  {"where", {{"fieldFilter", {{"field", {{"fieldPath", "email"}}},
                                                              {"op", "EQUAL"},
                                                              {"value", {{"stringValue", "pl8@club.fr"}}}}}}}}}}
                               .dump(),
                           tokens_.at("pla"));
  EXPECT_EQ(found.status, 403) << found.body.dump();

  // Signed out, the presentation shows the club name but not defaultTeamId; an unknown club gives
  // 404 and a malformed id gives 400.
  const Reply face = function("clubPresentation", {{"clubId", "c1"}}, "");
  ASSERT_EQ(face.status, 200) << face.body.dump();
  EXPECT_EQ(face.body.dump().find("defaultTeamId"), std::string::npos);
  EXPECT_NE(face.body.dump().find("BC Test"), std::string::npos);
  EXPECT_EQ(function("clubPresentation", {{"clubId", "nope"}}, "").status, 404);
  EXPECT_EQ(function("clubPresentation", {{"clubId", "../x"}}, "").status, 400);
}

// A player reads the announcements meant for him only: not one addressed to the staff or to
// other players, not a convocation that leaves him out, not one scheduled for later. The staff
// read them all; a read, a listing and a query agree.
TEST_F(ClubAdminServiceTest, APlayerSeesOnlyTheAnnouncementsForHim) {
  const std::string root = "clubs/c1/teams/seniors/app/messages/announcements/";
  const std::int64_t later = 4102444800000;  // 2100
  const std::map<std::string, Json> kAnnouncements = {
      {"all", {{"title", "Tous"}, {"audience", {{"kind", "all"}}}}},
      {"staff", {{"title", "Staff"}, {"audience", {{"kind", "staff"}}}}},
      {"for7", {{"title", "Pour 7"}, {"audience", {{"kind", "custom"}, {"playerIds", {"7"}}}}}},
      {"for8", {{"title", "Pour 8"}, {"audience", {{"kind", "custom"}, {"playerIds", {8}}}}}},
      {"convoc8", {{"type", "convocation"}, {"matchInfo", {{"joueurIds", {"8"}}}}}},
      {"convocAll", {{"type", "convocation"}, {"matchInfo", {{"opponent", "X"}}}}},
      {"later", {{"title", "Plus tard"}, {"publishAt", later}}},
  };
  std::vector<Json> writes;
  for (const auto& [id, fields] : kAnnouncements) writes.push_back(write(root + id, fields));
  commitAsOperator(writes);

  // Lists the announcements collection (root without its trailing slash) as who, and keeps the
  // last path segment of each document name.
  auto listed = [&](const std::string& who) {
    const Reply r = send("GET", "/v1/projects/troka/databases/(default)/documents/" +
                                    root.substr(0, root.size() - 1), "", tokens_.at(who));
    std::set<std::string> ids;
    for (const Json& d : r.body.value("documents", Json::array())) {
      const std::string name = d["name"];
      ids.insert(name.substr(name.rfind('/') + 1));
    }
    return ids;
  };
  // Queries the announcements under the team's messages document; rows without a document are
  // skipped.
  auto queried = [&](const std::string& who) {
    const Reply r = send("POST", "/v1/projects/troka/databases/(default)/documents/clubs/c1/teams/seniors/app/messages:runQuery",
                         Json{{"structuredQuery", {{"from", {{{"collectionId", "announcements"}}}}}}}.dump(),
                         tokens_.at(who));
    std::set<std::string> ids;
    for (const Json& row : r.body)
      if (row.contains("document")) {
        const std::string name = row["document"]["name"];
        ids.insert(name.substr(name.rfind('/') + 1));
      }
    return ids;
  };
  // "convocAll" has no joueurIds, so it reaches every player; "for8" lists the number 8, which
  // still matches playerId "8"; "later" is withheld from players until it is published.
  const std::set<std::string> kFor7 = {"all", "for7", "convocAll"};
  const std::set<std::string> kFor8 = {"all", "for8", "convoc8", "convocAll"};
  EXPECT_EQ(listed("pla"), kFor7);
  EXPECT_EQ(queried("pla"), kFor7);
  EXPECT_EQ(listed("pl8"), kFor8);
  // The coach, as staff, sees all seven in a listing and in a query.
  EXPECT_EQ(listed("coa").size(), kAnnouncements.size());
  EXPECT_EQ(queried("coa").size(), kAnnouncements.size());
  for (const auto& [id, fields] : kAnnouncements) {
    SCOPED_TRACE(id);
    // Direct reads agree with the listing: 200 for the announcements meant for #7, and 403 for the
    // others.
    EXPECT_EQ(readStatus(root + id, "pla"), kFor7.count(id) ? 200 : 403);
    EXPECT_EQ(readStatus(root + id, "coa"), 200);
  }
}

}  // namespace
}  // namespace troka::cloud
