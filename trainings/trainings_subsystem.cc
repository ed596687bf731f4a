/*
 * Creates the trainings subsystem and hands the unique_ptr to the core, which returns a reference
 * to it. It offers the subsystem's gym list to other code and sends every render of the trainings
 * view to its page.
 */
#include "trainings/trainings_subsystem.h"

#include <memory>

#include "core/core.h"
#include "core/nav/navigation.h"
#include "trainings/gym_list.h"
#include "trainings/trainings_page.h"

namespace troka {

namespace {

struct TrainingsSubsystem {
  explicit TrainingsSubsystem(Core& core) : gyms(core), page(core, gyms) {}
  // Declared before page, so it is built first and page receives an already constructed list.
  GymList gyms;
  TrainingsPage page;
};

}  // namespace

void installTrainings(Core& core) {
  TrainingsSubsystem& trainings = core.adopt(std::make_unique<TrainingsSubsystem>(core));
  core.provide<GymList>(trainings.gyms);
  core.nav().setViewRenderer(TrainingsPage::kViewId, [&trainings](Html& h, const ViewEntry& entry) {
    trainings.page.render(h, entry);
  });
}

}  // namespace troka
