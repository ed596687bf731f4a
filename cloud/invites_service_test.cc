// Invitations, club creation and the demonstration clubs against a real in-process service on
// loopback (SQLite in a temporary folder), through its HTTP APIs with real identity tokens.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "cloud/cloud_service.h"
#include "cloud/club_create.h"
#include "cloud/invite_functions.h"
#include "net/http_client.h"
#include "wire/document_path.h"
#include "wire/wire_values.h"

namespace troka::cloud {
namespace {

namespace fs = std::filesystem;

// Serves both as the service's adminToken and as the bearer token of operator commits and reads,
// so those calls pass whatever rules members are held to.
constexpr char kOperator[] = "operator-token-for-tests";

// A failed transport leaves status 0 and a null body, which no expectation below matches.
struct Reply {
  int status = 0;
  Json body;
};

// A demonstration club record, as the built-in club table holds it.
Json demoClub() {
  // The roster ids 4, 5 and 7 and the third player's name are checked by the demonstration test
  // after seeding.
  return {{"clubId", "demo-x"},
          {"name", "France"},
          {"shortName", "FRA"},
          {"primaryColor", "#6366f1"},
          {"defaultRoster",
           {{{"id", 4}, {"name", "Léo Dufresne"}},
            {{"id", 5}, {"name", "Amadou Keita"}},
            {{"id", 7}, {"name", "Noah Lefèvre"}}}}};
}

class InvitesServiceTest : public testing::Test {
 protected:
  // Quiet logs and a random folder per test keep runs apart. `demo_` must be filled before
  // start(), which copies it into the options. Club c1 is committed at once, but "gone" is never
  // written, so its invitations point at a club that does not exist.
  void SetUp() override {
    log::setQuiet(true);
    folder_ =
        fs::temp_directory_path() / ("troka-invites-" + std::to_string(std::random_device()()));
    demo_.email = "demo@troka.test";
    demo_.password = "demo-pass-1";
    demo_.clubs = {demoClub()};
    start();
    // Club c1 with its team; "gone" has invitations but no club document.
    commitAsOperator({write("clubs/c1", {{"name", "BC Test"}}),
                      write("clubs/c1/teams/seniors", {{"name", "Seniors"}}),
                      write("clubs/c1/teams/seniors/app/roster", {{"players", Json::array()}})});
  }
  void TearDown() override {
    // The service is stopped before its folder is removed, since it works from files inside that
    // folder.
    stop();
    fs::remove_all(folder_);
  }

  // Reads `demo_` and `localClubCreation_` each time, so a test can change either one, then call
  // stop() and start() to reopen the same data directory with new settings.
  void start() {
    CloudOptions options;
    options.dataDir = (folder_ / "cloud").string();
    options.adminToken = kOperator;
    options.demo = demo_;
    options.appUrl = "http://club.test/";
    options.localClubCreation = localClubCreation_;
    auto opened = CloudService::open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    service_ = std::move(*opened);
    server_ = std::make_unique<net::HttpServer>();
    service_->registerRoutes(*server_);
    // Port 0 lets the system pick a free port; the chosen port becomes `base_` for every call.
    auto port = server_->listen("127.0.0.1", 0);
    ASSERT_TRUE(port.ok());
    base_ = "http://127.0.0.1:" + std::to_string(*port);
    // Four worker threads let the concurrent accept test keep two requests in flight at once.
    server_->start(4);
  }
  bool localClubCreation_ = false;
  // Each pointer is checked before use and then reset, so stop() may run twice, as it does when a
  // test stops the service and TearDown stops again.
  void stop() {
    if (service_) service_->shutdown();
    if (server_) server_->stop();
    service_.reset();
    server_.reset();
  }

