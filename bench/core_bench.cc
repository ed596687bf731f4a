// The core's share of a page round trip: one page event → re-render → morph message, on a small
// view (the welcome screen), and a core's boot up to its first full render with a warm store.
// Target: under 2 ms per event in the core.

#include <benchmark/benchmark.h>

#include "base/fake_scheduler.h"
#include "base/log.h"
#include "core/core.h"
#include "core/sqlite_local_store.h"

namespace troka {
namespace {

class CountingSink : public PageSink {
 public:
  void send(std::string message) override { bytes += message.size(); ++messages; }
  std::size_t bytes = 0;
  std::size_t messages = 0;
};

const std::string kHello =
    R"({"t":"hello","page":"bench","protocol":"http:","hostname":"localhost","path":"/",)"
    R"("query":{},"languages":["fr-FR"]})";

void BM_PageEventToMorph(benchmark::State& state) {
  log::setQuiet(true);
  FakeScheduler scheduler;
  auto db = *SqliteLocalDatabase::open(":memory:");
  auto store = db->store("device");
  Core core(scheduler, *store, CoreSettings{});
  CountingSink sink;
  core.attach(&sink);
  core.handleMessage(kHello);
  int slide = 0;
  std::int64_t id = 0;
  for (auto _ : state) {
    slide = (slide + 1) % 4;
    const std::string event = R"({"t":"ev","id":)" + std::to_string(++id) +
                              R"(,"kind":"click","action":"welcome-slide","args":{"slide":)" +
                              std::to_string(slide) + "}}";
    core.handleMessage(event);
  }
  state.counters["bytes/event"] = benchmark::Counter(
      static_cast<double>(sink.bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PageEventToMorph)->Unit(benchmark::kMicrosecond);

void BM_BootToFirstRender(benchmark::State& state) {
  log::setQuiet(true);
  FakeScheduler scheduler;
  auto db = *SqliteLocalDatabase::open(":memory:");
  auto store = db->store("device");
  store->set("troka_lang", "fr");
  store->set("troka_active_clubId", "zolt");
  for (auto _ : state) {
    Core core(scheduler, *store, CoreSettings{});
    CountingSink sink;
    core.attach(&sink);
    core.handleMessage(kHello);
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_BootToFirstRender)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace troka

BENCHMARK_MAIN();
