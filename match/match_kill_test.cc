// A match scored action by action in a process killed without warning at random moments: every
// action the console had confirmed is in the running match when the program starts again, the
// match resumes where it was, and its close writes the record once.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "base/fake_scheduler.h"
#include "core/app_shell.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/core_test_support.h"
#include "core/sqlite_local_store.h"
#include "match/live_match.h"
#include "match/match_test_support.h"
#include "roster/roster.h"

namespace troka {
namespace {

// One run of the program: a page core on the device store in `file`.
struct Program {
  explicit Program(const std::string& file) : t({}, installSubsystems, file) {
    t.hello();
    t.core->shell().fmBoot();
    t.core->CLUB_CONFIG.clubId = "c1";
    t.core->currentUserRole = "coach";
    Json roster = Json::array();
    for (int id : {4, 5, 6, 7, 8, 9}) roster.push_back({{"id", id}, {"name", "Joueur " + std::to_string(id)}});
    t.core->find<Roster>()->baseRoster = roster;
  }
  void click(const std::string& action, Json args = Json::object()) { t.click(action, std::move(args)); }
  LiveMatch& live() { return *t.core->find<LiveMatch>(); }

  testing_support::TestCore t;
};

// The child: starts a match and scores an opponent point per action, telling the parent the
// number of each action once the console has answered it.
[[noreturn]] void scoreUntilKilled(const std::string& file, int confirmedFd) {
  Program p(file);
  testing_support::setUpMatch(p.t, {4, 5, 6, 7, 8}, {}, "Saint-Jean");
  p.click("match-start");
  for (int n = 1; n <= 100000; ++n) {
    p.click("match-opp-score", {{"n", 1}});
    if (write(confirmedFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(2);
  }
  _exit(0);
}

TEST(MatchKillTest, EveryConfirmedActionSurvivesASigkill) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("troka-kill-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::mt19937 random(20261217);
  for (int run = 0; run < 6; ++run) {
    const std::string file = (dir / ("device-" + std::to_string(run) + ".sqlite")).string();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      scoreUntilKilled(file, pipeFds[1]);
    }
    close(pipeFds[1]);
    // Killed after a random number of confirmed actions, somewhere inside the next one.
    const int killAfter = std::uniform_int_distribution<int>(1, 150)(random);
    int confirmed = 0, n = 0;
    while (confirmed < killAfter && read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) confirmed = n;
    usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    kill(child, SIGKILL);
    while (read(pipeFds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) confirmed = n;
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run;

    // The program starts again on the same device.
    Program again(file);
    match::MatchState* state = again.live().state();
    ASSERT_TRUE(state) << "run " << run << ": the running match is gone";
    EXPECT_GE(static_cast<int>(state->currentMatchPbP.size()), confirmed) << "run " << run;
    EXPECT_EQ(state->scoreOpp, static_cast<int>(state->currentMatchPbP.size())) << "run " << run;
    if (!state->currentMatchPbP.empty()) EXPECT_EQ(state->currentMatchPbP.front().scoreOpp, state->scoreOpp);

    // It resumes, and its close leaves one record.
    again.click("nav-go", {{"target", "game-view"}});
    again.click("match-opp-score", {{"n", 2}});
    EXPECT_EQ(again.live().state()->scoreOpp, static_cast<int>(state->currentMatchPbP.size()) + 1);
    again.click("match-end-open");
    again.click("match-end-choose");
    again.click("match-end-confirm");
    again.click("confirm-yes");
    const Json history = lsGetJson(*again.t.store, trokaTeamKey(again.t.core->CLUB_CONFIG, "history"));
    ASSERT_EQ(history.size(), 1u) << "run " << run;
    EXPECT_EQ(history[0]["scoreOpp"].get<std::size_t>(), history[0]["pbp"].size() + 1) << "run " << run;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace troka
