// Two devices of one team on the loopback cloud: how long a write by one takes to reach the
// other's listener (commit over HTTP, change log, listen hub, WebSocket, client view).
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "base/fake_scheduler.h"
#include "core/cloud/cloud_client.h"
#include "core/cloud/test_cloud.h"

namespace troka {
namespace {

using Clock = std::chrono::steady_clock;

// Runs the fake scheduler until the sign-up callback fires, then throws if no result arrived or
// the result holds an error.
AuthUser signUp(FakeScheduler& scheduler, CloudClient& client, const std::string& email) {
  std::optional<Result<AuthUser>> user;
  client.signUp(email, "motdepasse1", [&](Result<AuthUser> r) { user = r; });
  scheduler.runUntil([&] { return user.has_value(); });
  if (!user || !*user) throw std::runtime_error("sign-up failed");
  return **user;
}

void BM_WriteReachesTheOtherDevice(benchmark::State& state) {
  testing::TestCloud cloud;
  FakeScheduler scheduler;
  CloudClient writer(scheduler, cloud.endpoint(), "");
  CloudClient reader(scheduler, cloud.endpoint(), "");
  // Both clients must be online before signing up, or the sign-up callbacks would wait on a closed
  // connection.
  scheduler.runUntil([&] { return writer.online() && reader.online(); });
  // Both new uids join the cloud under the "coach" role before the reader starts listening.
  cloud.addMember(signUp(scheduler, writer, "coach@club.fr").uid, "coach");
  cloud.addMember(signUp(scheduler, reader, "adjoint@club.fr").uid, "coach");
  const std::string path = "clubs/c1/teams/t1/app/live_match";
  std::int64_t seen = -1;
  // Records field "n" from each snapshot, or -1 when it is missing. Snapshots of a missing
  // document leave seen unchanged.
  reader.listenDoc(path, {}, [&](const DocSnapshot& s) {
    if (s.exists) seen = s.data.value("n", std::int64_t{-1});
  }, nullptr);
  std::int64_t n = 0;
  for (auto _ : state) {
    ++n;
    const auto start = Clock::now();
    // n grows every iteration, so seen == n can only mean that this write arrived, not an earlier
    // one.
    writer.commit({Write::set(path, {{"n", n}, {"scoreUs", n % 100}})}, nullptr);
    // Waits up to ten seconds. On a timeout the run is flagged as failed and the loop stops.
    if (!scheduler.runUntil([&] { return seen == n; }, std::chrono::seconds(10))) {
      state.SkipWithError("the write never reached the other device");
      break;
    }
    // With UseManualTime this steady-clock span, from commit to delivery, is the reported time
    // instead of the framework's own timing.
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_WriteReachesTheOtherDevice)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace troka

BENCHMARK_MAIN();
