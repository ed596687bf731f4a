// The live match on a whole application core: a coach sets up a match from the roster, starts it
// and scores through the console's actions; what the page shows follows the counters, names stay
// escaped, and the running match is on this device's store after every tap.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club/store_helpers.h"
#include "core/club_config.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "match/live_match.h"
#include "match/console_test_support.h"
#include "match/match_test_support.h"
#include "match/opp_systems_store.h"
#include "roster/roster.h"

namespace troka {
namespace {

using testing_support::TestCore;

using Console = testing_support::ConsoleApp;

TEST(MatchConsolePageTest, SetupStartsTheMatchOnTheConsole) {
  Console c;
  c.setUp();
  std::string setup = c.page();
  EXPECT_NE(setup.find("Effectif : 7/12"), std::string::npos);
  EXPECT_NE(setup.find("5 Majeur : 5/5"), std::string::npos);
  EXPECT_NE(setup.find("&lt;b&gt;Zoé&lt;/b&gt; Martin"), std::string::npos);
  EXPECT_EQ(setup.find("<b>Zoé"), std::string::npos);

  c.t.click("match-start");
  EXPECT_EQ(c.t.core->nav().currentView(), "game-view");
  EXPECT_EQ(c.state().opponentName, "ÉLAN <BÉARNAIS>");
  const std::string console = c.page();
  EXPECT_NE(console.find("ÉLAN &lt;BÉARNAIS&gt;"), std::string::npos);
  EXPECT_EQ(console.find("<BÉARNAIS>"), std::string::npos);
  EXPECT_TRUE(c.t.core->matchInProgress());
}

TEST(MatchConsolePageTest, AnAssistedBasketAndAnAndOneReachTheScoreboardAndTheStore) {
  Console c;
  c.setUp();
  c.t.click("match-start");

  // #4 scores a two from the paint, assisted by #5.
  c.t.click("match-select", {{"id", 4}});
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  EXPECT_NE(c.page().find("Tir à 2P détecté"), std::string::npos);
  c.t.click("match-shot-result", {{"made", true}});
  EXPECT_NE(c.page().find("Qui a fait la passe décisive ?"), std::string::npos);
  c.t.click("match-assist", {{"id", 5}});
  EXPECT_EQ(c.state().scoreUs, 2);
  EXPECT_EQ(c.line(4).pts, 2);
  EXPECT_EQ(c.line(5).ast, 1);
  EXPECT_NE(c.t.html("#match-score").find(R"(id="score-us" class="score-value">2<)"), std::string::npos);
  EXPECT_NE(c.page().find("shot-mark is-made is-us"), std::string::npos);

  // The opponent fouls #7 on a made two: the basket, then one free throw.
  c.t.click("match-key", {{"k", "f"}});
  c.t.click("match-foul-type", {{"type", "personnelle"}});
  c.t.click("match-foul-context", {{"context", "and_one_2"}});
  c.t.click("match-foul-confirm");
  EXPECT_TRUE(c.state().flow.foul.has_value()) << "the fouled player must be chosen first";
  c.t.click("match-foul-fouled", {{"id", 7}});
  c.t.click("match-foul-confirm");
  EXPECT_EQ(c.state().foulsOpp, 1);
  c.t.click("match-court-tap", {{"x", 10.0}, {"y", 90.0}});
  c.t.click("match-assist");
  EXPECT_EQ(c.line(7).pm2, 1) << "the foul said a two, wherever it is placed";
  c.t.click("match-ft", {{"made", true}});
  EXPECT_EQ(c.state().scoreUs, 5);
  EXPECT_EQ(c.line(7).pts, 3);

  // Every change is on the store at once.
  const Json stored = lsGetJson(*c.t.store, "c1_ongoing_match");
  EXPECT_EQ(stored.value("scoreUs", 0), 5);
}

TEST(MatchConsolePageTest, OpponentGridTeamButtonsAndOurFouls) {
  Console c;
  c.setUp();
  c.t.click("match-start");

  c.t.click("match-opp-score", {{"n", 3}});
  c.t.click("match-opp-miss", {{"n", 2}});
  c.t.click("match-opp-stat", {{"kind", "dreb"}});
  c.t.click("match-team-tov-open", {{"side", "us"}});
  c.t.click("match-team-tov", {{"kind", "24s"}});
  EXPECT_EQ(c.state().scoreOpp, 3);
  EXPECT_EQ(c.state().filmState.teamUs.tov, 1);
  EXPECT_EQ(c.line(4).pm, -3);

  // Our shooting foul on a three: three free throws for the opponent team.
  c.t.click("match-quick", {{"type", "PF"}, {"id", 6}});
  c.t.click("match-foul-type", {{"type", "personnelle"}});
  c.t.click("match-foul-context", {{"context", "sur_tir_3"}});
  EXPECT_NE(c.page().find("3 LF pour"), std::string::npos);
  c.t.click("match-foul-confirm");
  for (bool made : {true, false, true}) c.t.click("match-ft", {{"made", made}});
  EXPECT_EQ(c.state().scoreOpp, 5);
  EXPECT_EQ(c.line(6).pf, 1);
  EXPECT_EQ(c.state().foulsZOLT, 1);

  // A coach technical counts no team foul.
  c.t.click("match-coach-foul-open", {{"side", "us"}});
  c.t.click("match-coach-foul", {{"who", "team"}});
  c.t.click("match-ft", {{"made", true}});
  EXPECT_EQ(c.state().scoreOpp, 6);
  EXPECT_EQ(c.state().foulsZOLT, 1);

  c.t.click("match-tab", {{"tab", "stats"}});
  const std::string table = c.t.html("#match-main");
  EXPECT_NE(table.find("live-table"), std::string::npos);
  EXPECT_NE(table.find("ÉQUIPE"), std::string::npos);
}

TEST(MatchConsolePageTest, ClockPeriodsTimeoutsAndSubstitutions) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-clock-toggle");
  ASSERT_TRUE(c.t.core->find<LiveMatch>()->clockRunning());
  c.t.scheduler.advance(std::chrono::seconds(30));
  EXPECT_EQ(c.state().timeInSeconds, 570);
  EXPECT_EQ(c.line(4).timePlayed, 30);
  EXPECT_EQ(c.line(9).timePlayed, 0);
  EXPECT_NE(c.t.html("#match-score").find("9:30"), std::string::npos);
  EXPECT_EQ(lsGetJson(*c.t.store, "c1_ongoing_match").value("timeInSeconds", 0), 570);

