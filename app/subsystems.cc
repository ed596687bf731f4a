/*
 * Installs every application subsystem into one Core by calling each install function in a fixed
 * order, roster first and messaging last.
 */
#include "app/subsystems.h"

#include "calendar/calendar_subsystem.h"
#include "club/club_subsystem.h"
#include "club/setup/setup_subsystem.h"
#include "match/match_subsystem.h"
#include "messaging/messaging_subsystem.h"
#include "roster/roster_subsystem.h"
#include "stats/stats_subsystem.h"
#include "trainings/trainings_subsystem.h"

namespace troka {

void installSubsystems(Core& core) {
  installRoster(core);
  installMatch(core);
  installStats(core);
  installTrainings(core);
  installCalendar(core);
  installClub(core);
  installClubSetup(core);
  installMessaging(core);
}

}  // namespace troka
