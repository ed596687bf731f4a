#pragma once
// A button of the console: its visible text, and the accessible name when the text is an
// abbreviation. Shared by the console's views.

#include <string>

#include "base/html.h"
#include "base/json.h"

namespace troka {

void consoleButton(Html& h, const std::string& cls, const std::string& action, const Json& args,
                   const std::string& text, const std::string& label = "", bool disabled = false);

}  // namespace troka
