#pragma once
// One bridge command run from the command line, with no window: for scripts and tests. The file
// pickers are unavailable there and answer an error.

#include <string>

namespace troka::shell {

struct InvokeAnswer {
  bool ok = false;
  std::string text;  // the JSON answer, or the error text
};

// Parses `jsonArgs`, runs the command `name` with the default settings and answers its result.
InvokeAnswer invokeOnce(const std::string& name, const std::string& jsonArgs);

}  // namespace troka::shell
