/*
 * Exercises CloudClient against the loopback TestCloud, with every network answer, retry delay and
 * callback run on a FakeScheduler. The fixture makes clients, with an optional cache file inside
 * the cloud's folder, steps the fake clock until a client's online state flips, signs users up and
 * registers their role, and waits on commits. Each test then drives one behaviour end to end:
 * offline writes and cached reads, refused writes and listens, membership removal, two devices and
 * transactions, account persistence, a locked cache file, and replaying the write queue of a
 * killed process.
 */
#include "core/cloud/cloud_client.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/cloud/cloud_test_service.h"

// Passed to posix_spawn so the writer child runs with this test's environment.
extern char** environ;

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::TestCloud;

// The team document most tests listen to and write.
const std::string kRoster = "clubs/c1/teams/t1/app/roster";

class CloudClientTest : public ::testing::Test {
 protected:
  // An empty name passes an empty file, so the client gets no cache file; a named cache sits in
  // the cloud's folder, so a later client given the same name reopens the same file.
  std::unique_ptr<CloudClient> makeClient(const std::string& cacheName = "") {
    const std::string file = cacheName.empty() ? "" : (cloud_.folder() / cacheName).string();
    auto client = std::make_unique<CloudClient>(scheduler_, cloud_.endpoint(), file);
    return client;
  }
  // Allows at most 400 steps of 100 ms, 40 s of fake time, each followed by up to 20 ms of posted
  // work. It returns at once if the client is already in the wanted state, and reports whether
  // that state was reached.
  bool waitOnline(CloudClient& client, bool online) {
    // Reconnection delays run on the fake clock: move it a little at a time.
    for (int i = 0; i < 400 && client.online() != online; ++i) {
      scheduler_.advance(100ms);
      scheduler_.runUntil([&] { return client.online() == online; }, 20ms);
    }
    return client.online() == online;
  }
  // Every user gets the same password; the role is then recorded in the TestCloud under the new
  // uid, "coach" unless the caller asks for another.
  AuthUser signUpMember(CloudClient& client, const std::string& email,
                        const std::string& role = "coach") {
    auto user = await<Result<AuthUser>>(scheduler_, [&](auto done) {
      client.signUp(email, "motdepasse1", done);
    });
    EXPECT_TRUE(user.ok()) << (user.ok() ? "" : user.error().message);
    // A failed sign-up has already been marked by the non-fatal EXPECT above, so the caller gets
    // an empty user and the test goes on.
    if (!user) return {};
    cloud_.addMember(user->uid, role);
    return *user;
  }
  // The writes are taken by value so they can be moved into commit; await then runs the scheduler
  // until the Status arrives.
  Status write(CloudClient& client, std::vector<Write> writes) {
    return await<Status>(scheduler_, [&](auto done) { client.commit(std::move(writes), done); });
  }

  TestCloud cloud_;
  FakeScheduler scheduler_;
};

TEST_F(CloudClientTest, OfflineWritesShowAtOnceAndReachTheServerWhenTheNetworkReturns) {
  auto client = makeClient("a.sqlite");
  ASSERT_TRUE(waitOnline(*client, true));
  signUpMember(*client, "coach@club.fr");
  std::vector<DocSnapshot> seen;
  client->listenDoc(kRoster, {true}, [&](const DocSnapshot& s) { seen.push_back(s); },
                    [](const Error& e) { ADD_FAILURE() << e.message; });
  // Waits for a snapshot confirmed by the server, so the document is known to be absent there and
  // not just absent from the cache.
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seen.empty() && !seen.back().fromCache; }));
  EXPECT_FALSE(seen.back().exists);

  // Starts at true so that the later EXPECT_FALSE can only pass if the callback really fired with
  // false.
  bool networkEvent = true;
  client->onNetworkChange([&](bool online) { networkEvent = online; });
  cloud_.network().setOnline(false);
  ASSERT_TRUE(waitOnline(*client, false));
  // Delivers the callbacks the network change has queued.
  scheduler_.runPending();
  EXPECT_FALSE(networkEvent);
  EXPECT_TRUE(seen.back().fromCache);  // metadata change delivered

  // One slot per commit, left empty until that commit is acknowledged.
  std::vector<std::optional<Status>> acks(3);
  for (int i = 0; i < 3; ++i) {
    // Commit i sets updatedAt to i, so the local view must show 2: the last queued write wins
    // locally.
    client->commit({Write::set(kRoster, {{"players", Json::array({{{"id", i}}})}, {"updatedAt", i}})},
                   [&acks, i](Status s) { acks[i] = s; });
  }
  scheduler_.runPending();
  // All three commits stay queued while the network is down.
  EXPECT_EQ(client->pendingWriteCount(), 3u);
  ASSERT_TRUE(seen.back().exists);
  EXPECT_EQ(seen.back().data["updatedAt"], 2);
  EXPECT_TRUE(seen.back().hasPendingWrites);
  // A null result means the server holds no fields for the roster.
  EXPECT_TRUE(cloud_.storedFields(kRoster).is_null());  // nothing reached the server

  cloud_.network().setOnline(true);
  ASSERT_TRUE(waitOnline(*client, true));
  ASSERT_TRUE(scheduler_.runUntil([&] { return client->pendingWriteCount() == 0; }));
  ASSERT_TRUE(scheduler_.runUntil([&] { return acks[2].has_value(); }));
  for (const auto& ack : acks) EXPECT_TRUE(ack && ack->ok());
  // The server keeps fields in a typed encoding where integers are strings, so the value is
  // compared with "2".
  EXPECT_EQ(cloud_.storedFields(kRoster)["updatedAt"]["integerValue"], "2");
  // Once the server acknowledges the writes, the listener gets a snapshot with hasPendingWrites
  // cleared and the same data.
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seen.back().hasPendingWrites; }));
  EXPECT_EQ(seen.back().data["updatedAt"], 2);
  EXPECT_TRUE(networkEvent);
}

