/*
 * Renders the shell frame, which stays hidden and without navigation until fmBoot marks it booted.
 */
#include "base/html.h"
#include "core/app_shell.h"
#include "core/core.h"
#include "core/nav/navigation.h"

namespace troka {

void AppShell::render(Html& h) const {
  h.open("div", {{"id", "fm-app-shell"}, {"class", booted_ ? "fm-app-shell visible" : "fm-app-shell"},
                 Attr::when("hidden", !booted_)});
  if (booted_) core_.nav().render(h);
  h.close("div");
}

}  // namespace troka
