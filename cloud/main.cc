// A stand-alone `troka-cloud` binary for tests and benchmarks: the same command as `troka cloud`.
#include <string>
#include <vector>

#include "cloud/cloud_command.h"

int main(int argc, char** argv) {
  return troka::cloud::runCloudCommand(std::vector<std::string>(argv + 1, argv + argc));
}
