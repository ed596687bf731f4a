#pragma once
// The application core hosted in the shell's process for the page of the web view. Messages from
// the page (script messages) go to the core; the core's messages go back through one fixed client
// function, window.trokaReceive, evaluated with the message as a string literal and nothing else.
// A new page load gets a new core, as a browser reload does.
// Main thread only. No GTK here: the window hands in how to evaluate and how to make a scheduler.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/scheduler.h"
#include "core/core.h"
#include "core/local_store.h"

namespace troka::shell {

// The only script the shell evaluates in the page: window.trokaReceive("<message>"), the message
// written as an ASCII-only JSON string literal (so no character can end the literal or the line).
std::string receiveScript(const std::string& message);

class PageHost {
 public:
  using Evaluate = std::function<void(const std::string& script)>;
  using SchedulerFactory = std::function<std::unique_ptr<Scheduler>()>;

  PageHost(LocalStore& store, CoreSettings settings, SchedulerFactory makeScheduler,
           Evaluate evaluate);
  ~PageHost();

  // A navigation started: the previous page's core is dropped.
  void pageLoadStarted();
  // One script message from the page; creates the page's core on its first message.
  void receive(std::string_view text);

  Core* core() { return core_.get(); }

 private:
  class Sink;

  LocalStore& store_;
  CoreSettings settings_;
  SchedulerFactory makeScheduler_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Core> core_;
  bool welcomeLogged_ = false;
};

}  // namespace troka::shell
