#pragma once
// Installs the club's administration into a core: the team management view and the team switcher.

namespace troka {

class Core;

void installClub(Core& core);

}  // namespace troka
