#pragma once
// The application's subsystems, in the order they install. Every host (the web host, the desktop
// shell) and every test of a whole application core installs them through this one function.
//
// Adding a subsystem: a folder of its own with an `installX(Core&)` function, its locale keys,
// its page files declared in its CMakeLists.txt, and one line below.

namespace troka {

class Core;

void installSubsystems(Core& core);

}  // namespace troka
