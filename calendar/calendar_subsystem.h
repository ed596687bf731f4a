#pragma once
// Installs the calendar into a core: the calendar view, its convocations and the hand-off of a
// planned match to the match setup.

namespace troka {

class Core;

void installCalendar(Core& core);

}  // namespace troka
