#pragma once
// `troka cloud`: the cloud service alone, on its own port.
//
//   troka cloud [--port N] [--host H] [--data DIR | --db postgresql://…] [--project ID]
//               [--admin-token-file F] [--api-key K]
//
// The administrator token comes from the environment variable TROKA_ADMIN_TOKEN or from the file
// named by --admin-token-file; it is never logged. Runs until SIGINT or SIGTERM, then shuts down
// gracefully (stops accepting, ends the listen sockets, closes the engine).

#include <string>
#include <vector>

namespace troka::cloud {

// `args` are the words after `troka cloud`. Returns the process exit code: 0 after a clean
// shutdown, 2 for bad arguments, 1 when the service cannot start.
int runCloudCommand(const std::vector<std::string>& args);

}  // namespace troka::cloud