  // A timeout stops the clock (the default pauses it).
  c.t.click("match-timeout", {{"side", "opp"}});
  EXPECT_FALSE(c.t.core->find<LiveMatch>()->clockRunning());
  EXPECT_EQ(c.state().timeoutsOpp, 1);

  // #9 comes in for #5: the stint closes, #9 takes #5's card.
  c.t.click("match-subs-open");
  c.t.click("match-subs-toggle", {{"id", 5}});
  EXPECT_NE(c.t.html("#match-dialog").find("ÉQUILIBREZ LES CHOIX"), std::string::npos);
  c.t.click("match-subs-toggle", {{"id", 9}});
  c.t.click("match-subs-confirm");
  EXPECT_EQ(match::onCourtIds(c.state())[1], 9);
  ASSERT_EQ(c.state().matchLineups.size(), 1u);
  EXPECT_EQ(c.state().matchLineups[0].duration, 30);
  c.t.click("match-opp-score", {{"n", 2}});
  EXPECT_EQ(c.state().currentLineupStint->pm, -2);
  EXPECT_EQ(c.line(9).pm, -2);
  EXPECT_EQ(c.line(5).pm, 0);

  // A new period: the clock is full again and the team fouls shown start over.
  c.t.click("match-quick", {{"type", "PF"}, {"id", 4}});
  c.t.click("match-foul-type", {{"type", "offensive"}});
  c.t.click("match-foul-confirm");
  EXPECT_EQ(c.state().foulsZOLT, 1);
  c.t.click("match-period-open");
  c.t.click("match-period", {{"q", 2}});
  EXPECT_EQ(match::periodLabel(c.state()), "Q2");
  EXPECT_EQ(c.state().timeInSeconds, 600);
  EXPECT_EQ(c.state().foulsZOLT, 0);

  // The regulator refuses more than 10:59.
  c.t.click("match-regulator-open");
  c.t.click("match-regulator-set", {{"minutes", "11"}, {"seconds", "0"}});
  EXPECT_EQ(c.state().timeInSeconds, 600);
  c.t.click("match-regulator-set", {{"minutes", "4"}, {"seconds", "05"}});
  EXPECT_EQ(c.state().timeInSeconds, 245);
}

TEST(MatchConsolePageTest, ArrowDefenceAndDeclaredSystemsFromTheScoreboard) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.state().opts.console.systems = "on";  // a wide screen shows the systems bar with this option

  // The opening jump gives the arrow to the opponent; the lit arrow's press is a held ball only on
  // the other one.
  c.t.click("match-arrow", {{"side", "opp"}});
  EXPECT_EQ(c.state().possArrow, "opp");
  EXPECT_NE(c.t.html("#match-score").find("poss-arrow is-opp is-lit"), std::string::npos);
  c.t.click("match-arrow", {{"side", "us"}});
  ASSERT_EQ(c.state().currentMatchPbP.size(), 1u);
  EXPECT_EQ(c.state().currentMatchPbP[0].actionData->type, "JUMP");
  EXPECT_EQ(c.state().possArrow, "us");
  c.t.click("match-undo");
  EXPECT_EQ(c.state().possArrow, "opp") << "the held ball is undone with its arrow";
  c.t.click("match-arrow-fix", {{"side", "us"}});
  EXPECT_EQ(c.state().possArrow, "us");
  EXPECT_EQ(lsGetJson(*c.t.store, "c1_ongoing_match").value("_possArrow", ""), "us");

