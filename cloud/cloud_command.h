#pragma once
// `troka cloud`: the cloud service alone, on its own port.
//
//   troka cloud [--port N] [--host H] [--data DIR | --db postgresql://…] [--project ID]
//               [--admin-token-file F] [--api-key K] [--threads N]
//               [--smtp smtp://host:port] [--mail-from ADDRESS]
//               [--tls-cert FILE --tls-key FILE]
//
// With --tls-cert and --tls-key (PEM files: the certificate chain, the private key) it serves
// HTTPS and WSS instead of plain HTTP.
// The administrator token comes from the environment variable TROKA_ADMIN_TOKEN or from the file
// named by --admin-token-file; it is never logged. The database URL may come from
// TROKA_DATABASE_URL instead of --db, which keeps its password out of the process list. Without
// --data and --db, data goes to ./troka-cloud-data. Storage needs --data (also with --db). Runs
// until SIGINT or SIGTERM, then shuts down gracefully (stops accepting, ends the listen sockets,
// closes the engine).

#include <string>
#include <vector>

#include "base/result.h"

namespace troka::cloud {

// --tls-cert and --tls-key go together (troka cloud, and troka serve and web): kInvalidArgument,
// in French, when only one of them is given. Neither: plain HTTP.
Status checkTlsFlags(const std::string& certFile, const std::string& keyFile);

// `args` are the words after `troka cloud`. Returns the process exit code: 0 after a clean
// shutdown, 2 for bad arguments, 1 when the service cannot start.
int runCloudCommand(const std::vector<std::string>& args);

}  // namespace troka::cloud
