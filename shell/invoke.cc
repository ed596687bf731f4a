/*
 * Parses the argument text without exceptions and accepts only an object or null. It then runs the
 * command on a fresh table of clip commands that has no pickers.
 */
#include "shell/invoke.h"

#include "shell/bridge/clip_commands.h"

namespace troka::shell {

InvokeAnswer invokeOnce(const std::string& name, const std::string& jsonArgs) {
  Json args = Json::parse(jsonArgs, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !(args.is_object() || args.is_null())) {
    return {false, "arguments JSON invalides"};
  }
  CommandTable table;
  registerClipCommands(table, bridgeSettingsFromEnvironment(), /*pickers=*/nullptr);
  auto result = table.invoke(name, args);
  if (!result.ok()) return {false, result.error().message};
  // Compact output; invalid UTF-8 is replaced rather than throwing.
  return {true, result->dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace troka::shell