TEST_F(CloudClientTest, ReadsAndQueriesAnswerFromTheCacheWhileOffline) {
  auto client = makeClient("a.sqlite");
  ASSERT_TRUE(waitOnline(*client, true));
  signUpMember(*client, "coach@club.fr");
  const std::string matches = "clubs/c1/teams/t1/app/history/matches";
  // The ids are written out of order, so the query result proves both its ordering and its limit.
  for (int id : {3, 1, 2}) {
    ASSERT_TRUE(write(*client, {Write::set(matches + "/" + std::to_string(id), {{"id", id}})}).ok());
  }
  // Orders by id with the flag set and keeps two documents; online this gives ids 3 and 2, the
  // highest first, as docs[0] shows.
  QuerySpec newest{matches, {}, {{"id", true}}, 2};
  auto online = await<Result<QuerySnapshot>>(scheduler_, [&](auto done) {
    client->getQuery(newest, Source::kDefault, done);
  });
  ASSERT_TRUE(online.ok());
  ASSERT_EQ(online->docs.size(), 2u);
  EXPECT_FALSE(online->fromCache);
  EXPECT_EQ(online->docs[0].data["id"], 3);

  cloud_.network().setOnline(false);
  ASSERT_TRUE(waitOnline(*client, false));
  // A null callback is allowed: the commit is queued with no one waiting for its acknowledgement.
  client->commit({Write::set(matches + "/4", {{"id", 4}})}, nullptr);  // stays queued
  auto offline = await<Result<QuerySnapshot>>(scheduler_, [&](auto done) {
    client->getQuery(newest, Source::kDefault, done);
  });
  ASSERT_TRUE(offline.ok());
  EXPECT_TRUE(offline->fromCache);
  EXPECT_TRUE(offline->hasPendingWrites);
  ASSERT_EQ(offline->docs.size(), 2u);
  EXPECT_EQ(offline->docs[0].data["id"], 4);  // the local write, ordered and limited with the rest
  EXPECT_EQ(offline->docs[1].data["id"], 3);

  // Document 1 was written while online, so the offline read can answer from the cache.
  auto doc = await<Result<DocSnapshot>>(scheduler_, [&](auto done) {
    client->getDoc(matches + "/1", Source::kDefault, done);
  });
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc->fromCache);
  // This document was never read or written, so it is not in the cache and the offline read fails
  // with kUnavailable instead of reporting it missing.
  auto unknown = await<Result<DocSnapshot>>(scheduler_, [&](auto done) {
    client->getDoc("clubs/c1/teams/t1/app/never", Source::kDefault, done);
  });
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().code, ErrorCode::kUnavailable);
}

