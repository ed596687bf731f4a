#pragma once
// The command bridge as the hosted core sees it: calls go to the bridge runner's worker thread and
// answers come back through the core's scheduler.

#include "core/shell_bridge.h"
#include "shell/bridge/bridge_runner.h"

namespace troka::shell {

class CoreBridge : public ShellBridge {
 public:
  explicit CoreBridge(BridgeRunner& runner) : runner_(runner) {}
  void invoke(const std::string& name, Json args, Scheduler& answerOn,
              std::function<void(Result<Json>)> done) override {
    runner_.invoke(name, std::move(args), answerOn, std::move(done));
  }

 private:
  BridgeRunner& runner_;
};

}  // namespace troka::shell