  // Sends one request and blocks on a promise until the client callback answers. A null body sends
  // no body, and an empty token sends no Authorization header. The body is parsed without
  // exceptions, so a reply that is not JSON gives a discarded value instead of throwing.
  Reply call(const std::string& method, const std::string& path, const Json& body,
             const std::string& token) {
    net::ClientRequest request;
    request.method = method;
    request.url = base_ + path;
    if (!body.is_null()) request.body = body.dump();
    request.headers.push_back({"Content-Type", "application/json"});
    if (!token.empty()) request.headers.push_back({"Authorization", "Bearer " + token});
    std::promise<Result<net::ClientResponse>> answer;
    net::sendRequest(std::move(request),
                     [&](Result<net::ClientResponse> r) { answer.set_value(std::move(r)); });
    auto response = answer.get_future().get();
    EXPECT_TRUE(response.ok());
    if (!response.ok()) return {};
    return {response->status, Json::parse(response->body, nullptr, false)};
  }
  // Every server function is a POST under /functions/.
  Reply function(const std::string& name, const Json& body, const std::string& token = "") {
    return call("POST", "/functions/" + name, body, token);
  }

  // Signs up `email` and answers its identity token.
  std::string signUp(const std::string& email, const std::string& password = "secret-pass") {
    // Creates the account through the service's sign-up endpoint and returns its idToken, or "" on
    // failure.
    const Reply r =
        call("POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp",
             {{"email", email}, {"password", password}, {"returnSecureToken", true}}, "");
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body.value("idToken", "");
  }
  Reply signIn(const std::string& email, const std::string& password) {
    return call("POST", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword",
                {{"email", email}, {"password", password}, {"returnSecureToken", true}}, "");
  }
  // Asks the whoami function for the uid behind a token.
  std::string uidOf(const std::string& token) {
    return function("whoami", Json::object(), token).body.value("uid", "");
  }

  // Wraps plain fields as one commit write that replaces the document named under project "troka".
  static Json write(const std::string& path, const Json& plain) {
    return {{"update", {{"name", documentName("troka", path)}, {"fields", toWireFields(plain)}}}};
  }
  Reply commit(const std::vector<Json>& writes, const std::string& token) {
    return call("POST", "/v1/projects/troka/databases/(default)/documents:commit",
                {{"writes", writes}}, token);
  }
  // The ASSERT only leaves this helper; the calling test keeps running after a failed commit.
  void commitAsOperator(const std::vector<Json>& writes) {
    const Reply r = commit(writes, kOperator);
    ASSERT_EQ(r.status, 200) << r.body.dump();
  }
  // The plain fields of `path`, or null when it does not exist.
  Json read(const std::string& path, const std::string& token = kOperator) {
    const Reply r =
        call("GET", "/v1/projects/troka/databases/(default)/documents/" + path, nullptr, token);
    if (r.status != 200) return nullptr;
    return fromWireFields(r.body.value("fields", Json::object()));
  }

  // Stores an invitation in `club` and answers its token.
  std::string invite(const std::string& club, Json fields) {
    const std::string token = newInviteToken();
    Json w = write(invitePath(club, token), fields);
    if (fields.contains("expiresAt") && fields["expiresAt"].is_number()) {
      // A number stands for a real timestamp value, in microseconds.
      w["update"]["fields"]["expiresAt"] = timestampField(fields["expiresAt"].get<std::int64_t>());
    }
    commitAsOperator({w});
    return token;
  }

