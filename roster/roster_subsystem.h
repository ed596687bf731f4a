#pragma once
// The roster subsystem: the team's players, their view ("players-view"), the add / edit / delete
// dialogs with photos, the archive and identity links, and the trombinoscope. Offers RosterQuery
// (and its own Roster, for its tests).

namespace troka {

class Core;

void installRoster(Core& core);

}  // namespace troka
