/*
 * Renders one console button whose data-action and JSON-encoded data-args carry the click to the
 * page's handlers, with an optional accessible name and disabled flag.
 */
#include "match/console_button.h"

#include <optional>
#include <string_view>

namespace troka {

void consoleButton(Html& h, const std::string& cls, const std::string& action, const Json& args,
                   const std::string& text, const std::string& label, bool disabled) {
  // An empty label is passed as no value rather than as an empty aria-label string.
  h.element("button", {{"type", "button"}, {"class", cls}, {"data-action", action},
                       {"data-args", args.dump()},
                       {"aria-label", label.empty() ? std::optional<std::string_view>() : std::optional<std::string_view>(label)},
                       Attr::when("disabled", disabled)},
            text);
}

}  // namespace troka
