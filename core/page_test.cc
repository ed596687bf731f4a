// The page link: dialogs, failing handlers, acknowledgements and full renders after a gap.

#include <gtest/gtest.h>

#include "core/core_test_support.h"
#include "base/html.h"
#include "core/app_shell.h"
#include "core/dialogs.h"
#include "core/file_save.h"
#include "core/nav/navigation.h"
#include "core/ui_helpers.h"

namespace troka {
namespace {

using testing_support::TestCore;

// An empty yes label falls back to "Continuer" or, with danger set, "Confirmer"; a given label is
// shown as is. The class follows only the danger flag.
TEST(DialogsTest, ConfirmStyles) {
  const struct {
    bool danger;
    std::string yesLabel;
    const char* cls;
    const char* label;
  } kCases[] = {
      {false, "", "confirm-warning", ">Continuer<"},
      {true, "", "confirm-danger", ">Confirmer<"},
      {false, "Supprimer", "confirm-warning", ">Supprimer<"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    TestCore t;
    t.hello();
    int yes = 0;
    t.core->dialogs().customConfirm("Sûr ?", [&] { ++yes; }, {c.danger, c.yesLabel});
    // The dialog reaches the page's markup only after a flush, so the checks read the rendered
    // root afterwards.
    t.core->flush();
    const std::string html = t.html("#troka-root");
    EXPECT_NE(html.find(c.cls), std::string::npos);
    EXPECT_NE(html.find(c.label), std::string::npos);

    t.click("confirm-yes");
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(t.core->dialogs().confirmOpen());
    t.click("confirm-yes");  // a late second click finds no panel
    EXPECT_EQ(yes, 1);
  }
}

TEST(DialogsTest, ConfirmNoOnlyHides) {
  TestCore t;
  t.hello();
  bool called = false;
  t.core->dialogs().customConfirm("Sûr ?", [&] { called = true; });
  t.click("confirm-no");
  EXPECT_FALSE(called);
  EXPECT_FALSE(t.core->dialogs().confirmOpen());
}

// Empty and whitespace-only input never call back; other input is trimmed at both ends, tabs and
// newlines included. The prompt closes in every case.
TEST(DialogsTest, PromptCallsBackWithTrimmedNonEmptyValuesOnly) {
  const struct { const char* typed; bool calledBack; const char* value; } kCases[] = {
      {"   ", false, ""}, {"", false, ""}, {"  Léa  ", true, "Léa"}, {"\tA B\n", true, "A B"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    TestCore t;
    t.hello();
    std::optional<std::string> got;
    t.core->dialogs().customPrompt("Nom ?", "Prénom du joueur", "", [&](const std::string& v) { got = v; });
    t.core->flush();
    // The typed text arrives as args.value of a submit event, as a page form sends it.
    t.send({{"t", "ev"}, {"id", 9}, {"kind", "submit"}, {"action", "prompt-yes"}, {"args", {{"value", c.typed}}}});
    EXPECT_EQ(got.has_value(), c.calledBack);
    if (got) EXPECT_EQ(*got, c.value);
    EXPECT_FALSE(t.core->dialogs().promptOpen());
  }
}

TEST(DialogsTest, PromptFocusesItsFieldAfter100Ms) {
  TestCore t;
  t.hello();
  t.core->dialogs().customPrompt("Nom ?", "indice", "x", [](const std::string&) {});
  t.core->flush();
  const auto cmds = t.sent("cmd");
  ASSERT_FALSE(cmds.empty());
  // The last command after the flush must be the focus on the prompt's input, delayed by 100 ms.
  EXPECT_EQ(cmds.back()["name"], "focus");
  EXPECT_EQ(cmds.back()["args"]["selector"], "#custom-prompt-input");
  EXPECT_EQ(cmds.back()["args"]["delay"], 100);
  const std::string html = t.html("#troka-root");
  EXPECT_NE(html.find("placeholder=\"indice\""), std::string::npos);
  EXPECT_NE(html.find("id=\"custom-prompt-hint\""), std::string::npos);
}

// The emoji is removed and the markup in the text is escaped, so the page shows the tags as text.
TEST(DialogsTest, AlertStripsEmojiAndEscapes) {
  TestCore t;
  t.hello();
  t.core->dialogs().customAlert("Bravo 🎉 <b>équipe</b>");
  t.core->flush();
  EXPECT_NE(t.html("#troka-root").find("Bravo &lt;b&gt;équipe&lt;/b&gt;"), std::string::npos);
  t.click("alert-ok");
  EXPECT_FALSE(t.core->dialogs().alertOpen());
}

// A throwing handler is answered with one error toast and a failed ack. A later action still runs
// and is acknowledged ok.
TEST(PageTest, FailingHandlerIsAnsweredWithAnErrorToastAndTheCoreGoesOn) {
  TestCore t;
  t.hello();
  t.core->onAction("boom", [](const PageEvent&) -> void { throw std::runtime_error("x"); });
  int after = 0;
  t.core->onAction("next", [&](const PageEvent&) { ++after; });
  // Cleared so that only messages caused by the clicks are counted.
  t.sink.messages.clear();

  t.click("boom");
  const auto toasts = t.sent("toast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0]["kind"], "error");
  const auto acks = t.sent("ack");
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0]["ok"], false);

  t.click("next");
  EXPECT_EQ(after, 1);
  EXPECT_EQ(t.sent("ack").back()["ok"], true);
}

TEST(PageTest, AnEventSentAgainIsAppliedOnce) {
  TestCore t;
  t.hello();
  int taps = 0;
  t.core->onAction("tap", [&](const PageEvent&) { ++taps; });
  // Sends a click on "tap" with the given id and, when given, an origin object naming an earlier
  // page load and its event id.
  const auto event = [&](std::int64_t id, Json origin = nullptr) {
    Json ev = {{"t", "ev"}, {"id", id}, {"kind", "click"}, {"action", "tap"}, {"args", Json::object()}};
    if (!origin.is_null()) ev["origin"] = origin;
    t.send(ev);
  };
  // A reconnect sends again what was not answered: ids already seen are answered, not applied.
  event(1), event(2), event(2), event(1), event(3);
  // Ids 1, 2 and 3 are applied once each, yet every one of the five events gets an ack.
  EXPECT_EQ(taps, 3);
  EXPECT_EQ(t.sent("ack").size(), 5u);

  // A reload sends what the earlier load kept, once, whichever core of the device gets it.
  event(4, {{"page", "earlier"}, {"id", 7}});
  event(5, {{"page", "earlier"}, {"id", 7}});
  event(6, {{"page", "earlier"}, {"id", 8}});
  EXPECT_EQ(taps, 5);
  TestCore other;
  other.store = std::move(t.store);  // the same device
  // A second core is built on the moved store, so it sees the origins recorded by the first core.
  other.core = std::make_unique<Core>(other.scheduler, *other.store, CoreSettings{});
  other.core->attach(&other.sink);
  other.hello();
  other.core->onAction("tap", [&](const PageEvent&) { ++taps; });
  // The origin (earlier, 8), already applied through the first core, is answered without running
  // the handler, so taps stays 5.
  other.send({{"t", "ev"}, {"id", 1}, {"kind", "click"}, {"action", "tap"}, {"origin", {{"page", "earlier"}, {"id", 8}}}});
  EXPECT_EQ(taps, 5);
  t.store = std::move(other.store);  // destroyed after the cores that use it
}

TEST(PageTest, MessagesAreNumberedAndAResyncSendsEverythingAgain) {
  TestCore t;
  t.hello();
  std::int64_t seq = 0;
  // Every message since the hello carries seq 1, 2, 3… with no gap.
  for (const auto& m : t.sink.messages) EXPECT_EQ(m["seq"], ++seq);

  t.sink.messages.clear();
  t.click("unknown-action");  // nothing changes: only the (failed) ack goes out
  ASSERT_EQ(t.sink.messages.size(), 1u);
  EXPECT_EQ(t.sink.messages[0]["t"], "ack");

  t.sink.messages.clear();
  // A resync is answered with a full render: at least two morphs, each marked full.
  t.send({{"t", "resync"}});
  ASSERT_GE(t.sent("morph").size(), 2u);
  for (const auto& m : t.sent("morph")) EXPECT_TRUE(m["full"]);
}

TEST(PageTest, AnEventThatMarksOneRegionSendsOnlyThatRegion) {
  TestCore t;
  t.hello();
  t.core->currentUserRole = "coach";
  t.core->shell().fmBoot();
  std::string clock = "10:00", score = "0 - 0";
  // The view places two regions; the tick marks only the clock, so only the clock is redrawn and
  // sent.
  t.core->nav().setViewRenderer("players-view", [&](Html& h, const ViewEntry&) {
    t.core->slot(h, "bench-clock", "p", [&](Html& h) { h.element("p", {{"id", "bench-clock"}}, clock); });
    t.core->slot(h, "bench-score", "p", [&](Html& h) { h.element("p", {{"id", "bench-score"}}, score); });
  });
  t.core->onAction("tick", [&](const PageEvent&) {
    clock = "09:59";
    score = "2 - 0";  // changed, but not marked: it waits for the next full redraw
    t.core->invalidate("bench-clock");
  });
  t.core->nav().switchView("players-view");
  t.core->flush();
  t.sink.messages.clear();

  t.click("tick");

  const auto morphs = t.sent("morph");
  ASSERT_EQ(morphs.size(), 1u);
  EXPECT_EQ(morphs[0]["target"], "#bench-clock");
  EXPECT_EQ(morphs[0]["html"], "<p id=\"bench-clock\">09:59</p>");
  // The composed root still shows the old score, because bench-score was neither marked nor
  // redrawn.
  EXPECT_NE(t.html("#troka-root").find(">0 - 0<"), std::string::npos);

  t.click("unmarked");  // marks nothing: everything is redrawn, the score travels
  ASSERT_EQ(t.sent("morph").size(), 2u);
  // The second morph targets bench-score: the clock was already sent as 09:59, so redrawing it
  // changes nothing and it does not travel again.
  EXPECT_EQ(t.sent("morph")[1]["target"], "#bench-score");
  EXPECT_NE(t.html("#troka-root").find(">2 - 0<"), std::string::npos);
}

// Seven frames: empty text, truncated JSON, an array, an event without action, a hello without
// page, a non-string type, and a hello whose wrongly typed desktop and query are ignored rather
// than rejected.
TEST(PageTest, MalformedFramesAreIgnored) {
  TestCore t;
  t.hello();
  t.sink.messages.clear();
  for (const char* frame : {"", "{", "[]", "{\"t\":\"ev\"}", "{\"t\":\"hello\"}", "{\"t\":42}",
                            "{\"t\":\"hello\",\"page\":\"p\",\"desktop\":\"yes\",\"query\":[1]}"}) {
    t.core->handleMessage(frame);
  }
  // Only a valid hello (the last frame) answers: a full render, and the paint request the page
  // has not answered yet.
  ASSERT_FALSE(t.sink.messages.empty());
  for (const auto& m : t.sink.messages) {
    // Each answer must be a morph or the paint request, the cmd whose args carry a token.
    EXPECT_TRUE(m["t"] == "morph" || (m["t"] == "cmd" && m["args"].contains("token"))) << m.dump();
  }
}

// A shell that answers every command later, through the scheduler it is given.
class FakeShell : public ShellBridge {
 public:
  // Records the command name and posts the answer to the given scheduler, so it arrives only when
  // that scheduler runs its pending work; the answer echoes the args under "echo".
  void invoke(const std::string& name, Json args, Scheduler& answerOn,
              std::function<void(Result<Json>)> done) override {
    calls.push_back(name);
    answerOn.post([done, args] { done(Json{{"echo", args}}); });
  }
  std::vector<std::string> calls;
};

TEST(ShellBridgeTest, AnswersComeBackOnTheCoreAndAreRendered) {
  FakeShell shell;
  CoreSettings settings;
  settings.shellBridge = &shell;
  TestCore t(settings);
  t.hello();
  std::optional<Json> answer;
  t.core->onAction("export", [&](const PageEvent&) {
    t.core->invokeShell("troka_ffmpeg_path", {{"x", 1}}, [&](Result<Json> r) {
      answer = *r;
      t.core->dialogs().customAlert("Export terminé");
    });
  });
  t.click("export");
  EXPECT_FALSE(answer);  // not before the shell answers
  // Running the scheduler delivers the answer; the alert raised in the callback reaches the page
  // markup without an explicit flush, as the last check shows.
  t.scheduler.runPending();
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["echo"]["x"], 1);
  EXPECT_EQ(shell.calls, std::vector<std::string>{"troka_ffmpeg_path"});
  EXPECT_NE(t.html("#troka-root").find("Export terminé"), std::string::npos);  // flushed
}

TEST(ShellBridgeTest, AFileIsSavedThroughTheShellOnTheDesktopAndDownloadedElsewhere) {
  FakeShell shell;
  CoreSettings settings;
  settings.shellBridge = &shell;
  TestCore desktop(settings);
  desktop.hello();
  // With a shell bridge the save goes out as the troka_save_file command, and no download command
  // reaches the page.
  saveFile(*desktop.core, "BCV_vs_Pau.csv", "text/csv", "Joueur;PTS\r\n");
  desktop.scheduler.runPending();
  EXPECT_EQ(shell.calls, std::vector<std::string>{"troka_save_file"});
  for (const Json& m : desktop.sink.messages) EXPECT_FALSE(m["t"] == "cmd" && m["name"] == "download");

  TestCore browser;
  browser.hello();
  saveFile(*browser.core, "BCV_vs_Pau.csv", "text/csv", "Joueur;PTS\r\n");
  browser.core->flush();
  const Json download = browser.sent("cmd").back();
  EXPECT_EQ(download["name"], "download");
  EXPECT_EQ(download["args"]["filename"], "BCV_vs_Pau.csv");
  // Without a shell the page gets a download command whose url carries the content as base64 with
  // the given MIME type.
  EXPECT_EQ(download["args"]["url"], "data:text/csv;base64,Sm91ZXVyO1BUUw0K");
}

TEST(ShellBridgeTest, WithoutShellTheCallFailsInFrench) {
  TestCore t;
  t.hello();
  std::optional<Error> error;
  // With no shell bridge in the settings, the callback has run by the time invokeShell returns,
  // since no scheduler work is run before the checks.
  t.core->invokeShell("troka_ffmpeg_path", Json::object(), [&](Result<Json> r) { error = r.error(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, ErrorCode::kFailedPrecondition);
  EXPECT_EQ(error->message, "Disponible uniquement dans l'application de bureau.");
}

TEST(SkeletonTest, PlaceholderTypes) {
  // An unknown type gives "". The loop counts every occurrence of "skeleton-card" in the markup,
  // so four cards give 4.
  EXPECT_EQ(skeletonCardsHtml(2, "unknown"), "");
  const std::string cards = skeletonCardsHtml(4, "card");
  int n = 0;
  for (auto p = cards.find("skeleton-card"); p != std::string::npos; p = cards.find("skeleton-card", p + 1)) ++n;
  EXPECT_EQ(n, 4);
  EXPECT_NE(skeletonCardsHtml(1, "row").find("skeleton-avatar"), std::string::npos);
  const std::string stat = skeletonCardsHtml(1, "stat");
  EXPECT_NE(stat.find("skeleton-values"), std::string::npos);
}

TEST(ButtonLockTest, LocksUntilTheWorkEnds) {
  TestCore t;
  t.hello();
  std::function<void()> finish;
  t.core->onAction("save", [&](const PageEvent& e) {
    // The work keeps its done callback instead of calling it, so the button stays locked until the
    // test calls it.
    withButtonLock(*t.core, e, [&](std::function<void()> done) { finish = done; });
  });
  t.sink.messages.clear();
  t.click("save");
  auto cmds = t.sent("cmd");
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0]["name"], "lock");
  finish();
  finish();  // a second report changes nothing
  t.core->flush();
  cmds = t.sent("cmd");
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[1]["name"], "unlock");
  // Lock and unlock name the same event, which lets the page pair them.
  EXPECT_EQ(cmds[1]["args"]["event"], cmds[0]["args"]["event"]);
}

TEST(PageFileTest, DecodesAPickedFileAndRefusesBrokenOnes) {
  auto parse = [](const char* json) {
    PageEvent e;
    e.args = Json::parse(json);
    return e.file();
  };
  auto f = parse(R"({"file":{"name":"moi.jpg","type":"image/jpeg","size":3,"data":"AP8A"}})");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "moi.jpg");
  EXPECT_EQ(f->bytes, std::string("\0\xff\0", 3));
  auto big = parse(R"({"file":{"name":"x.pdf","type":"application/pdf","size":99,"tooLarge":true}})");
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->tooLarge);
  EXPECT_EQ(big->size, 99);
  // Data that is not base64 makes file() empty, and so do args with no file key.
  EXPECT_FALSE(parse(R"({"file":{"name":"x","data":"not base64!"}})"));
  EXPECT_FALSE(parse(R"({"value":"x"})"));
}

}  // namespace
}  // namespace troka
