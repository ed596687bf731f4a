#include "cloud/functions.h"

namespace troka::cloud {

void FunctionRegistry::registerFunction(const std::string& name, FunctionHandler handler) {
  std::lock_guard lock(mutex_);
  handlers_[name] = std::move(handler);
}

std::optional<FunctionHandler> FunctionRegistry::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return std::nullopt;
  return it->second;
}

}  // namespace troka::cloud
