#pragma once
// What the page benchmarks share: a sink that counts what a core sends, and a page's hello.

#include <cstddef>
#include <memory>
#include <string>

#include "base/fake_scheduler.h"
#include "core/core.h"
#include "core/page_sink.h"
#include "core/sqlite_local_store.h"

namespace troka::bench {

class CountingSink : public PageSink {
 public:
  void send(std::string message) override {
    bytes += message.size();
    ++messages;
  }
  std::size_t bytes = 0;
  std::size_t messages = 0;
};

inline const std::string kHello =
    R"({"t":"hello","page":"bench","protocol":"http:","hostname":"localhost","path":"/",)"
    R"("query":{},"languages":["fr-FR"]})";

// A page core (bare, or with the subsystems `install` puts in) on a fake clock and an in-memory store, attached to a counting sink and
// greeted by a page.
struct BenchPage {
  explicit BenchPage(SubsystemInstaller install = nullptr) {
    db = *SqliteLocalDatabase::open(":memory:");
    store = db->store("device");
    CoreSettings settings;
    settings.install = install;
    core = std::make_unique<Core>(scheduler, *store, std::move(settings));
    core->attach(&sink);
    core->handleMessage(kHello);
  }

  FakeScheduler scheduler;
  std::shared_ptr<SqliteLocalDatabase> db;
  std::unique_ptr<LocalStore> store;
  CountingSink sink;
  std::unique_ptr<Core> core;
};

}  // namespace troka::bench
