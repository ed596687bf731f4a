#pragma once
// Hands work to the GTK main loop from a background task (the update check, a picker) and waits
// for it. Called on the main thread itself, the work simply runs.

#include <functional>

namespace troka::shell {

void runOnMainThread(const std::function<void()>& work);

}  // namespace troka::shell
