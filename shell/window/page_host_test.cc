/*
 * Checks that `receiveScript` escapes a hostile message into one string literal and that a page
 * reload replaces the core. Checks the JSON text of overlay hook commands. Runs GlibScheduler's
 * timers, cancellation and cross-thread posts on a real GLib main loop.
 */
#include "shell/window/page_host.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/log.h"
#include "core/sqlite_local_store.h"
#include "shell/window/glib_scheduler.h"
#include "shell/window/update_overlay.h"

namespace troka::shell {
namespace {

TEST(PageHostTest, ReceiveScriptCallsOnlyTheClientFunctionWithALiteral) {
  // The message mixes a closing script tag, escaped quotes, U+2028, a non-ASCII letter, a newline,
  // a single quote and a parenthesis.
  const std::string message = "{\"html\":\"</script><b>\\\"x\\\"</b>\",\"t\":\"morph\"}\u2028é\n')";

  const std::string script = receiveScript(message);

  EXPECT_EQ(
      script,
      "window.trokaReceive(\"{\\\"html\\\":\\\"</script><b>\\\\\\\"x\\\\\\\"</b>\\\",\\\"t\\\":"
      "\\\"morph\\\"}\\u2028\\u00e9\\n')\")");
  // substr(20, size - 21) strips the 20-character "window.trokaReceive(" prefix and the final
  // parenthesis. Parsing the remaining literal must give back the original message exactly.
  EXPECT_EQ(Json::parse(script.substr(20, script.size() - 21)).get<std::string>(), message);
}

TEST(PageHostTest, AReloadGetsAFreshCore) {
  log::setQuiet(true);
  // An in-memory SQLite database keeps the test free of files.
  auto db = *SqliteLocalDatabase::open(":memory:");
  auto store = db->store("desktop");
  std::vector<std::string> scripts;
  PageHost host(
      *store, CoreSettings{}, [] { return std::make_unique<GlibScheduler>(); },
      [&](const std::string& s) { scripts.push_back(s); });
  const std::string hello =
      R"({"t":"hello","v":1,"page":"p1","protocol":"troka:","hostname":"troka.localhost",)"
      R"("path":"/index.html","query":{},"languages":["fr-FR"],"desktop":true})";

  host.receive(hello);
  Core* first = host.core();
  // Read before `pageLoadStarted`, because that call destroys the first core.
  const bool desktop = first->flags.TROKA_IS_DESKTOP;
  host.pageLoadStarted();
  const bool droppedOnReload = host.core() == nullptr;
  host.receive(hello);

  EXPECT_TRUE(desktop);
  EXPECT_TRUE(droppedOnReload);
  EXPECT_NE(host.core(), nullptr);
  ASSERT_FALSE(scripts.empty());
  // Every evaluated script must begin with the fixed client call and an opening quote.
  for (const auto& s : scripts) EXPECT_TRUE(s.starts_with("window.trokaReceive(\"")) << s;
}

TEST(PageHostTest, OverlayMessagesAreHookCommands) {
  EXPECT_EQ(
      updateOverlayMessage(OverlayStep::kShow, "1.2.0"),
      R"({"args":{"name":"updateVeil","step":"show","version":"1.2.0"},"name":"hook","t":"cmd"})");
  EXPECT_EQ(
      updateOverlayMessage(OverlayStep::kProgress, "", 42),
      R"({"args":{"name":"updateVeil","percent":42,"step":"progress"},"name":"hook","t":"cmd"})");
}

TEST(GlibSchedulerTest, TimersCancelAndPostsFromOtherThreadsRunOnTheLoop) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GlibScheduler scheduler;
  std::vector<std::string> order;
  int ticks = 0;
  TimerId ticking = 0;

  // Cancelled before the loop runs, so "cancelled" must never appear in `order`.
  const TimerId cancelled = scheduler.after(Millis(5), [&] { order.push_back("cancelled"); });
  scheduler.cancel(cancelled);
  // `ticking` is captured by reference and assigned before the loop runs. The callback therefore
  // cancels its own timer on the third tick, leaving `ticks` at 3.
  ticking = scheduler.every(Millis(2), [&] {
    if (++ticks == 3) scheduler.cancel(ticking);
  });
  // The thread is joined before the loop starts. Its idle source is the earliest ready work, so
  // "posted" precedes "later".
  std::thread([&] { scheduler.post([&] { order.push_back("posted"); }); }).join();
  // Quits the loop after 30 ms, by which point the 2 ms timer has had time to tick three times.
  scheduler.after(Millis(30), [&] {
    order.push_back("later");
    g_main_loop_quit(loop);
  });
  g_main_loop_run(loop);

  EXPECT_EQ(order, (std::vector<std::string>{"posted", "later"}));
  EXPECT_EQ(ticks, 3);
  // Confirms `now()` returns epoch milliseconds rather than a small monotonic count.
  EXPECT_GT(scheduler.now(), 1'700'000'000'000);
  g_main_loop_unref(loop);
}

}  // namespace
}  // namespace troka::shell
