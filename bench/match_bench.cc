// One console tap on a match already holding 600 recorded actions: a made two-pointer with its
// assist (select the scorer, tap the court, "MARQUÉ", the assister), timed in the core from each
// page event to the morphs sent, with the bytes sent. The running match is saved on every tap, as
// in use. Each iteration adds one action, so the match grows from 600 to 900 during the run.
//   build/bench/match_bench

#include <benchmark/benchmark.h>

#include <string>

#include "app/subsystems.h"
#include "base/log.h"
#include "bench/bench_page.h"
#include "core/app_shell.h"
#include "match/live_match.h"
#include "match/undo_history.h"
#include "roster/roster.h"

namespace troka {
namespace {

struct MatchPage {
  MatchPage() : page(installSubsystems) {
    Core& core = *page.core;
    core.CLUB_CONFIG.clubId = "bench";
    core.currentUserRole = "coach";
    core.shell().fmBoot();
    Json roster = Json::array();
    for (int id = 4; id <= 15; ++id) roster.push_back({{"id", id}, {"name", "Joueur " + std::to_string(id)}});
    core.find<Roster>()->baseRoster = roster;
    event("nav-go", R"({"target":"setup-view"})");
    for (int id = 4; id <= 15; ++id) {
      event("match-setup-toggle", R"({"id":)" + std::to_string(id) + "}");
      if (id <= 8) event("match-setup-toggle", R"({"id":)" + std::to_string(id) + "}");
    }
    event("match-start", "{}");
    // 600 actions of every kind the grid and the cards record.
    for (int i = 0; i < 150; ++i) {
      event("match-opp-score", R"({"n":2})");
      event("match-quick", R"({"type":"DREB","id":)" + std::to_string(4 + i % 5) + "}");
      event("match-opp-miss", R"({"n":3})");
      event("match-quick", R"({"type":"STL","id":)" + std::to_string(4 + i % 5) + "}");
    }
  }
  void event(const std::string& action, const std::string& args) {
    page.core->handleMessage(R"({"t":"ev","id":)" + std::to_string(++id) + R"(,"kind":"click","action":")" +
                             action + R"(","args":)" + args + "}");
  }
  bench::BenchPage page;
  std::int64_t id = 0;
};

void BM_MadeTwoWithAssist(benchmark::State& state) {
  log::setQuiet(true);
  MatchPage m;
  const std::size_t before = m.page.core->find<LiveMatch>()->state()->currentMatchPbP.size();
  m.page.sink.bytes = 0;
  for (auto _ : state) {
    m.event("match-select", R"({"id":4})");
    m.event("match-court-tap", R"({"x":50.0,"y":30.0})");
    m.event("match-shot-result", R"({"made":true})");
    m.event("match-assist", R"({"id":5})");
  }
  state.counters["actions before"] = static_cast<double>(before);
  state.counters["bytes/4 taps"] = benchmark::Counter(static_cast<double>(m.page.sink.bytes),
                                                   benchmark::Counter::kAvgIterations);
}
// The last of those taps alone: the assister chosen, the basket recorded, saved and redrawn.
void BM_AssistTap(benchmark::State& state) {
  log::setQuiet(true);
  MatchPage m;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.event("match-select", R"({"id":4})");
    m.event("match-court-tap", R"({"x":50.0,"y":30.0})");
    m.event("match-shot-result", R"({"made":true})");
    const std::size_t before = m.page.sink.bytes;
    state.ResumeTiming();
    m.event("match-assist", R"({"id":5})");
    bytes += m.page.sink.bytes - before;
  }
  state.counters["bytes/tap"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AssistTap)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Saving the running match alone, 600 actions in.
void BM_SaveRunningMatch(benchmark::State& state) {
  log::setQuiet(true);
  MatchPage m;
  LiveMatch& live = *m.page.core->find<LiveMatch>();
  for (auto _ : state) benchmark::DoNotOptimize(live.save());
}
BENCHMARK(BM_SaveRunningMatch)->Unit(benchmark::kMicrosecond);

// The undo step taken before a recording: a copy of the match, 600 actions in.
void BM_UndoSnapshot(benchmark::State& state) {
  log::setQuiet(true);
  MatchPage m;
  const match::MatchState& s = *m.page.core->find<LiveMatch>()->state();
  for (auto _ : state) benchmark::DoNotOptimize(match::snapshotOf(s));
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_MadeTwoWithAssist)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace troka

BENCHMARK_MAIN();
