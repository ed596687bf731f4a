#pragma once
// A page core signed in to a cloud service on loopback: club c1, team t1, the account
// "coach@club.fr" a member of that club with the given role. Used by every test of team data
// against a real service.

#include <chrono>
#include <string>

#include "core/club/store_helpers.h"
#include "core/cloud/cloud_test_service.h"
#include "core/core_test_support.h"
#include "core/sync/team_sync.h"

namespace troka::testing_support {

class SignedInPage {
 public:
  explicit SignedInPage(SubsystemInstaller install = nullptr)
      : page(cloudSettings(cloud.baseUrl()), install) {}

  // Boots the page and signs in as a member with `role`; false (with a test failure) otherwise.
  bool signIn(const std::string& role = "coach") {
    page.hello();
    Core& c = core();
    c.CLUB_CONFIG.clubId = "c1";
    c.CLUB_CONFIG.teamId = "t1";
    setCloudKeys(c.CLUB_CONFIG);
    if (!c.cloud() || !waitOnline(true)) return false;
    auto user = testing::await<Result<AuthUser>>(page.scheduler, [&](auto done) {
      c.cloud()->signUp("coach@club.fr", "motdepasse1", done);
    });
    if (!user.ok()) return false;
    cloud.addMember(user->uid, role);
    c.currentUserRole = role;
    return true;
  }

  Core& core() { return *page.core; }
  TeamSync& sync() { return core().sync(); }

  bool waitOnline(bool online) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 400 && core().cloud()->online() != online; ++i) {
      page.scheduler.advance(100ms);
      page.scheduler.runUntil([&] { return core().cloud()->online() == online; }, 20ms);
    }
    return core().cloud()->online() == online;
  }
  // Writes team document `name` as another device would.
  Status serverWrite(const std::string& name, Json data) {
    return testing::await<Status>(page.scheduler, [&](auto done) {
      core().cloud()->commit({Write::set(sync().teamRef(name).path(), data)}, done);
    });
  }
  // The team list `name` mirrored in the local store.
  Json teamKey(const std::string& name) {
    return lsGetJson(*page.store, trokaTeamKey(core().CLUB_CONFIG, name));
  }
  // Starts the team listeners and waits for the first data (moving the clock past the time-out
  // when asked).
  bool loadAndWait(bool advanceClock = false) {
    using namespace std::chrono_literals;
    bool ready = false;
    sync().loadFromCloud([&] { ready = true; });
    if (advanceClock) page.scheduler.advance(4500ms);
    return page.scheduler.runUntil([&] { return ready; });
  }

  testing::TestCloud cloud;
  TestCore page;
};

}  // namespace troka::testing_support
