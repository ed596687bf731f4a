#pragma once
// The club's first-run set-up page (setup_wizard.h) joins a core.

namespace troka {

class Core;

void installClubSetup(Core& core);

}  // namespace troka