  fs::path folder_;
  DemoSettings demo_;
  std::unique_ptr<CloudService> service_;
  std::unique_ptr<net::HttpServer> server_;
  std::string base_;
};

TEST_F(InvitesServiceTest, AcceptJoinsOnceWithTheInvitedRole) {
  // Expires one hour ahead (3,600,000,000 microseconds), so the invitation is valid during the
  // test.
  const std::string token = invite("c1", {{"email", "lea@club.fr"},
                                          {"role", "player"},
                                          {"used", false},
                                          {"playerId", "7"},
                                          {"teamId", "seniors"},
                                          {"expiresAt", systemMicros() + 3600000000LL}});
  EXPECT_EQ(function("checkInvite", {{"clubId", "c1"}, {"inviteToken", token}}).body,
            Json({{"status", "valid"}, {"email", "lea@club.fr"}, {"role", "player"}}));

  // The mixed-case address still matches the invitation, because addresses are lowercased before
  // they are compared.
  const std::string lea = signUp("Lea@Club.fr");
  // The role of the form is not the caller's to choose: the invitation's wins.
  const Reply joined =
      function("acceptInvite", {{"clubId", "c1"}, {"inviteToken", token}, {"role", "admin"}}, lea);
  ASSERT_EQ(joined.status, 200) << joined.body.dump();
  EXPECT_EQ(joined.body, Json({{"ok", true}, {"clubId", "c1"}, {"role", "player"}}));

  const std::string uid = uidOf(lea);
  const Json member = read("clubs/c1/users/" + uid);
  EXPECT_EQ(member["role"], "player");
  EXPECT_EQ(member["email"], "lea@club.fr");
  // Because the invitation names a team, the jersey number sits inside that team's membership and
  // not at the top level.
  EXPECT_EQ(member["memberships"],
            Json::parse(R"([{"teamId":"seniors","role":"player","playerId":"7"}])"));
  EXPECT_EQ(read("user_clubs/" + uid + "/clubs/c1")["role"], "player");
  // Read with Léa's own token, not the operator's, to show that members may read their own index
  // entry.
  EXPECT_EQ(read("user_clubs/" + uid + "/clubs/c1", lea)["role"], "player");  // his own index
  EXPECT_EQ(read(invitePath("c1", token))["used"], true);

  // A second use fails, for anyone, and joins nothing.
  const std::string other = signUp("lea2@club.fr");
  // A second account with a valid token is still refused with 409, because `used` is now true.
  const Reply again = function("acceptInvite", {{"clubId", "c1"}, {"inviteToken", token}}, other);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.body, Json({{"error", "Lien invalide ou déjà utilisé."}}));
  EXPECT_TRUE(read("clubs/c1/users/" + uidOf(other)).is_null());
  EXPECT_EQ(function("checkInvite", {{"clubId", "c1"}, {"inviteToken", token}}).body,
            Json({{"status", "used"}}));

  // The callable form carries the status name too.
  const Reply callable =
      function("acceptInvite", {{"data", {{"clubId", "c1"}, {"inviteToken", token}}}}, other);
  EXPECT_EQ(callable.body["error"]["status"], "ALREADY_EXISTS");
}

TEST_F(InvitesServiceTest, RefusedInvitationsJoinNothing) {
  // Each case changes one field of this valid coach invitation, so the change alone explains its
  // refusal.
  const Json base = {{"email", "x@club.fr"}, {"role", "coach"}, {"used", false}};
  auto with = [&](const char* key, Json value) {
    Json f = base;
    f[key] = std::move(value);
    return f;
  };
  // Initialising the table calls invite(), so every invitation is stored before the account signs
  // up.
  const struct {
    const char* name;
    std::string club;
    std::string token;
    int status;
    std::string error;
    std::string check;  // checkInvite's status
  } kCases[] = {
      {"expired timestamp", "c1", invite("c1", with("expiresAt", systemMicros() - 1000000)), 400,
       "Cette invitation a expiré.", "expired"},
      {"expired date text", "c1", invite("c1", with("expiresAt", "2020-01-01")), 400,
       "Cette invitation a expiré.", "expired"},
      {"expired day-first date", "c1", invite("c1", with("expiresAt", "31/12/2019")), 400,
       "Cette invitation a expiré.", "expired"},
      {"used", "c1", invite("c1", with("used", true)), 409, "Lien invalide ou déjà utilisé.",
       "used"},
      {"missing token", "c1", "no-such-token", 404, "Lien invalide ou déjà utilisé.", "missing"},
      {"club missing", "gone", invite("gone", base), 404,
       "Club introuvable. Rouvrez le lien d'invitation.", "club-missing"},
      {"no club id", "", "whatever", 400, "Club introuvable. Rouvrez le lien d'invitation.",
       "missing"},
      {"another address", "c1", invite("c1", with("email", "someone@else.fr")), 403,
       "Cette invitation est destinée à une autre adresse e-mail.", "valid"},
  };
  const std::string token = signUp("x@club.fr");
  const std::string uid = uidOf(token);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Json body = {{"clubId", c.club}, {"inviteToken", c.token}};
    const Reply r = function("acceptInvite", body, token);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, Json({{"error", c.error}}));
    // checkInvite is called without a token and answers by status alone.
    EXPECT_EQ(function("checkInvite", body).body.value("status", ""), c.check);
  }
  // After all the refusals the account has neither a member document nor an index entry in c1.
  EXPECT_TRUE(read("clubs/c1/users/" + uid).is_null());
  EXPECT_TRUE(read("user_clubs/" + uid + "/clubs/c1").is_null());
  // Without an account nothing is accepted.
  const std::string valid = invite("c1", base);
  // A valid invitation without a token gives 401, before any invitation check.
  EXPECT_EQ(function("acceptInvite", {{"clubId", "c1"}, {"inviteToken", valid}}).status, 401);
}