TEST_F(CloudClientTest, RefusalsReachTheWriterAndTheListener) {
  // No cache file: this test needs no persistence.
  auto client = makeClient();
  ASSERT_TRUE(waitOnline(*client, true));
  signUpMember(*client, "joueur@club.fr", "player");
  std::optional<Error> listenError;
  // The player is not a member of this other club, so the listen ends through its error callback.
  client->listenDoc("clubs/other/teams/t/app/roster", {}, [](const DocSnapshot&) {},
                    [&](const Error& e) { listenError = e; });
  ASSERT_TRUE(scheduler_.runUntil([&] { return listenError.has_value(); }));
  EXPECT_EQ(listenError->code, ErrorCode::kPermissionDenied);
  EXPECT_EQ(listenError->reason, "permission-denied");

  std::vector<DocSnapshot> seen;
  // A null error callback is allowed here: this listener only records snapshots.
  client->listenDoc(kRoster, {true}, [&](const DocSnapshot& s) { seen.push_back(s); }, nullptr);
  // A player may not write the roster: the commit fails, the batch leaves the queue, and the
  // optimistic local copy is rolled back.
  auto refused = write(*client, {Write::set(kRoster, {{"players", Json::array()}})});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::kPermissionDenied);
  EXPECT_EQ(client->pendingWriteCount(), 0u);
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seen.empty() && !seen.back().hasPendingWrites; }));
  // The listener's last snapshot without pending writes shows the roster as absent again.
  EXPECT_FALSE(seen.back().exists);  // the refused write no longer shows
}

TEST_F(CloudClientTest, AMemberRemovedFromTheClubStopsHearingAtOnce) {
  auto client = makeClient();
  ASSERT_TRUE(waitOnline(*client, true));
  const AuthUser player = signUpMember(*client, "joueur@club.fr", "player");
  std::vector<DocSnapshot> seen;
  std::optional<Error> ended;
  client->listenDoc(kRoster, {}, [&](const DocSnapshot& s) { seen.push_back(s); },
                    [&](const Error& e) { ended = e; });
  // Waits for a snapshot from the server, so the listen is live before the admin writes begin.
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seen.empty() && !seen.back().fromCache; }));
  // A change of his document that keeps him in the team keeps him listening.
  cloud_.admin("POST", cloud_.docsPath() + ":commit",
               {{"writes", Json::array({{{"update", {{"name", "projects/troka/databases/(default)/documents/clubs/c1/users/" + player.uid},
                                                      {"fields", {{"role", {{"stringValue", "player"}}},
                                                                  {"displayName", {{"stringValue", "Léo"}}}}}}}}})}});
  // Writes the roster directly on the server side; the listener seeing "v" proves the member
  // change just before did not end the listen.
  cloud_.admin("POST", cloud_.docsPath() + ":commit",
               {{"writes", Json::array({{{"update", {{"name", "projects/troka/databases/(default)/documents/" + kRoster},
                                                      {"fields", {{"v", {{"integerValue", "1"}}}}}}}}})}});
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seen.empty() && seen.back().data.contains("v"); }));
  EXPECT_FALSE(ended.has_value());
  // Deleting the player's member document ends the listen with kPermissionDenied.
  cloud_.admin("DELETE", cloud_.docsPath("clubs/c1/users/" + player.uid));
  ASSERT_TRUE(scheduler_.runUntil([&] { return ended.has_value(); }));
  EXPECT_EQ(ended->code, ErrorCode::kPermissionDenied);
  // What the club writes afterwards never reaches him.
  const std::size_t before = seen.size();
  cloud_.admin("POST", cloud_.docsPath() + ":commit",
               {{"writes", Json::array({{{"update", {{"name", "projects/troka/databases/(default)/documents/" + std::string(kRoster)},
                                                      {"fields", {{"secret", {{"stringValue", "plan"}}}}}}}}})}});
  // Delivers anything still queued before the absence of "secret" is checked.
  scheduler_.runPending();
  for (std::size_t i = before; i < seen.size(); ++i) EXPECT_FALSE(seen[i].data.contains("secret"));
}

