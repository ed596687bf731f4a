#pragma once
// How a subsystem (the roster, the match, the calendar…) joins a core. Each lives in its own
// folder and offers one install function, `void installX(Core&)`, which the application lists in
// its composition root (app/subsystems.cc) — the one list shared by the browser host, the desktop
// shell and the tests. Installing registers what the subsystem brings through the core's runtime:
//   page actions            Core::onAction
//   views and their regions Navigation::setViewRenderer / onPrepare, Core::slot, Core::invalidate
//   settings pages          SettingsHome::addPage
//   palette entries         CommandPalette::addSource
//   team documents          TeamSync::addTeamDocument (listener, readiness, retries)
//   bus listeners           EventBus::on
// and hands its state to the core (Core::adopt), which keeps it as long as itself and destroys it
// before its own runtime. What one subsystem offers the others is a small query interface the owner
// provides (Core::provide) and readers look up (Core::find); the core never names a subsystem.

namespace troka {

class Core;

// The install function of a subsystem.
using SubsystemInstaller = void (*)(Core&);

}  // namespace troka