TEST_F(InvitesServiceTest, TwoAcceptsOfOneTokenAtOnceJoinOnce) {
  const std::string a = signUp("a@club.fr"), b = signUp("b@club.fr");
  // Five rounds make a lost race more likely to show. Each round uses a fresh token, because the
  // last one is now used.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // No address on the invitation, so both callers are entitled to it.
    const std::string token = invite("c1", {{"role", "coach"}, {"used", false}});
    const Json body = {{"clubId", "c1"}, {"inviteToken", token}};
    auto first = std::async(std::launch::async, [&] { return function("acceptInvite", body, a); });
    auto second = std::async(std::launch::async, [&] { return function("acceptInvite", body, b); });
    // Exactly one of the two concurrent accepts may succeed; two successes would mean both callers
    // joined.
    const int ok = (first.get().status == 200) + (second.get().status == 200);
    EXPECT_EQ(ok, 1);
    // Reset for the next round: whoever joined leaves.
    for (const std::string& t : {a, b}) {
      const std::string path = "clubs/c1/users/" + uidOf(t);
      commitAsOperator({Json{{"delete", documentName("troka", path)}}});
    }
  }
}

TEST_F(InvitesServiceTest, AnInvitationIsMailedWithItsLink) {
  // The club's first administrator has to join through an invitation stored by the operator, since
  // inviteMember is only open to members.
  const std::string adminToken = invite("c1", {{"email", "boss@club.fr"}, {"role", "admin"}});
  const std::string boss = signUp("boss@club.fr");
  ASSERT_EQ(function("acceptInvite", {{"clubId", "c1"}, {"inviteToken", adminToken}}, boss).status,
            200);

  const Reply sent = function(
      "inviteMember", {{"clubId", "c1"}, {"email", "Lea@Club.fr"}, {"role", "player"}}, boss);

  ASSERT_EQ(sent.status, 200) << sent.body.dump();
  const std::string token = sent.body.value("token", "");
  const std::string link = "http://club.test/?invite=" + token + "&club=c1";
  EXPECT_EQ(sent.body["link"], link);  // the administrator can still pass it on himself
  EXPECT_EQ(sent.body["mailed"], true);
  // The service writes each mail as a JSON file in the outbox folder under its data directory;
  // this invitation must add exactly one.
  std::vector<fs::path> mails(fs::directory_iterator(folder_ / "cloud" / "outbox"),
                              fs::directory_iterator());
  ASSERT_EQ(mails.size(), 1u);
  std::ifstream file(mails[0]);
  const Json mail = Json::parse(file);
  // The recipient is lowercased, as the invitation stores it.
  EXPECT_EQ(mail["to"], "lea@club.fr");
  EXPECT_EQ(mail["subject"], "Invitation TROKA : BC Test");
  const std::string text = mail["text"];
  EXPECT_NE(text.find("rejoindre le club BC Test sur TROKA en tant que joueur"), std::string::npos);
  EXPECT_NE(text.find(link), std::string::npos) << text;
  // The link works.
  EXPECT_EQ(function("checkInvite", {{"clubId", "c1"}, {"inviteToken", token}}).body["status"],
            "valid");
}

