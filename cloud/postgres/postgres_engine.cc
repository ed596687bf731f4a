#include "cloud/engine.h"

namespace troka::cloud {

Result<std::unique_ptr<Engine>> openPostgresEngine(const std::string& databaseUrl) {
  return makeError(ErrorCode::kUnavailable, "PostgreSQL engine not built yet");
}

}  // namespace troka::cloud
