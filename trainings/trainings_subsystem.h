#pragma once
// Installs the trainings into a core: the trainings view with its roll call and session plans.

namespace troka {

class Core;

void installTrainings(Core& core);

}  // namespace troka
