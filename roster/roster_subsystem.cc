/*
 * Builds the roster's parts as one object that the core adopts, then registers that object's
 * Roster under both RosterQuery and Roster so other subsystems can find it.
 */
#include "roster/roster_subsystem.h"

#include <memory>

#include "core/core.h"
#include "roster/identity_link_page.h"
#include "roster/licence_link_action.h"
#include "roster/roster.h"
#include "roster/roster_module.h"
#include "roster/trombino_module.h"

namespace troka {
namespace {

struct RosterSubsystem {
  explicit RosterSubsystem(Core& core)
      : roster(core),
        licenceLink(core, roster),
        module(core, roster, licenceLink),
        identityLinks(core, roster),
        trombino(core, roster) {}

  // Declared first because members are constructed in declaration order and every later member
  // takes a reference to it. module also needs licenceLink, which is declared before it.
  Roster roster;
  LicenceLinkAction licenceLink;
  RosterModule module;
  IdentityLinkPage identityLinks;
  TrombinoModule trombino;
};

}  // namespace

void installRoster(Core& core) {
  RosterSubsystem& roster = core.adopt(std::make_unique<RosterSubsystem>(core));
  core.provide<RosterQuery>(roster.roster);
  core.provide<Roster>(roster.roster);
}

}  // namespace troka
