#include "club/setup/setup_subsystem.h"

#include <memory>

#include "club/setup/setup_wizard.h"
#include "core/core.h"

namespace troka {

void installClubSetup(Core& core) {
  SetupWizard& wizard = core.adopt(std::make_unique<SetupWizard>(core));
  // Link checks find the wizard again through the core when their answer comes back.
  core.provide<SetupWizard>(wizard);
}

}  // namespace troka
