#pragma once
// Installs team messaging into a core: the messages view, its listeners and actions.

namespace troka {

class Core;

void installMessaging(Core& core);

}  // namespace troka
