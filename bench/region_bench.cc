// One event that changes one line of a 600-line list, on a page that shows that list: the core's
// time from the page's event to the morphs sent, and the bytes sent. With regions, each line is a
// region and the event marks only its own; built against a core without regions (whole-root
// render, compare and send), the same page measures the whole-root way.
//   build/bench/region_bench

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fake_scheduler.h"
#include "base/html.h"
#include "base/log.h"
#include "bench/bench_page.h"
#include "core/app_shell.h"
#include "core/core.h"
#include "core/nav/navigation.h"
#include "core/sqlite_local_store.h"

#if __has_include("core/regions.h")
#define TROKA_BENCH_REGIONS 1
#endif

namespace troka {
namespace {

constexpr int kLines = 600;


using bench::CountingSink;

// A play-by-play-like list: each line a few cells of text.
struct ListPage {
  std::vector<std::string> lines;

  void renderLine(Html& h, int i) const {
    h.open("li", {{"id", "line-" + std::to_string(i)}, {"class", "pbp-line"}})
        .element("span", {{"class", "pbp-clock"}}, "08:" + std::to_string(10 + i % 50))
        .element("span", {{"class", "pbp-text"}}, lines[i])
        .element("span", {{"class", "pbp-score"}}, std::to_string(i) + " - " + std::to_string(i / 2))
        .close("li");
  }
};

void BM_OneLineOfALongList(benchmark::State& state) {
  log::setQuiet(true);
  bench::BenchPage page;
  Core& core = *page.core;
  CountingSink& sink = page.sink;
  core.currentUserRole = "coach";
  core.shell().fmBoot();

  ListPage list;
  for (int i = 0; i < kLines; ++i) list.lines.push_back("Panier à 2 pts de #" + std::to_string(i % 15));
  core.nav().setViewRenderer("players-view", [&](Html& h, const ViewEntry&) {
    h.open("ol", {{"class", "pbp-list"}});
    for (int i = 0; i < kLines; ++i) {
#ifdef TROKA_BENCH_REGIONS
      core.slot(h, "line-" + std::to_string(i), "li", [&list, i](Html& h) { list.renderLine(h, i); });
#else
      list.renderLine(h, i);
#endif
    }
    h.close("ol");
  });
  int changed = 0;
  std::int64_t edits = 0;
  core.onAction("bench-edit", [&](const PageEvent&) {
    changed = (changed + 1) % kLines;
    list.lines[changed] = "Lancer franc réussi, action " + std::to_string(++edits);
#ifdef TROKA_BENCH_REGIONS
    core.invalidate("line-" + std::to_string(changed));
#endif
  });
  core.nav().switchView("players-view");
  core.flush();

  sink.bytes = 0;
  std::int64_t id = 0;
  for (auto _ : state) {
    core.handleMessage(R"({"t":"ev","id":)" + std::to_string(++id) +
                       R"(,"kind":"click","action":"bench-edit","args":{}})");
  }
  state.counters["bytes/event"] = benchmark::Counter(static_cast<double>(sink.bytes),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneLineOfALongList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace troka

BENCHMARK_MAIN();
