/*
 * PageHost owns a Sink built around the window's evaluate function. Each outgoing core message
 * goes through the Sink and is wrapped by `receiveScript`. A scheduler and a core are created
 * together on the page's first message. Both are dropped when a navigation starts or the host is
 * destroyed, with the core going first.
 */
#include "shell/window/page_host.h"

#include "base/json.h"
#include "base/log.h"
#include "core/welcome_screen.h"

namespace troka::shell {

std::string receiveScript(const std::string& message) {
  const std::string literal =
      Json(message).dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
  return "window.trokaReceive(" + literal + ")";
}

class PageHost::Sink : public PageSink {
 public:
  explicit Sink(Evaluate evaluate) : evaluate_(std::move(evaluate)) {}
  void send(std::string message) override { evaluate_(receiveScript(message)); }

 private:
  Evaluate evaluate_;
};

PageHost::PageHost(LocalStore& store, CoreSettings settings, SchedulerFactory makeScheduler,
                   Evaluate evaluate)
    : store_(store),
      settings_(std::move(settings)),
      makeScheduler_(std::move(makeScheduler)),
      sink_(std::make_unique<Sink>(std::move(evaluate))) {}

// Reuses the load-start teardown so the core is released before the scheduler it refers to.
PageHost::~PageHost() { pageLoadStarted(); }

void PageHost::pageLoadStarted() {
  // The core goes before its scheduler, which then drops the core's pending timers.
  core_.reset();
  scheduler_.reset();
  welcomeLogged_ = false;
}

void PageHost::receive(std::string_view text) {
  if (!core_) {
    // The scheduler must exist before the core, which is constructed with a reference to it.
    scheduler_ = makeScheduler_();
    core_ = std::make_unique<Core>(*scheduler_, store_, settings_);
    core_->attach(sink_.get());
  }
  core_->handleMessage(text);
  // Logs the welcome screen once per page load; `pageLoadStarted` clears the flag.
  if (!welcomeLogged_ && core_->welcome().visible()) {
    welcomeLogged_ = true;
    log::info("shell", "écran d'accueil affiché");
  }
}

}  // namespace troka::shell
