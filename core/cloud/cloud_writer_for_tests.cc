// Test helper: queues writes with the cloud client while the service is unreachable, says so,
// then waits to be killed.
//   cloud_writer_for_tests <cache file> <count>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/fake_scheduler.h"
#include "core/cloud/cloud_client.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  troka::FakeScheduler scheduler;
  troka::CloudClient client(scheduler, troka::CloudEndpoint{"http://127.0.0.1:1"}, argv[1]);
  const int count = std::stoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    client.commit({troka::Write::set("clubs/c1/teams/t1/app/history/matches/m" + std::to_string(i),
                                     {{"id", i}}),
                   troka::Write::set("clubs/c1/teams/t1/app/config",
                                     {{"writes", troka::incrementBy(std::int64_t{1})}}, true)},
                  nullptr);
  }
  scheduler.runPending();
  std::printf("queued %zu\n", client.pendingWriteCount());
  std::fflush(stdout);
  for (;;) pause();
}