  // Their zone from here: the segment splits.
  c.t.click("match-defense", {{"side", "opp"}, {"key", "zone"}});
  EXPECT_EQ(c.state().oppDefense, "zone");
  EXPECT_EQ(c.state().defSegments.size(), 1u);
  c.t.click("match-defense", {{"side", "opp"}, {"key", "<zone>"}});
  EXPECT_EQ(c.state().oppDefense, "zone");

  // Their systems: "+ Système" names and declares one, kept for this opponent on the device.
  const std::string bar = c.t.html("#match-systems");
  EXPECT_NE(bar.find("Leurs systèmes"), std::string::npos);
  c.t.click("match-opp-system-add");
  EXPECT_EQ(c.state().oppSystem, "Système A");
  EXPECT_EQ(OppSystemsStore(*c.t.core).load(c.state().opponentName), std::vector<std::string>{"Système A"});
  c.t.click("match-opp-score", {{"n", 2}});
  EXPECT_EQ(c.state().currentMatchPbP[0].actionData->oppSystem, "Système A");
  EXPECT_EQ(c.state().currentMatchPbP[0].actionData->oppDef, "zone");
  EXPECT_FALSE(c.state().oppSystem) << "their basket ended the possession";
  // A name the menu never offered is not declared.
  c.t.click("match-system", {{"side", "opp"}, {"name", "<script>"}});
  EXPECT_FALSE(c.state().oppSystem);
  c.t.click("match-system", {{"side", "opp"}, {"name", "Système A"}});
  c.t.click("match-opp-system-rename-open", {{"name", "Système A"}});
  EXPECT_NE(c.t.html("#match-dialog").find("Nom du système adverse"), std::string::npos);
  c.t.click("match-opp-system-rename", {{"name", "pick&roll"}});
  EXPECT_EQ(c.state().oppSystem, "pick&roll");
  EXPECT_EQ(c.state().currentMatchPbP[0].actionData->oppSystem, "pick&roll");
  EXPECT_NE(c.t.html("#match-systems").find("pick&amp;roll"), std::string::npos);

  // #10 dragged from the bench onto #4's card takes his place.
  c.t.click("match-sub-drag", {{"in", 10}, {"out", 4}});
  EXPECT_EQ(match::onCourtIds(c.state())[0], 10);
  EXPECT_EQ(c.state().currentMatchPbP[0].actionData->type, "SUB_IN");
  c.t.click("match-sub-drag", {{"in", 4}, {"out", 9}});  // #9 is on the bench
  EXPECT_EQ(match::onCourtIds(c.state())[0], 10);
}

