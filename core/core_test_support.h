#pragma once
// A core on a fake clock and an in-memory store, with every message it sends recorded.

#include <memory>
#include <string>
#include <vector>

#include "base/fake_scheduler.h"
#include "base/json.h"
#include "core/core.h"
#include "core/sqlite_local_store.h"

namespace troka::testing_support {

// The settings of a page core that syncs with the cloud service at `baseUrl`.
inline CoreSettings cloudSettings(std::string baseUrl) {
  CoreSettings settings;
  settings.cloudUrl = std::move(baseUrl);
  return settings;
}

class RecordingSink : public PageSink {
 public:
  void send(std::string message) override { messages.push_back(Json::parse(message)); }
  std::vector<Json> messages;
};

// A page core with the subsystems `install` puts in (none: the bare runtime; the application's
// tests pass installSubsystems from app/subsystems.h).
struct TestCore {
  // `databaseFile`: the device store's file, for a test that restarts the program on it.
  explicit TestCore(CoreSettings settings = {}, SubsystemInstaller install = nullptr,
                    const std::string& databaseFile = ":memory:") {
    db = *SqliteLocalDatabase::open(databaseFile);
    store = db->store("device");
    if (install) settings.install = install;
    core = std::make_unique<Core>(scheduler, *store, std::move(settings));
    core->attach(&sink);
  }

  // Boots the core as a page at `path` on `hostname` would.
  void hello(const std::string& hostname = "localhost", const std::string& path = "/",
             Json query = Json::object(), Json languages = {"fr-FR"}) {
    send({{"t", "hello"}, {"page", "p1"}, {"protocol", "http:"}, {"hostname", hostname},
          {"path", path}, {"query", query}, {"languages", languages}});
  }
  void send(const Json& message) { core->handleMessage(message.dump()); }
  void click(const std::string& action, Json args = Json::object()) {
    send({{"t", "ev"}, {"id", ++eventId}, {"kind", "click"}, {"action", action}, {"args", args}});
  }
  // Answers every pending paint request, as the page does two frames after a morph.
  void paint() {
    std::vector<std::string> tokens;
    for (const auto& m : sink.messages) {
      if (m["t"] == "cmd" && m["name"] == "painted") tokens.push_back(m["args"]["token"]);
    }
    for (const auto& t : tokens) send({{"t", "ev"}, {"kind", "painted"}, {"action", "painted"}, {"args", {{"token", t}}}});
  }
  // The markup the page holds for a region ("#troka-root", "#troka-splash"), as the morphs sent
  // so far left it.
  std::string html(const std::string& target) const {
    return core->pageHtml(target.substr(target.rfind('#') + 1));
  }
  std::vector<Json> sent(const std::string& type) const {
    std::vector<Json> out;
    for (const auto& m : sink.messages) {
      if (m["t"] == type) out.push_back(m);
    }
    return out;
  }

  FakeScheduler scheduler;
  std::shared_ptr<SqliteLocalDatabase> db;
  std::unique_ptr<LocalStore> store;
  RecordingSink sink;
  std::unique_ptr<Core> core;
  std::int64_t eventId = 0;
};

}  // namespace troka::testing_support