TEST_F(InvitesServiceTest, RolesDecideWhatMembersMayWrite) {
  // The first administrator, then a player and a coach he invites.
  const std::string adminToken = invite("c1", {{"email", "boss@club.fr"}, {"role", "admin"}});
  const std::string boss = signUp("boss@club.fr");
  ASSERT_EQ(function("acceptInvite", {{"clubId", "c1"}, {"inviteToken", adminToken}}, boss).status,
            200);
  auto inviteAs = [&](const std::string& who, Json request) {
    request["clubId"] = "c1";
    return function("inviteMember", request, who);
  };
  const Reply forPlayer = inviteAs(boss, {{"email", "pla@club.fr"},
                                          {"role", "player"},
                                          {"playerId", 7},
                                          {"teamId", "seniors"},
                                          {"firstName", "Léa"},
                                          {"lastName", "Martin"}});
  ASSERT_EQ(forPlayer.status, 200) << forPlayer.body.dump();
  const Reply forCoach = inviteAs(
      boss, {{"email", "coa@club.fr"}, {"role", "coach"}, {"teamIds", Json::array({"seniors"})}});
  ASSERT_EQ(forCoach.status, 200);
  const std::string player = signUp("pla@club.fr"), coach = signUp("coa@club.fr");
  for (const auto& [who, reply] : {std::pair{player, forPlayer}, std::pair{coach, forCoach}}) {
    ASSERT_EQ(function("acceptInvite",
                       {{"clubId", "c1"}, {"inviteToken", reply.body.value("token", "")}}, who)
                  .status,
              200);
  }

  // The roster: everyone of the team reads it, staff write it, a player may not.
  const std::vector<Json> roster = {write("clubs/c1/teams/seniors/app/roster",
                                          {{"players", {{{"id", 7}, {"name", "Léa Martin"}}}}})};
  // The player may read the team's roster but not write it (403 with PERMISSION_DENIED), while the
  // coach's identical write succeeds.
  EXPECT_FALSE(read("clubs/c1/teams/seniors/app/roster", player).is_null());
  const Reply refused = commit(roster, player);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body["error"]["status"], "PERMISSION_DENIED");
  EXPECT_EQ(commit(roster, coach).status, 200);

  // Invitations: admins invite anyone; a coach only players of his team; a player nobody.
  const Json newPlayer = {{"email", "p2@club.fr"}, {"role", "player"}, {"teamId", "seniors"}};
  EXPECT_EQ(inviteAs(coach, newPlayer).status, 200);
  EXPECT_EQ(inviteAs(coach, {{"email", "a2@club.fr"}, {"role", "admin"}}).status, 403);
  EXPECT_EQ(inviteAs(player, newPlayer).status, 403);
  // A signed-in account with no membership in c1 is refused like a player.
  EXPECT_EQ(inviteAs(signUp("out@club.fr"), newPlayer).status, 403);
  // Nobody but admins reads the invitations themselves.
  const std::string path = invitePath("c1", forPlayer.body.value("token", ""));
  EXPECT_TRUE(read(path, player).is_null());
  // The empty token sends no Authorization header, so this checks anonymous reads.
  EXPECT_TRUE(read(path, "").is_null());
  EXPECT_FALSE(read(path, boss).is_null());
}

