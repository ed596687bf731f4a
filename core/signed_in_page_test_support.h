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
  explicit SignedInPage(SubsystemInstaller install = nullptr) : page(cloudSettings(cloud.baseUrl()), install) {}
  // With the cloud's offline cache in a file of the test's folder, so that a restart finds it.
  SignedInPage(SubsystemInstaller install, const std::string& cacheName)
      : page(settings(cacheName, install), install), install_(install), cacheName_(cacheName) {}

  // The program restarts: a new core on the same device (store and cloud cache), as the club.
  void restart() {
    page.core.reset();
    page.core = std::make_unique<Core>(page.scheduler, *page.store, settings(cacheName_, install_));
    page.core->attach(&page.sink);
    page.hello();
    core().CLUB_CONFIG.clubId = "c1";
    core().CLUB_CONFIG.teamId = "t1";
    setCloudKeys(core().CLUB_CONFIG);
  }

  // Boots the page (at `path`) and signs in as a member with `role`; false (with a test failure)
  // otherwise.
  bool signIn(const std::string& role = "coach", const std::string& path = "/") {
    page.hello("localhost", path);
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

 private:
  CoreSettings settings(const std::string& cacheName, SubsystemInstaller install) {
    CoreSettings s = cloudSettings(cloud.baseUrl());
    if (!cacheName.empty()) s.cloudCacheFile = (cloud.folder() / cacheName).string();
    s.install = install;
    return s;
  }
  SubsystemInstaller install_;
  std::string cacheName_;
};

}  // namespace troka::testing_support
