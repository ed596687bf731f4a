// The core's share of a page round trip: one page event → re-render → morph message, on a small
// view (the welcome screen), and a core's boot up to its first full render with a warm store.
// Target: under 2 ms per event in the core.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "base/fake_scheduler.h"
#include "base/log.h"
#include "bench/bench_page.h"
#include "core/core.h"
#include "core/sqlite_local_store.h"

namespace troka {
namespace {


using bench::CountingSink;
using bench::kHello;

void BM_PageEventToMorph(benchmark::State& state) {
  log::setQuiet(true);
  bench::BenchPage page;
  Core& core = *page.core;
  CountingSink& sink = page.sink;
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

// Heap held by one live page core after its first render (target: under 2 MB). Measured as the
// allocator's in-use bytes over 100 booted cores, divided by 100.
void BM_MemoryPerCore(benchmark::State& state) {
  log::setQuiet(true);
  FakeScheduler scheduler;
  auto db = *SqliteLocalDatabase::open(":memory:");
  auto store = db->store("device");
  constexpr int kCores = 100;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    std::vector<std::unique_ptr<Core>> cores;
    std::vector<std::unique_ptr<CountingSink>> sinks;
    for (int i = 0; i < kCores; ++i) {
      cores.push_back(std::make_unique<Core>(scheduler, *store, CoreSettings{}));
      sinks.push_back(std::make_unique<CountingSink>());
      cores.back()->attach(sinks.back().get());
      cores.back()->handleMessage(kHello);
    }
    const auto after = mallinfo2().uordblks;
    state.counters["bytes/core"] = static_cast<double>(after - before) / kCores;
  }
}
BENCHMARK(BM_MemoryPerCore)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka

BENCHMARK_MAIN();
