#pragma once
// The desktop shell's commands (clip export through ffmpeg, file pickers and checks), as the core
// reaches them. Only the desktop host provides one; elsewhere the core has none and says so.

#include <functional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "base/scheduler.h"

namespace troka {

class ShellBridge {
 public:
  virtual ~ShellBridge() = default;
  // Runs the command `name` with `args`; `done` later receives its JSON answer or its French error
  // text (as kFailedPrecondition's message), posted through `answerOn`.
  virtual void invoke(const std::string& name, Json args, Scheduler& answerOn,
                      std::function<void(Result<Json>)> done) = 0;
};

}  // namespace troka