// The demonstration account and club come from `demo_` when the service opens; no test code writes
// them.
TEST_F(InvitesServiceTest, DemonstrationIsSeededOnceAndOnlyRead) {
  const Reply signedIn = signIn("demo@troka.test", "demo-pass-1");
  ASSERT_EQ(signedIn.status, 200) << signedIn.body.dump();
  const std::string demo = signedIn.body.value("idToken", "");
  const std::string uid = signedIn.body.value("localId", "");

  // The demo account has its own role, "demo", distinct from the three invitation roles.
  EXPECT_EQ(read("clubs/demo-x/users/" + uid)["role"], "demo");
  EXPECT_EQ(read("user_clubs/" + uid + "/clubs/demo-x", demo)["role"], "demo");
  EXPECT_EQ(read("clubs/demo-x", demo)["isDemo"], true);
  const Json roster = read("clubs/demo-x/teams/seniors/app/roster", demo);
  ASSERT_EQ(roster["players"].size(), 3u);
  EXPECT_EQ(roster["players"][2]["name"], "Noah Lefèvre");
  // The seeded roster carries a last name taken from each player's full name, here "Noah Lefèvre".
  EXPECT_EQ(roster["players"][2]["lastName"], "Lefèvre");

  // The shared account writes nothing, in its club or elsewhere.
  const std::vector<Json> rosterWrite = {
      write("clubs/demo-x/teams/seniors/app/roster", {{"players", Json::array()}})};
  EXPECT_EQ(commit(rosterWrite, demo).status, 403);
  EXPECT_EQ(commit({write("clubs/c1/teams/seniors/app/roster", {{"players", Json::array()}})}, demo)
                .status,
            403);
  // Even writing its own member document to become administrator is refused.
  EXPECT_EQ(commit({write("clubs/demo-x/users/" + uid, {{"role", "admin"}})}, demo).status, 403);

  // A restart seeds nothing again; a changed password setting is followed.
  demo_.password = "new-demo-pass";
  stop();
  start();
  // The roster is unchanged after the restart, so seeding did not run twice. The same uid signs in
  // with the new password, and the old one is refused with 400.
  EXPECT_EQ(read("clubs/demo-x/teams/seniors/app/roster"), roster);
  EXPECT_EQ(signIn("demo@troka.test", "new-demo-pass").body.value("localId", ""), uid);
  EXPECT_EQ(signIn("demo@troka.test", "demo-pass-1").status, 400);
}

TEST_F(InvitesServiceTest, UnusableDemoSettingsStopTheStart) {
  stop();
  // Five characters; the message below requires at least six.
  demo_.password = "12345";
  CloudOptions options;
  options.dataDir = (folder_ / "cloud").string();
  options.demo = demo_;
  auto opened = CloudService::open(options);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().message.find("au moins 6 caractères"), std::string::npos);
}