TEST(MatchConsolePageTest, ClosingWritesTheHistoryOnceAndAnEarlyCloseCanBeReopened) {
  Console c;
  c.setUp();
  c.t.click("match-setup-field", {{"field", "datetime"}, {"value", "2025-07-15T20:30"}});
  c.t.click("match-start");
  // Set up from the calendar's match 77.
  c.t.core->upcomingMatches = Json::array({{{"id", 77}, {"opponent", "Élan"}}, {{"id", 78}, {"opponent", "Pau"}}});
  c.t.store->set("c1_planned_match_id", "77");
  c.t.click("match-opp-score", {{"n", 2}});
  c.state().currentQuarter = {3, false};
  c.state().timeInSeconds = 192;  // Q3 3:12: an early close
  match::findPlayer(c.state(), 5)->stats.stl = 2;

  c.t.click("match-end-open");
  c.t.click("match-end-confirm");  // nothing chosen yet
  EXPECT_TRUE(c.t.core->find<LiveMatch>()->state());
  // A score the actions do not explain is said before the close.
  c.state().scoreUs += 1;
  c.t.click("match-end-choose");
  EXPECT_NE(c.t.html("#match-dialog").find("Le score (1–2) ne correspond pas aux actions saisies (0–2)."),
            std::string::npos);
  EXPECT_NE(c.t.html("#match-dialog").find("Clôturer quand même"), std::string::npos);
  c.state().scoreUs -= 1;
  c.t.click("match-end-choose");
  EXPECT_EQ(c.t.html("#match-dialog").find("end-problems"), std::string::npos);
  c.t.click("match-end-confirm");
  c.t.click("confirm-yes");
  EXPECT_FALSE(c.t.core->matchInProgress());
  const std::string historyKey = trokaTeamKey(c.t.core->CLUB_CONFIG, "history");
  Json history = lsGetJson(*c.t.store, historyKey);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["date"], "15/07/2025 20:30");
  EXPECT_EQ(history[0]["season"], "2024-2025");
  EXPECT_EQ(history[0]["scoreOpp"], 2);
  ASSERT_EQ(c.t.core->upcomingMatches.size(), 1u) << "the calendar's match is played";
  EXPECT_EQ(c.t.core->upcomingMatches[0]["id"], 78);
  EXPECT_FALSE(c.t.store->get("c1_planned_match_id"));

  // The summary says where the record stands and offers its spreadsheet.
  EXPECT_EQ(c.t.core->nav().currentView(), "summary-view");
  const std::string summary = c.page();
  EXPECT_NE(summary.find("Enregistrement du match"), std::string::npos);
  EXPECT_NE(summary.find("aria-valuenow=\"100\""), std::string::npos) << "kept on the device, no cloud";
  EXPECT_NE(summary.find("Championnat  ·  15/07/2025  ·  Domicile"), std::string::npos);
  EXPECT_NE(summary.find(">-2</span>"), std::string::npos);
  // Its box score: the five who started (on court at the close), then the total.
  EXPECT_NE(summary.find("<th scope=\"row\" class=\"box-name tone-name\">● #4 Joueur</th>"), std::string::npos);
  EXPECT_NE(summary.find(">TOTAL</th>"), std::string::npos);
  EXPECT_NE(summary.find("Top interception</span><strong>2 int</strong><span class=\"summary-highlight-who\">#5 Joueur"),
            std::string::npos);
  EXPECT_EQ(summary.find("Meilleur +/-"), std::string::npos) << "every +/- is the same";
  EXPECT_EQ(summary.find("#10 Joueur"), std::string::npos) << "a substitute who never played";
  c.t.click("match-summary-csv");
  const Json download = c.t.sent("cmd").back();
  EXPECT_EQ(download["name"], "download");
  EXPECT_EQ(download["args"]["filename"], "ZOLT_vs_ÉLAN_-BÉARNAIS-_15-07-2025_20-30.csv");
  const std::string url = download["args"]["url"];
  EXPECT_EQ(url.rfind("data:text/csv;charset=utf-8;base64,", 0), 0u);

  const Json ended = lsGetJson(*c.t.store, "c1_ongoing_match");
  EXPECT_TRUE(ended.contains("endedAt"));
  EXPECT_EQ(ended["finalMatchId"], history[0]["id"]);

  // Reopened from the setup within the hour, scored on, closed at the natural end: the same
  // record is replaced, the running match is gone.
  c.t.click("nav-go", {{"target", "setup-view"}});
  EXPECT_NE(c.page().find("clôturé avant la fin"), std::string::npos);
  c.t.click("match-reopen");
  ASSERT_TRUE(c.t.core->find<LiveMatch>()->state());
  EXPECT_EQ(c.state().scoreOpp, 2);
  c.t.click("match-opp-score", {{"n", 3}});
  c.state().currentQuarter = {4, false};
  c.state().timeInSeconds = 0;
  c.t.click("match-end-open");
  c.t.click("match-end-choose");
  c.t.click("match-end-confirm");
  c.t.click("confirm-yes");
  history = lsGetJson(*c.t.store, historyKey);
  ASSERT_EQ(history.size(), 1u) << "a second close replaces the first record";
  EXPECT_EQ(history[0]["scoreOpp"], 5);
  EXPECT_EQ(history[0]["date"], "15/07/2025 20:30");
  EXPECT_FALSE(c.t.store->get("c1_ongoing_match").has_value());
}

