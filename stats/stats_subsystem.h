#pragma once
// Installs the season statistics into a core.

namespace troka {

class Core;

void installStats(Core& core);

}  // namespace troka
