#pragma once
// One line per message on standard error, tagged with the module that speaks: "[sync] …".
// Safe to call from any thread. Never pass secrets (passwords, tokens) to these functions.

#include <string_view>

namespace troka::log {

void info(std::string_view tag, std::string_view message);
void warn(std::string_view tag, std::string_view message);
void error(std::string_view tag, std::string_view message);

// Tests silence routine output; warnings and errors are still printed.
void setQuiet(bool quiet);

}  // namespace troka::log