// The page counts the running clock down itself: a second that goes by sends neither the clock
// nor the players' time. The core draws the clock afresh when it starts or stops, at each regular
// save (every 5 s), at 0 and with any other change, each time with its own count to the ms, so a
// page that lost its markup gets the exact time back.
TEST(MatchConsolePageTest, TheRunningClockTravelsOnlyWhenThePageMustFollowTheCore) {
  using std::chrono::milliseconds;
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.scheduler.advance(milliseconds(2000));  // the undo steps written after the start
  // The morphs sent since message `from` that carry the clock, and those with a card's time.
  const auto sentSince = [&](std::size_t from, const std::string& what) {
    int n = 0;
    for (std::size_t i = from; i < c.t.sink.messages.size(); ++i) {
      const Json& m = c.t.sink.messages[i];
      if (m["t"] == "morph" && m["html"].get<std::string>().find(what) != std::string::npos) ++n;
    }
    return n;
  };
  const auto clockShown = [&](int seconds, bool running, int ms) {
    return c.t.html("#match-score").find("data-clock-seconds=\"" + std::to_string(seconds) +
                                         "\" data-clock-running=\"" + (running ? "true" : "false") +
                                         "\" data-clock-ms=\"" + std::to_string(ms) + "\"") != std::string::npos;
  };

  std::size_t from = c.t.sink.messages.size();
  c.t.click("match-clock-toggle");
  EXPECT_EQ(sentSince(from, R"(id="match-clock")"), 1);
  EXPECT_TRUE(clockShown(600, true, 0));
  EXPECT_NE(c.t.html("#match-score").find("score-time is-running"), std::string::npos);

  from = c.t.sink.messages.size();
  for (int second = 1; second <= 4; ++second) c.t.scheduler.advance(milliseconds(1000));
  EXPECT_EQ(c.state().timeInSeconds, 596);
  EXPECT_EQ(c.line(4).timePlayed, 4);
  // The core's other timers redraw the page meanwhile: neither the clock nor a time played moves.
  EXPECT_EQ(sentSince(from, R"(id="match-clock")"), 0) << "a plain second sends the clock";
  EXPECT_EQ(sentSince(from, R"(id="card-status-)"), 0) << "a plain second sends the cards";
  EXPECT_TRUE(clockShown(600, true, 0)) << "the page still holds the drawing it counts from";

  // The fifth second is saved, and drawn again with the cards' time played.
  c.t.scheduler.advance(milliseconds(1000));
  EXPECT_EQ(sentSince(from, R"(id="match-clock")"), 1);
  EXPECT_EQ(sentSince(from, R"(id="card-status-4")"), 1);
  EXPECT_TRUE(clockShown(595, true, 0));
  EXPECT_NE(c.t.html("#card-status-4").find("0:05"), std::string::npos);
  EXPECT_EQ(lsGetJson(*c.t.store, "c1_ongoing_match").value("timeInSeconds", 0), 595);

  // A basket half a second later redraws the scoreboard: the page starts from the core's count,
  // half-way through its second.
  c.t.scheduler.advance(milliseconds(500));
  c.t.click("match-opp-score", {{"n", 2}});
  EXPECT_TRUE(clockShown(595, true, 500));

  // The page lost its markup 2.3 s later: what it gets back is the core's count to the ms.
  c.t.scheduler.advance(milliseconds(2300));
  EXPECT_TRUE(clockShown(595, true, 500));
  c.t.send({{"t", "resync"}});
  EXPECT_TRUE(clockShown(593, true, 800));

  from = c.t.sink.messages.size();
  c.t.click("match-clock-toggle");
  EXPECT_EQ(sentSince(from, R"(id="match-clock")"), 1);
  EXPECT_TRUE(clockShown(593, false, 0));
  EXPECT_NE(c.t.html("#match-score").find(R"(class="score-time")"), std::string::npos);

  // Run down to 0: drawn at 0, then stopped there by the core.
  c.t.click("match-regulator-open");
  c.t.click("match-regulator-set", {{"minutes", "0"}, {"seconds", "7"}});
  c.t.click("match-clock-toggle");
  c.t.scheduler.advance(milliseconds(7000));
  EXPECT_TRUE(clockShown(0, true, 0));
  c.t.scheduler.advance(milliseconds(1000));
  EXPECT_FALSE(c.t.core->find<LiveMatch>()->clockRunning());
  EXPECT_TRUE(clockShown(0, false, 0));
}

// A reloaded page is a new core on the same device while the core of the page before lives on
// for a while: the new one takes the running clock over where it stands (with the seconds the old
// one had not saved yet), and the old one stops instead of saving its match over the new one's.
TEST(MatchConsolePageTest, AReloadedPageTakesTheRunningClockOverFromThePageBefore) {
  using namespace std::chrono_literals;
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-clock-toggle");
  c.t.scheduler.advance(7s);  // saved at 9:55, now at 9:53
  LiveMatch& before = *c.t.core->find<LiveMatch>();
  c.t.core->detach();

  testing_support::RecordingSink sink;
  CoreSettings settings;
  settings.install = installSubsystems;
  Core next(c.t.scheduler, *c.t.store, std::move(settings));
  next.attach(&sink);
  const auto send = [&](const Json& m) { next.handleMessage(m.dump()); };
  send({{"t", "hello"}, {"page", "p2"}, {"protocol", "http:"}, {"hostname", "localhost"}, {"path", "/"},
        {"query", Json::object()}, {"languages", {"fr-FR"}}});
  next.CLUB_CONFIG.clubId = "c1";
  next.currentUserRole = "coach";
  LiveMatch& live = *next.find<LiveMatch>();
  ASSERT_NE(live.state(), nullptr);
  EXPECT_TRUE(live.clockRunning());
  EXPECT_EQ(live.state()->timeInSeconds, 593);
  EXPECT_EQ(match::findPlayer(*live.state(), 4)->stats.timePlayed, 7);
  EXPECT_EQ(live.state()->currentLineupStint->duration, 7);

  send({{"t", "ev"}, {"id", 1}, {"kind", "click"}, {"action", "match-opp-score"}, {"args", {{"n", 2}}}});
  c.t.scheduler.advance(6s);
  EXPECT_FALSE(before.clockRunning());
  EXPECT_EQ(live.state()->timeInSeconds, 587);
  const Json stored = lsGetJson(*c.t.store, "c1_ongoing_match");
  EXPECT_EQ(stored.value("scoreOpp", -1), 2);
  EXPECT_EQ(stored.value("timeInSeconds", -1), 590);

  // Stopped on the new page, a later page finds it stopped where it was.
  send({{"t", "ev"}, {"id", 2}, {"kind", "click"}, {"action", "match-clock-toggle"}});
  Core third(c.t.scheduler, *c.t.store, [] {
    CoreSettings s;
    s.install = installSubsystems;
    return s;
  }());
  third.CLUB_CONFIG.clubId = "c1";
  c.t.scheduler.advance(3s);
  EXPECT_FALSE(third.find<LiveMatch>()->clockRunning());
  EXPECT_EQ(third.find<LiveMatch>()->state()->timeInSeconds, 587);
}

TEST(MatchConsolePageTest, AMatchSetAsideIsListedResumedAndDeleted) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-opp-score", {{"n", 2}});
  c.t.click("match-end-open");
  c.t.click("match-end-choose", {{"choice", "save"}});
  c.t.click("match-end-confirm");
  EXPECT_FALSE(c.t.core->matchInProgress());
  EXPECT_EQ(c.t.core->nav().currentView(), "drafts-view");
  std::string page = c.page();
  EXPECT_NE(page.find("ÉLAN &lt;BÉARNAIS&gt; · 0–2 · 1 actions"), std::string::npos);
  ASSERT_EQ(c.t.core->find<LiveMatch>()->drafts().size(), 1u);
  const std::string key = c.t.core->find<LiveMatch>()->drafts()[0].key;

  // A new match is started and scored; reopening the draft sets it aside first, once confirmed.
  c.t.scheduler.advance(std::chrono::seconds(90));
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-opp-score", {{"n", 3}});
  c.t.click("nav-go", {{"target", "drafts-view"}});
  c.t.click("match-draft-open", {{"key", key}});
  EXPECT_EQ(c.state().scoreOpp, 3) << "nothing changes before the confirmation";
  c.t.click("confirm-yes");
  EXPECT_EQ(c.t.core->nav().currentView(), "game-view");
  EXPECT_EQ(c.state().scoreOpp, 2);
  EXPECT_EQ(c.state().draftKey, key);
  EXPECT_EQ(c.t.core->find<LiveMatch>()->drafts().size(), 2u) << "the other match is a draft now";
  c.t.click("match-opp-score", {{"n", 1}});
  EXPECT_EQ(lsGetJson(*c.t.store, "c1_ongoing_match").value("scoreOpp", 0), 3);

  // Deleting the open draft forgets the running match too.
  c.t.click("nav-go", {{"target", "drafts-view"}});
  EXPECT_NE(c.page().find("Ouverte"), std::string::npos);
  c.t.click("match-draft-delete", {{"key", key}});
  c.t.click("confirm-yes");
  EXPECT_FALSE(c.t.core->matchInProgress());
  EXPECT_EQ(c.t.core->find<LiveMatch>()->drafts().size(), 1u);
  c.t.click("match-draft-open", {{"key", "nope"}});
  EXPECT_FALSE(c.t.core->matchInProgress());
}