TEST_F(CloudClientTest, TwoDevicesOfOneTeamSeeEachOthersWrites) {
  // Two clients without cache files share one TestCloud, as two devices of the same team would.
  auto a = makeClient();
  auto b = makeClient();
  ASSERT_TRUE(waitOnline(*a, true));
  ASSERT_TRUE(waitOnline(*b, true));
  signUpMember(*a, "coach@club.fr");
  signUpMember(*b, "adjoint@club.fr");
  std::vector<DocSnapshot> seenByB;
  b->listenDoc(kRoster, {}, [&](const DocSnapshot& s) { seenByB.push_back(s); }, nullptr);
  // serverTimestamp leaves the time to the server; the other device receives it as a string.
  ASSERT_TRUE(write(*a, {Write::set(kRoster, {{"players", Json::array({{{"id", 7}}})},
                                              {"updatedAt", serverTimestamp()}})})
                  .ok());
  ASSERT_TRUE(scheduler_.runUntil([&] { return !seenByB.empty() && seenByB.back().exists; }));
  EXPECT_EQ(seenByB.back().data["players"][0]["id"], 7);
  EXPECT_TRUE(seenByB.back().data["updatedAt"].is_string());  // the server's time stamp

  // Both increment through transactions at once: neither increment is lost.
  ASSERT_TRUE(write(*a, {Write::set("clubs/c1/teams/t1/app/config", {{"n", 0}})}).ok());
  // Reads n in the transaction, writes n + 1 and finishes with Ok, or finishes with the read's
  // error.
  auto increment = [&](CloudClient& client, std::optional<Status>& result) {
    client.runTransaction(
        [](Transaction& tx, Done finish) {
          tx.get("clubs/c1/teams/t1/app/config", [&tx, finish](Result<DocSnapshot> doc) {
            if (!doc) return finish(doc.error());
            tx.write(Write::set("clubs/c1/teams/t1/app/config",
                                {{"n", doc->data.value("n", 0) + 1}}));
            finish(Status::Ok());
          });
        },
        [&result](Status s) { result = s; });
  };
  std::optional<Status> ra, rb;
  // Both transactions start before the scheduler runs, so their reads overlap; a stored n of 2
  // shows that neither increment was lost.
  increment(*a, ra);
  increment(*b, rb);
  ASSERT_TRUE(scheduler_.runUntil([&] { return ra && rb; }));
  EXPECT_TRUE(ra->ok() && rb->ok());
  EXPECT_EQ(cloud_.storedFields("clubs/c1/teams/t1/app/config")["n"]["integerValue"], "2");
}

TEST_F(CloudClientTest, AccountsPersistAcrossARestartAndReportTheirErrors) {
  {
    auto client = makeClient("a.sqlite");
    ASSERT_TRUE(waitOnline(*client, true));
    signUpMember(*client, "coach@club.fr");
    auto wrong = await<Result<AuthUser>>(scheduler_, [&](auto done) {
      client->signIn("coach@club.fr", "mauvais", done);
    });
    ASSERT_FALSE(wrong.ok());
    // rfind with position 0 only matches at the start, so this checks that the reason begins with
    // "auth/".
    EXPECT_EQ(wrong.error().reason.rfind("auth/", 0), 0u) << wrong.error().reason;
    auto duplicate = await<Result<AuthUser>>(scheduler_, [&](auto done) {
      client->signUp("coach@club.fr", "motdepasse1", done);
    });
    ASSERT_FALSE(duplicate.ok());
    EXPECT_EQ(duplicate.error().reason, "auth/email-already-in-use");
  }
  auto restarted = makeClient("a.sqlite");
  // The signed-in account is read back from the cache file, with no new sign-in.
  ASSERT_TRUE(restarted->currentUser().has_value());
  EXPECT_EQ(restarted->currentUser()->email, "coach@club.fr");
  auto token = await<Result<std::string>>(scheduler_, [&](auto done) {
    restarted->getIdToken(true, done);
  });
  ASSERT_TRUE(token.ok());
  EXPECT_FALSE(token->empty());
  // The function answers with the caller's uid, which must match the restored user.
  auto who = await<Result<Json>>(scheduler_, [&](auto done) {
    restarted->callFunction("whoami", Json::object(), done);
  });
  ASSERT_TRUE(who.ok()) << who.error().message;
  EXPECT_EQ(who->value("uid", ""), restarted->currentUser()->uid);

  std::vector<double> progress;
  auto address = await<Result<std::string>>(scheduler_, [&](auto done) {
    // A 150 KiB upload, so the progress callback reports fractions that must end at 1.0.
    restarted->upload("clubs/c1/docs/note.txt", std::string(150 * 1024, 'a'), "text/plain",
                      [&](double f) { progress.push_back(f); }, done);
  });
  ASSERT_TRUE(address.ok()) << address.error().message;
  // Runs progress callbacks that may still be queued after the answer.
  scheduler_.runPending();
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_NE(address->find("alt=media&token="), std::string::npos);
  // The returned download address is also what deleteFile takes.
  EXPECT_TRUE(await<Status>(scheduler_, [&](auto done) { restarted->deleteFile(*address, done); }).ok());

  // Signing out clears the stored account, so a new client on the same file has no user.
  restarted->signOut();
  EXPECT_FALSE(makeClient("a.sqlite")->currentUser().has_value());
}

