#pragma once
// Runs an external program with an argument vector (posix_spawn, never a shell) and waits for
// it. Standard input is /dev/null; standard error is the shell's own; standard output is captured
// on request. Thread-safe.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace troka::shell {

struct ProcessExit {
  std::optional<int> exitCode;  // absent when a signal ended the program
  std::string output;           // standard output, when captured
  bool succeeded() const { return exitCode == 0; }
};

// Starts `program` (a path) with `args` and waits for its end. With `captureErrors`, standard
// error is captured too, into the same text. kUnavailable with the system's error text when it
// cannot be started.
Result<ProcessExit> runProcess(const std::string& program, const std::vector<std::string>& args,
                               bool captureOutput = false, bool captureErrors = false);

}  // namespace troka::shell