// The device keeps one running match per club: another team of the club never takes it over,
// and its own new match sets the other team's aside instead of writing over it.
TEST(MatchConsolePageTest, AnotherTeamsRunningMatchIsNeitherAdoptedNorLost) {
  Console c;
  c.t.core->CLUB_CONFIG.teamId = "seniors";
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-opp-score", {{"n", 2}});
  LiveMatch& live = *c.t.core->find<LiveMatch>();

  c.t.core->CLUB_CONFIG.teamId = "u18";
  EXPECT_FALSE(c.t.core->matchInProgress());
  EXPECT_EQ(live.state(), nullptr);
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-opp-score", {{"n", 3}});
  EXPECT_TRUE(live.drafts().empty()) << "the seniors' match is not the u18's draft";

  c.t.core->CLUB_CONFIG.teamId = "seniors";
  EXPECT_FALSE(c.t.core->matchInProgress());
  ASSERT_EQ(live.drafts().size(), 1u);
  c.t.click("nav-go", {{"target", "drafts-view"}});
  c.t.click("match-draft-open", {{"key", live.drafts()[0].key}});
  ASSERT_NE(live.state(), nullptr);
  EXPECT_EQ(live.state()->scoreOpp, 2);

  c.t.core->CLUB_CONFIG.teamId = "u18";
  ASSERT_EQ(live.drafts().size(), 1u) << "and the u18's match was set aside in its turn";
  EXPECT_EQ(live.drafts()[0].scoreOpp, 3);
}

TEST(MatchConsolePageTest, RefusalsChangeNothing) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  EXPECT_EQ(c.t.sent("toast").back()["text"], "Sélectionnez un joueur d'abord !");
  c.t.click("match-court-tap", {{"x", "50"}, {"y", 1e9}});
  c.t.click("match-foul-open", {{"side", "OPP"}});
  c.t.click("match-foul-confirm");
  EXPECT_EQ(c.t.sent("toast").back()["text"], "Sélectionnez un type de faute");
  EXPECT_TRUE(c.state().currentMatchPbP.empty());

  // A player may not score.
  c.t.core->currentUserRole = "player";
  c.t.click("match-key", {{"k", "Escape"}});
  c.t.click("match-opp-score", {{"n", 2}});
  EXPECT_EQ(c.state().scoreOpp, 0);
}

