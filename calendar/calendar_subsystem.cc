/*
 * Registers one calendar page, owned by the core, as the renderer of both the calendar view and
 * the matches view, so both draw from the same page state through the reference the lambdas hold.
 */
#include "calendar/calendar_subsystem.h"

#include <memory>

#include "calendar/calendar_page.h"
#include "core/core.h"
#include "core/nav/navigation.h"

namespace troka {

void installCalendar(Core& core) {
  CalendarPage& page = core.adopt(std::make_unique<CalendarPage>(core));
  core.nav().setViewRenderer(CalendarPage::kViewId, [&page](Html& h, const ViewEntry&) { page.render(h); });
  core.nav().setViewRenderer("matches-view", [&page](Html& h, const ViewEntry&) { page.renderMatchesList(h); });
}

}  // namespace troka
