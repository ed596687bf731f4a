/*
 * Builds the page-protocol hook command for one overlay step. Only the show step carries `version`
 * and only the progress step carries `percent`; every other step ignores both arguments.
 */
#include "shell/window/update_overlay.h"

#include "base/json.h"

namespace troka::shell {

std::string updateOverlayMessage(OverlayStep step, const std::string& version, int percent) {
  Json args = {{"name", "updateVeil"}};
  switch (step) {
    case OverlayStep::kShow:
      args["step"] = "show";
      args["version"] = version;
      break;
    case OverlayStep::kProgress:
      args["step"] = "progress";
      args["percent"] = percent;
      break;
    case OverlayStep::kFinal:
      args["step"] = "final";
      break;
    case OverlayStep::kRemove:
      args["step"] = "remove";
      break;
  }
  // The outer object wraps `args`. Keys come out in sorted order, as the tests expect.
  return Json{{"t", "cmd"}, {"name", "hook"}, {"args", args}}.dump();
}

}  // namespace troka::shell