// Whether the button with that id in the page region is disabled.
bool disabled(const std::string& html, const std::string& id) {
  const auto at = html.find("id=\"" + id + "\"");
  if (at == std::string::npos) return false;
  return html.substr(at, html.find('>', at) - at).find("disabled") != std::string::npos;
}

TEST(MatchConsolePageTest, UndoAndRedoStepThroughRecordedActionsAndAreSaved) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  EXPECT_TRUE(disabled(c.t.html("#match-history"), "match-undo-btn"));

  c.t.click("match-opp-score", {{"n", 3}});
  c.t.click("match-quick", {{"type", "OREB"}, {"id", 5}});
  // A pending dialog is dropped by an undo.
  c.t.click("match-foul-open", {{"side", "OPP"}});
  c.t.click("match-undo");
  EXPECT_FALSE(c.state().flow.foul.has_value());
  EXPECT_EQ(c.line(5).oreb, 0);
  EXPECT_EQ(c.state().scoreOpp, 3);
  c.t.click("match-key", {{"k", "z"}});
  EXPECT_EQ(c.state().scoreOpp, 0);
  EXPECT_EQ(c.line(4).pm, 0);
  EXPECT_NE(c.t.html("#match-score").find(R"(id="score-opp" class="score-value">0<)"), std::string::npos);
  c.t.click("match-undo");
  EXPECT_EQ(c.t.sent("toast").back()["text"], "Rien à annuler !");
  c.t.click("match-pbp-toggle");
  EXPECT_NE(c.t.html("#match-pbp").find("Le match commence..."), std::string::npos);

  c.t.click("match-key", {{"k", "y"}});
  EXPECT_EQ(c.state().scoreOpp, 3);
  EXPECT_NE(c.t.html("#match-pbp").find("+3 PTS (adv)"), std::string::npos);
  EXPECT_FALSE(disabled(c.t.html("#match-history"), "match-undo-btn"));
  EXPECT_FALSE(disabled(c.t.html("#match-history"), "match-redo-btn"));
  const Json stored = lsGetJson(*c.t.store, "c1_ongoing_match");
  EXPECT_EQ(stored.value("scoreOpp", 0), 3);
  // The steps follow the match a moment later.
  c.t.scheduler.advance(std::chrono::seconds(1));
  const Json steps = lsGetJson(*c.t.store, "c1_ongoing_match_undo");
  ASSERT_TRUE(steps.is_array());
  EXPECT_EQ(steps.size(), 1u);

  // A new action empties the redo list.
  c.t.click("match-opp-miss", {{"n", 2}});
  c.t.click("match-redo");
  EXPECT_EQ(c.t.sent("toast").back()["text"], "Rien à rétablir !");
  EXPECT_EQ(c.line(5).oreb, 0);
  const std::string pbp = c.t.html("#match-pbp");
  EXPECT_LT(pbp.find("2 PTS raté (adv)"), pbp.find("+3 PTS (adv)")) << "newest first";
}

TEST(MatchConsolePageTest, TheUndoStepsSurviveAReloadOfThePage) {
  Console first;
  first.setUp();
  first.t.click("match-start");
  first.t.click("match-opp-score", {{"n", 2}});
  first.t.click("match-quick", {{"type", "STL"}, {"id", 6}});
  first.t.click("match-opp-score", {{"n", 3}});
  first.t.scheduler.advance(std::chrono::seconds(1));

  Console next;
  for (const std::string& key : first.t.store->keys()) next.t.store->set(key, *first.t.store->get(key));
  next.t.click("nav-go", {{"target", "game-view"}});
  next.t.click("match-undo");
  EXPECT_EQ(next.state().scoreOpp, 2);
  EXPECT_EQ(next.line(6).stl, 1);
  next.t.click("match-undo");
  EXPECT_EQ(next.line(6).stl, 0);
  next.t.click("match-undo");
  EXPECT_EQ(next.state().scoreOpp, 0);
  EXPECT_TRUE(next.state().currentMatchPbP.empty());
  next.t.click("match-undo");
  EXPECT_EQ(next.t.sent("toast").back()["text"], "Rien à annuler !");
}

