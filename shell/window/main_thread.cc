/*
 * Runs a function on the thread that owns the default GLib main context and blocks the caller
 * until it has finished. A promise signals completion. On the owning thread itself the work runs
 * inline.
 */
#include "shell/window/main_thread.h"

#include <glib.h>

#include <future>

namespace troka::shell {

void runOnMainThread(const std::function<void()>& work) {
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  // Lives on the caller's stack. The wait at the end keeps `work` and the promise alive until the
  // main loop has set the value.
  struct Call {
    const std::function<void()>* work;
    std::promise<void> done;
  } call{&work, {}};
  auto finished = call.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        (*c->work)();
        c->done.set_value();
        return G_SOURCE_REMOVE;
      },
      &call);
  finished.wait();
}

}  // namespace troka::shell
