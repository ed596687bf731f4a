#pragma once
// Named events inside one core ("cloud:initial-data-ready", "troka-lang-changed"…): modules
// announce changes, listeners redraw. Synchronous: emit() returns after every listener ran. A
// listener that throws is logged and the others still run.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"

namespace troka {

class EventBus {
 public:
  using Listener = std::function<void(const Json& detail)>;

  void on(const std::string& name, Listener listener) {
    listeners_[name].push_back(std::move(listener));
  }
  void emit(const std::string& name, const Json& detail = Json::object());

 private:
  std::map<std::string, std::vector<Listener>> listeners_;
};

}  // namespace troka
