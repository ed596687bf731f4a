#include "trainings/trainings_subsystem.h"

#include <memory>

#include "core/core.h"
#include "core/nav/navigation.h"
#include "trainings/trainings_page.h"

namespace troka {

void installTrainings(Core& core) {
  TrainingsPage& page = core.adopt(std::make_unique<TrainingsPage>(core));
  core.nav().setViewRenderer(TrainingsPage::kViewId,
                             [&page](Html& h, const ViewEntry& entry) { page.render(h, entry); });
}

}  // namespace troka
