#pragma once
// The cloud service of one machine, in this process: what troka-desktop runs when no club server
// is set, so the application works on its own. A SQLite database in `dataDir`, the demonstration
// seeded as troka serve seeds it, served on 127.0.0.1 only, on a port the system picks, by a
// server of its own. It also creates clubs for this machine's user (createLocalClub), which a
// shared service never does. Thread-safe once open; stops when destroyed.

#include <memory>
#include <string>

#include "base/result.h"

namespace troka::app {

struct LocalCloudOptions {
  std::string dataDir;  // the service's database, keys, outbox and files
  std::string demoEmail;
  std::string demoPassword;
};

class LocalCloud {
 public:
  // Opens the service and starts serving. kUnavailable (French message) when the database or the
  // port cannot be had.
  static Result<std::unique_ptr<LocalCloud>> start(const LocalCloudOptions& options);
  virtual ~LocalCloud() = default;

  // "http://127.0.0.1:<port>": the address the application's cores use.
  virtual std::string url() const = 0;
};

}  // namespace troka::app
