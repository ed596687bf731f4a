#include "app/subsystems.h"

#include "roster/roster_subsystem.h"

namespace troka {

void installSubsystems(Core& core) {
  installRoster(core);
}

}  // namespace troka
