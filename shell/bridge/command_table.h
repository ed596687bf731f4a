#pragma once
// The desktop shell's command bridge: named commands the core (or the command line) calls with an
// object of named arguments. Each answers a JSON value, or an error whose message is the French
// text shown to the user. The table owns no state of its own; commands keep none between calls.
// Not thread-safe to register; `invoke` is as thread-safe as the commands it runs.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace troka::shell {

using Command = std::function<Result<Json>(const Json& args)>;

class CommandTable {
 public:
  // Registers `command` under `name`, replacing any earlier one.
  void add(std::string name, Command command);

  // Runs the command `name` with `args` (an object; null is taken as no arguments). kNotFound
  // with "commande inconnue : NAME" when there is none; an exception escaping a command becomes a
  // kInternal error carrying its text, so one bad call never stops the shell.
  Result<Json> invoke(const std::string& name, const Json& args) const;

  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command> commands_;
};

// Argument readers. Optional arguments may be absent or null; both mean "not given".
std::optional<std::string> textArg(const Json& args, const char* name);
std::optional<double> numberArg(const Json& args, const char* name);
std::optional<bool> boolArg(const Json& args, const char* name);

}  // namespace troka::shell