TEST_F(CloudClientTest, ALockedCacheFallsBackToMemoryAndSaysWhy) {
  const std::string file = (cloud_.folder() / "locked.sqlite").string();
  sqlite3* holder = nullptr;
  // The holder keeps an exclusive lock on the file, with a table and an open exclusive
  // transaction, so the client cannot open it for its own use.
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE x(a); BEGIN EXCLUSIVE;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto client = makeClient("locked.sqlite");
  // The client then works from memory and says why through persistence().reason.
  EXPECT_FALSE(client->persistence().enabled);
  EXPECT_NE(client->persistence().reason.find("cache local indisponible"), std::string::npos);
  ASSERT_TRUE(waitOnline(*client, true));
  signUpMember(*client, "coach@club.fr");
  // Writes still reach the server with the cache in memory.
  EXPECT_TRUE(write(*client, {Write::set(kRoster, {{"players", Json::array()}})}).ok());
  sqlite3_close(holder);
}

// A separate process queues writes while offline and is killed with SIGKILL; the next start
// sends every one of them, once, even when a copy of the queue is sent a second time.
TEST_F(CloudClientTest, WritesQueuedByAKilledProcessAreSentOnceAfterRestart) {
  {
    // Signs up once and destroys the client, so the account is stored in the file the writer
    // process reuses.
    auto client = makeClient("device.sqlite");
    ASSERT_TRUE(waitOnline(*client, true));
    signUpMember(*client, "coach@club.fr");
  }
  const std::string cache = (cloud_.folder() / "device.sqlite").string();
  // The child's stdout becomes the pipe's write end, and the child closes its copy of the read
  // end.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The helper binary gets the cache file and the number of commits to queue.
  const char* argv[] = {TROKA_CLOUD_WRITER, cache.c_str(), "5", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TROKA_CLOUD_WRITER, &actions, nullptr, const_cast<char**>(argv), environ),
            0);
  // Closing the parent's write end lets read return 0 if the child exits without printing, instead
  // of blocking forever.
  close(out[1]);
  std::string said;
  char buffer[64];
  ssize_t n;
  // Reads until "queued" has appeared or the pipe reaches end of file or fails.
  while (said.find("queued") == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0)
    said.append(buffer, n);
  close(out[0]);
  ASSERT_NE(said.find("queued 5"), std::string::npos) << said;
  // SIGKILL gives the child no orderly shutdown; WIFSIGNALED confirms it died from the signal.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  // The same queue twice: as if the first start had sent it and died before noting the answers.
  std::filesystem::copy_file(cache, cloud_.folder() / "copy.sqlite");
  if (std::filesystem::exists(cache + "-wal"))  // the queue may still be in the write-ahead log
    std::filesystem::copy_file(cache + "-wal", cloud_.folder() / "copy.sqlite-wal");
  // The original file is replayed first, then its copy holding the same five batches; each batch
  // raises the counter by one, so a counter of 10 would show the copy was applied again.
  for (const char* name : {"device.sqlite", "copy.sqlite"}) {
    auto restarted = makeClient(name);
    // Each commit of two writes is one queued entry, so both files hold five.
    EXPECT_EQ(restarted->pendingWriteCount(), 5u);
    ASSERT_TRUE(waitOnline(*restarted, true));
    if (std::string(name) == "copy.sqlite") {
      // The copy's session was renewed by the first start; its queue waits for the same user.
      auto again = await<Result<AuthUser>>(scheduler_, [&](auto done) {
        restarted->signIn("coach@club.fr", "motdepasse1", done);
      });
      ASSERT_TRUE(again.ok());
    }
    ASSERT_TRUE(scheduler_.runUntil([&] { return restarted->pendingWriteCount() == 0; }));
  }
  // The counter at 5 and each of m0 to m4 present show every batch reached the server exactly
  // once.
  const Json counter = cloud_.storedFields("clubs/c1/teams/t1/app/config");
  EXPECT_EQ(counter["writes"]["integerValue"], "5");
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(cloud_.storedFields("clubs/c1/teams/t1/app/history/matches/m" + std::to_string(i))
                     .is_null());
  }
}

}  // namespace
}  // namespace troka
