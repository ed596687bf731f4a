#include "core/event_bus.h"

#include "base/log.h"

namespace troka {

void EventBus::emit(const std::string& name, const Json& detail) {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  const auto listeners = it->second;  // a listener may add listeners while we iterate
  for (const auto& listener : listeners) {
    try {
      listener(detail);
    } catch (const std::exception& e) {
      log::error("events", "listener of " + name + " failed: " + e.what());
    }
  }
}

}  // namespace troka