// Runs the club creation command on the data folder while the service is stopped, then starts the
// service on the result.
TEST_F(InvitesServiceTest, ClubCreateCommandThenAcceptTheLink) {
  stop();
  ClubCommandOptions options;
  options.club.clubId = "bc-lyon";
  options.club.name = "BC Lyon";
  options.club.adminEmail = "Boss@BC-Lyon.fr";
  options.dataDir = folder_.string();
  options.baseUrl = "http://club.test/";
  options.reservedIds = {"demo-x"};
  std::ostringstream out, err;
  ASSERT_EQ(runClubCreate(options, out, err), 0) << err.str();
  const std::string printed = out.str();
  const std::string marker = "Jeton : ";
  const std::size_t at = printed.find(marker);
  ASSERT_NE(at, std::string::npos) << printed;
  // The token is read from the "Jeton : " line up to its newline, then looked for inside the
  // printed link.
  const std::string token =
      printed.substr(at + marker.size(), printed.find('\n', at) - at - marker.size());
  EXPECT_NE(printed.find("http://club.test/?invite=" + token + "&club=bc-lyon"), std::string::npos)
      << printed;

  // Once only; a bad field is refused before anything is opened.
  const struct {
    std::string id, email, error;
  } kRefused[] = {{"bc-lyon", "boss@bc-lyon.fr", "Le club « bc-lyon » existe déjà."},
                  {"BC Lyon", "boss@bc-lyon.fr", "Identifiant de club invalide"},
                  {"bc-paris", "boss", "Adresse e-mail invalide"},
                  {"demo-x", "boss@bc-lyon.fr", "L'identifiant « demo-x » est réservé"}};
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.id);
    ClubCommandOptions again = options;
    again.club.clubId = c.id;
    again.club.adminEmail = c.email;
    std::ostringstream o, e;
    EXPECT_EQ(runClubCreate(again, o, e), 1);
    // rfind at position 0 checks only whether the error text starts with the message.
    EXPECT_EQ(e.str().rfind(c.error, 0), 0u) << e.str();
    EXPECT_EQ(o.str(), "");
  }

  start();
  EXPECT_EQ(read("clubs/bc-lyon/teams/seniors")["name"], "Seniors");
  const std::string other = signUp("intruder@club.fr");
  // The invitation is bound to the administrator's address, lowercased, so another account gets
  // 403.
  EXPECT_EQ(function("acceptInvite", {{"clubId", "bc-lyon"}, {"inviteToken", token}}, other).status,
            403);
  const std::string boss = signUp("boss@bc-lyon.fr");
  const Reply joined =
      function("acceptInvite", {{"clubId", "bc-lyon"}, {"inviteToken", token}}, boss);
  ASSERT_EQ(joined.status, 200) << joined.body.dump();
  EXPECT_EQ(joined.body["role"], "admin");
  // The desktop application finds its club through the index.
  EXPECT_EQ(read("user_clubs/" + uidOf(boss) + "/clubs/bc-lyon", boss)["role"], "admin");
  // The new administrator runs his club.
  EXPECT_EQ(
      commit({write("clubs/bc-lyon", {{"name", "BC Lyon"}, {"onboardingComplete", true}})}, boss)
          .status,
      200);
}

// The desktop's own service makes clubs for its user, each under its own id, and the person it
// names joins as administrator through the usual invitation; a shared service has no such
// function.
TEST_F(InvitesServiceTest, OnlyTheDesktopsOwnServiceCreatesClubs) {
  const Json request = {{"name", "Étoile Basket"}, {"email", "coach@club.test"}};
  // Without localClubCreation the function does not exist, so the call gets 404.
  EXPECT_EQ(function("createLocalClub", request).status, 404);

  stop();
  localClubCreation_ = true;
  start();
  const Reply first = function("createLocalClub", request);
  const Reply second = function("createLocalClub", request);
  const Reply unnamed = function("createLocalClub", {{"name", " "}, {"email", "a@club.test"}});

  ASSERT_EQ(first.status, 200) << first.body.dump();
  // The id comes from the name with its accent dropped and lowercased. A second club of the same
  // name gets "-2", and a blank name is refused with 400.
  EXPECT_EQ(first.body.value("clubId", ""), "etoile-basket");
  EXPECT_EQ(second.body.value("clubId", ""), "etoile-basket-2");
  EXPECT_EQ(unnamed.status, 400);
  EXPECT_EQ(unnamed.body.value("error", ""), "Le nom du club est requis (--name).");
  EXPECT_EQ(read("clubs/etoile-basket").value("name", ""), "Étoile Basket");
  const std::string coach = signUp("coach@club.test");
  const Reply joined = function(
      "acceptInvite",
      {{"clubId", "etoile-basket"}, {"inviteToken", first.body.value("inviteToken", "")}}, coach);
  // The invitation token returned by the function lets the named person join as administrator,
  // like any other invitation.
  EXPECT_EQ(joined.body.value("role", ""), "admin") << joined.body.dump();
}

}  // namespace
}  // namespace troka::cloud