TEST(MatchConsolePageTest, ThePlayByPlaySendsOneNewLinePerActionAndKeepsNamesEscaped) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-pbp-toggle");
  c.t.click("match-quick", {{"type", "OREB"}, {"id", 5}});
  c.t.click("match-quick", {{"type", "STL"}, {"id", 9}});
  c.t.click("match-opp-score", {{"n", 2}});
  const std::string pbp = c.t.html("#match-pbp");
  EXPECT_NE(pbp.find("#5 Joueur: Rebond Offensif"), std::string::npos);
  EXPECT_NE(pbp.find("#9 &lt;b&gt;Zoé&lt;/b&gt;: Interception"), std::string::npos);
  EXPECT_EQ(pbp.find("&amp;lt;"), std::string::npos);
  EXPECT_NE(pbp.find("[Q1 10:00]"), std::string::npos);
  EXPECT_NE(pbp.find(R"(class="pbp-line is-opp")"), std::string::npos);
  EXPECT_NE(pbp.find("0 - 2"), std::string::npos);

  // One more action: its line travels alone, the old lines are not sent again.
  const std::size_t before = c.t.sink.messages.size();
  c.t.click("match-quick", {{"type", "DREB"}, {"id", 4}});
  int lines = 0;
  for (std::size_t i = before; i < c.t.sink.messages.size(); ++i) {
    const std::string m = c.t.sink.messages[i].dump();
    for (auto at = m.find("pbp-line"); at != std::string::npos; at = m.find("pbp-line", at + 1)) ++lines;
  }
  EXPECT_EQ(lines, 1);
}

TEST(MatchConsolePageTest, DeletingAnActionAfterConfirmationTakesBackItsFiguresAndCanBeUndone) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-select", {{"id", 4}});
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  c.t.click("match-shot-result", {{"made", true}});
  c.t.click("match-assist", {{"id", 5}});
  c.t.click("match-opp-score", {{"n", 2}});
  const std::string basket = c.state().currentMatchPbP[1].id;
  c.t.click("match-pbp-toggle");
  ASSERT_NE(c.t.html("#match-pbp").find("2 PTS Marqué (Passe de #5 Joueur)"), std::string::npos);
  EXPECT_NE(c.t.html("#match-pbp").find("2 - 2"), std::string::npos);

  c.t.click("match-pbp-delete", {{"id", basket}});
  EXPECT_TRUE(c.t.core->dialogs().confirmOpen());
  EXPECT_EQ(c.state().scoreUs, 2) << "nothing before the confirmation";
  c.t.click("confirm-yes");

  EXPECT_EQ(c.state().scoreUs, 0);
  EXPECT_EQ(c.line(4).pts, 0);
  EXPECT_EQ(c.line(5).ast, 0);
  EXPECT_EQ(c.line(7).pm, -2);
  EXPECT_EQ(c.state().currentMatchPbP.size(), 1u);
  const std::string pbp = c.t.html("#match-pbp");
  EXPECT_EQ(pbp.find("Passe de #5"), std::string::npos);
  EXPECT_NE(pbp.find("0 - 2"), std::string::npos) << "the newer line's running score";
  EXPECT_EQ(c.t.html("#match-court").find("shot-mark is-made is-us"), std::string::npos);
  EXPECT_NE(c.t.html("#match-score").find(R"(id="score-us" class="score-value">0<)"), std::string::npos);
  EXPECT_EQ(lsGetJson(*c.t.store, "c1_ongoing_match").value("scoreUs", -1), 0);

  c.t.click("match-undo");
  EXPECT_EQ(c.state().scoreUs, 2);
  EXPECT_EQ(c.line(5).ast, 1);
  EXPECT_NE(c.t.html("#match-pbp").find("Passe de #5"), std::string::npos);
  c.t.click("match-redo");
  EXPECT_EQ(c.state().scoreUs, 0);
}

TEST(MatchConsolePageTest, CorrectingWhoGaveTheAssistFromThePlayByPlay) {
  Console c;
  c.setUp();
  c.t.click("match-start");
  c.t.click("match-select", {{"id", 4}});
  c.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  c.t.click("match-shot-result", {{"made", true}});
  c.t.click("match-assist", {{"id", 5}});
  c.t.click("match-pbp-toggle");
  c.t.click("match-pbp-edit", {{"id", c.state().currentMatchPbP.front().id}});
  const std::string edit = c.t.html("#match-pbp");
  EXPECT_NE(edit.find("Corriger l&#39;attribution"), std::string::npos);
  EXPECT_NE(edit.find("Passe décisive de"), std::string::npos);
  EXPECT_NE(edit.find("#9 &lt;b&gt;Zoé&lt;/b&gt;"), std::string::npos) << "every match player, escaped";

  c.t.click("match-pbp-reassign", {{"role", "assist"}, {"player", "9"}});
  EXPECT_EQ(c.line(5).ast, 0);
  EXPECT_EQ(c.line(9).ast, 1);
  EXPECT_EQ(c.state().scoreUs, 2);
  const std::string pbp = c.t.html("#match-pbp");
  EXPECT_EQ(pbp.find("Corriger l&#39;attribution"), std::string::npos) << "the view closes";
  EXPECT_NE(pbp.find("(Passe de #9 &lt;b&gt;Zoé&lt;/b&gt;)"), std::string::npos);
  c.t.click("match-undo");
  EXPECT_EQ(c.line(5).ast, 1);
}

}  // namespace
}  // namespace troka
