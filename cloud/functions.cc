/*
 * Stores the server functions by name behind a mutex, and provides the check used on ids taken
 * from function bodies. Handlers are copied out of the map under the lock, so they run outside it.
 */
#include "cloud/functions.h"

namespace troka::cloud {

bool bodySegment(const Json& body, const char* name, std::string& out) {
  if (!body.is_object()) return false;
  const auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  // The value is written to out before it is checked, so callers should read out only when true is
  // returned.
  return !out.empty() && out.size() <= 128 && out.find('/') == std::string::npos && out != "." &&
         out != "..";
}

void FunctionRegistry::registerFunction(const std::string& name, FunctionHandler handler) {
  std::lock_guard lock(mutex_);
  // The map's operator[] replaces any earlier handler of the same name.
  handlers_[name] = std::move(handler);
}

std::optional<FunctionHandler> FunctionRegistry::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return std::nullopt;
  // Returns a copy of the handler, so a call made with it keeps working even if the name is
  // registered again meanwhile.
  return it->second;
}

}  // namespace troka::cloud
