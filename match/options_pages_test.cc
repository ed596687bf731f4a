// The match options view and the console tour on a whole application core, driven by the page
// events a coach's taps send.
#include <gtest/gtest.h>

#include "app/subsystems.h"
#include "core/app_shell.h"
#include "core/club/store_helpers.h"
#include "core/core_test_support.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "match/live_match.h"
#include "match/match_json.h"
#include "roster/roster.h"

namespace troka {
namespace {

using namespace std::chrono_literals;
using testing_support::TestCore;

// Fixture for these tests: a whole core with its subsystems, booted, club "c1", role "coach" and a
// six-player roster with ids 4 to 9. The staff role matters because the options view refuses to
// open for a player, as the running-match test shows.
struct Page {
  Page() : t({}, installSubsystems) {
    t.hello();
    t.core->shell().fmBoot();
    t.core->CLUB_CONFIG.clubId = "c1";
    t.core->currentUserRole = "coach";
    Json roster = Json::array();
    for (int id : {4, 5, 6, 7, 8, 9})
      roster.push_back({{"id", id}, {"name", "Joueur " + std::to_string(id)}});
    t.core->find<Roster>()->baseRoster = roster;
  }
  // Squad 4..9, starters 4..8, then the console.
  void startMatch() {
    // Each of 4..8 gets two taps and 9 gets one. Going by the fixture comment above, two taps make
    // a starter and one tap only puts a player in the squad. "match-start" then switches to the
    // console ("game-view").
    t.click("nav-go", {{"target", "setup-view"}});
    for (int id : {4, 5, 6, 7, 8}) {
      t.click("match-setup-toggle", {{"id", id}});
      t.click("match-setup-toggle", {{"id", id}});
    }
    t.click("match-setup-toggle", {{"id", 9}});
    t.click("match-start");
  }
  // A text or number field losing the focus.
  void change(const std::string& field, const std::string& value) {
    // A typed field is sent as a raw "change" event, as a browser would send it when the field
    // loses focus, and not as a click. The pre-increment keeps each event id distinct from the
    // earlier clicks'.
    t.send({{"t", "ev"},
            {"id", ++t.eventId},
            {"kind", "change"},
            {"action", "match-options-field"},
            {"args", {{"field", field}, {"value", value}}}});
  }
  void choose(const std::string& field, const std::string& value) {
    t.click("match-options-choose", {{"field", field}, {"value", value}});
  }
  // Dereferences the live match state, so it is only usable after startMatch.
  match::MatchState& state() { return *t.core->find<LiveMatch>()->state(); }
  Json stateJson() { return match::matchStateToJson(state()); }
  // Reads the rendered markup of the root, so the expected texts must be written as escaped HTML:
  // "&amp;", "&lt;", "&quot;".
  std::string page() { return t.html("#troka-root"); }
  bool has(const std::string& text) { return page().find(text) != std::string::npos; }
  TestCore t;
};

// One pass through both tabs checks clamping. Minutes 25 is saved as 20, the field's max, and
// overtime 0 is saved as 1, its min. A blank zone name falls back to "Zone", and markup in names
// is kept raw in the store but escaped on the page.
TEST(MatchOptionsPageTest, SavesClampedValuesAndTheProfileRuleAndCancelForgets) {
  Page p;
  p.t.click("nav-go", {{"target", "setup-view"}});
  p.t.click("match-options-open");
  ASSERT_TRUE(p.has(R"(id="modal-match-options")"));
  EXPECT_TRUE(p.has("Match &amp; règles"));

  p.choose("quarters", "2");
  p.change("minutes", "25");
  p.change("otMinutes", "0");
  p.change("defZone", "   ");
  p.change("defMan", "Homme <à> homme");
  p.choose("pause.action", "yes");
  p.choose("quarters", "3");  // not offered: ignored
  p.t.click("match-options-tab", {{"tab", "console"}});
  EXPECT_TRUE(p.has("Aucun système enregistré"));
  // Choosing the "scout" profile also moves other console fields. The rightPanel "oppButtons"
  // segment becomes pressed here, and after saving usEntry is stored as "individual".
  p.choose("profile", "scout");
  EXPECT_TRUE(p.has(
      R"(aria-pressed="true" data-action="match-options-choose" data-args="{&quot;field&quot;:&quot;rightPanel&quot;,&quot;value&quot;:&quot;oppButtons&quot;}")"));
  p.choose("systems", "off");
  // The prompt value " Flex <1> " comes back trimmed to "Flex <1>". Once saved, it is in both
  // typology.systems and typology.customSystems.
  p.t.click("match-options-system-add");
  ASSERT_TRUE(p.t.core->dialogs().promptOpen());
  p.t.click("prompt-yes", {{"value", "  Flex <1> "}});
  EXPECT_TRUE(p.has("Flex &lt;1&gt;"));
  EXPECT_FALSE(p.has("Flex <1>"));
  p.t.click("match-options-save");

  EXPECT_FALSE(p.has(R"(id="modal-match-options")"));
  // Saving closes the view and shows a toast for 2200 ms. The options are written under the device
  // key, which is read back below.
  const Json toast = p.t.sent("toast").back();
  EXPECT_EQ(toast["text"], "Options du match enregistrées");
  EXPECT_EQ(toast["ms"], 2200);
  const Json stored = lsGetJson(*p.t.store, match::kMatchOptionsDeviceKey);
  EXPECT_EQ(stored["quarters"], 2);
  EXPECT_EQ(stored["minutes"], 20);
  EXPECT_EQ(stored["otMinutes"], 1);
  EXPECT_EQ(stored["defSystems"]["zone"], "Zone");
  EXPECT_EQ(stored["defSystems"]["man"], "Homme <à> homme");
  EXPECT_EQ(stored["chronoPause"]["action"], true);
  EXPECT_EQ(stored["console"]["profile"], "scout");
  EXPECT_EQ(stored["console"]["usEntry"], "individual");
  EXPECT_EQ(stored["console"]["rightPanel"], "oppButtons");
  EXPECT_EQ(stored["console"]["systems"], "off");
  EXPECT_EQ(stored["typology"]["systems"], Json::array({"Flex <1>"}));
  EXPECT_EQ(stored["typology"]["customSystems"], Json::array({"Flex <1>"}));

  // Reopened, the view shows what was saved; a change closed by the backdrop is forgotten.
  p.t.click("match-options-open");
  // The minutes field now shows 20, the clamped value, so opening the view again reloads the saved
  // options rather than the last form.
  EXPECT_TRUE(p.has(R"(id="opt-minutes" type="number" class="troka-input" value="20")"));
  p.choose("quarters", "4");
  p.change("minutes", "12");
  // After the form is discarded, the stored JSON still equals the copy taken right after the save.
  p.t.click("match-options-close");
  EXPECT_FALSE(p.has(R"(id="modal-match-options")"));
  EXPECT_EQ(lsGetJson(*p.t.store, match::kMatchOptionsDeviceKey), stored);
}

// With a match running, Enregistrer also hands the new options to the match state and to its
// stored record under "_matchOpts". The console is redrawn with the new layout.
TEST(MatchOptionsPageTest, ARunningMatchPlaysWithTheNewOptionsAtOnce) {
  Page p;
  p.startMatch();
  ASSERT_EQ(p.t.core->nav().currentView(), "game-view");
  // The console carries its own button for opening the options view.
  ASSERT_TRUE(p.has(R"(id="match-options-console-btn")"));
  // By default the console does not show the opponent's collective entry panel. Its appearance
  // after the save proves the console was redrawn.
  EXPECT_FALSE(p.has("Adversaire — saisie collective"));

  p.t.click("match-options-open");
  p.t.click("match-options-tab", {{"tab", "console"}});
  p.choose("rightPanel", "oppButtons");
  p.choose("foulLimit", "6");
  p.t.click("match-options-save");

  EXPECT_EQ(p.state().opts.console.rightPanel, "oppButtons");
  EXPECT_EQ(p.state().opts.foulLimit, 6);
  EXPECT_EQ(lsGetJson(*p.t.store, "c1_ongoing_match")["_matchOpts"]["foulLimit"], 6);
  EXPECT_TRUE(p.has("Adversaire — saisie collective")) << "the console follows the new layout";

  // Players may not change the options.
  p.t.core->currentUserRole = "player";
  // With the role set to player, the open action leaves the view closed.
  p.t.click("match-options-open");
  EXPECT_FALSE(p.has(R"(id="modal-match-options")"));
}

// A match in "film" mode offers a typology tab in place of the console tab. The console layout
// then comes only from the team options loaded when the view opens.
TEST(MatchOptionsPageTest, FilmMatchEditsTheContextQuestionsInsteadOfTheConsole) {
  Page p;
  p.startMatch();
  // The mode is changed after the start. The team options saved next carry rightPanel
  // "oppButtons", which the film view cannot edit but must keep.
  p.state().mode = "film";
  match::MatchOpts team = match::defaultMatchOpts();
  team.console.rightPanel = "oppButtons";
  p.t.core->find<LiveMatch>()->saveOptions(team);
  p.t.click("match-options-open");
  EXPECT_TRUE(p.has(R"(id="match-options-tab-typology")"));
  EXPECT_FALSE(p.has(R"(id="match-options-tab-console")"));
  // In film mode oppEntry is a segment on the match tab, because there is no console tab to hold
  // it.
  p.choose("oppEntry", "team");
  p.t.click("match-options-tab", {{"tab", "console"}});  // not offered in the film room
  p.t.click("match-options-tab", {{"tab", "typology"}});
  ASSERT_TRUE(p.has("Options proposées par action"));

  // Toggles the seven shot3 labels. The assertion below expects shot3 to end up equal to the
  // default list.
  for (const std::string label :
       {"Shoot", "Floater", "Fadeaway", "Turnaround", "Step back", "Pull up", "Catch & shoot"})
    p.t.click("match-options-label", {{"key", "shot3"}, {"label", label}});
  // "contested" is not added as a new entry, because the saved reb list holds only the existing
  // "Contested" with no second copy. "Boîte <ext>" is added as a custom label at index 2.
  p.t.click("match-options-label-add", {{"key", "reb"}});
  p.t.click("prompt-yes", {{"value", "contested"}});
  p.t.click("match-options-label-add", {{"key", "reb"}});
  p.t.click("prompt-yes", {{"value", "Boîte <ext>"}});
  // After an addition the view asks the page to scroll to the new chip. Its id "opt-label-reb-2"
  // follows the view's key-plus-index scheme.
  const Json scroll = p.t.sent("cmd").back();
  EXPECT_EQ(scroll["args"]["name"], "scrollIntoView");
  EXPECT_EQ(scroll["args"]["selector"], "#opt-label-reb-2");
  EXPECT_TRUE(p.has("Boîte &lt;ext&gt;"));
  p.choose("typo.opponent", "no");
  p.t.click("match-options-save");

  const match::MatchOpts& opts = p.state().opts;
  EXPECT_EQ(opts.console.oppEntry, "team");
  // The console layout kept from the team options survives the save even though the film view
  // never showed it.
  EXPECT_EQ(opts.console.rightPanel, "oppButtons") << "the console layout is not on the film view";
  EXPECT_EQ(opts.typology.lists.at("shot3"), match::typoDefaultLists().at("shot3"));
  EXPECT_EQ(opts.typology.lists.at("reb"),
            (std::vector<std::string>{"Contested", "Uncontested", "Boîte <ext>"}));
  EXPECT_EQ(opts.typology.custom.at("reb"), std::vector<std::string>{"Boîte <ext>"});
  EXPECT_FALSE(opts.typology.opponent);
  EXPECT_EQ(lsGetJson(*p.t.store, match::kMatchOptionsDeviceKey)["typology"]["custom"]["reb"],
            Json::array({"Boîte <ext>"}));
}

// Five fresh cores check when the tutorial question appears. It shows 800 ms after the start on an
// untouched match: 799 ms is not enough and one more ms is.
TEST(MatchTutorialPageTest, OfferedOnlyOnAFreshMatch) {
  {
    SCOPED_TRACE("fresh match");
    Page p;
    p.startMatch();
    p.t.scheduler.advance(799ms);
    EXPECT_FALSE(p.t.core->dialogs().confirmOpen());
    p.t.scheduler.advance(1ms);
    ASSERT_TRUE(p.t.core->dialogs().confirmOpen());
    EXPECT_TRUE(p.has("Tutoriel interactif (~3 min)"));
  }
  {
    SCOPED_TRACE("scored before the question");
    Page p;
    p.startMatch();
    // A score before the delay runs out means the question is not asked.
    p.t.click("match-opp-score", {{"n", 2}});
    p.t.scheduler.advance(1s);
    EXPECT_FALSE(p.t.core->dialogs().confirmOpen());
  }
  {
    SCOPED_TRACE("clock started before the question");
    Page p;
    p.startMatch();
    p.t.click("match-clock-toggle");
    p.t.scheduler.advance(1s);
    EXPECT_FALSE(p.t.core->dialogs().confirmOpen());
  }
  {
    SCOPED_TRACE("a match under way, reopened");
    Page p;
    p.startMatch();
    p.t.click("match-opp-miss", {{"n", 3}});  // still 0-0, but the sheet is not empty
    // Leaving for setup and coming back to the console does not ask the question for a sheet that
    // already has events.
    p.t.click("nav-go", {{"target", "setup-view"}});
    p.t.scheduler.advance(1s);
    p.t.click("nav-go", {{"target", "game-view"}});
    p.t.scheduler.advance(1s);
    EXPECT_FALSE(p.t.core->dialogs().confirmOpen());
  }
  {
    SCOPED_TRACE("done before");
    Page p;
    // The per-club done flag set beforehand suppresses the offer.
    p.t.store->set("c1_tutorial_match_done", "1");
    p.startMatch();
    p.t.scheduler.advance(1s);
    EXPECT_FALSE(p.t.core->dialogs().confirmOpen());
  }
}

// The tour records real operations on the match and, once finished, puts the match state and its
// stored record back exactly as they were before the tour.
TEST(MatchTutorialPageTest, FollowsTheConsoleAndPutsTheMatchBackExactly) {
  Page p;
  p.startMatch();
  // Snapshot taken before the tour. Both the state and the stored ongoing match are compared with
  // it at the end.
  const Json before = p.stateJson();
  p.t.scheduler.advance(800ms);
  p.t.click("confirm-yes");
  ASSERT_TRUE(p.has("Tutoriel · 1 / 15"));
  EXPECT_TRUE(p.has("Bienvenue dans le tutoriel"));
  // The tour is drawn without a modal card, so the console underneath stays clickable.
  EXPECT_FALSE(p.has(R"(id="match-tutorial"><div class="troka-modal)"))
      << "the console stays usable";

  p.t.click("match-tutorial-next");
  p.t.click("match-tutorial-next");  // the clock is not on the console yet: the step only explains
  ASSERT_TRUE(p.has("Tutoriel · 3 / 15"));
  EXPECT_TRUE(p.has("Passer l&#39;étape") || p.has("Passer l'étape"));

  // Only the awaited operation moves on, a moment after it ran.
  p.t.click("match-opp-score", {{"n", 2}});
  // An operation other than the one the step awaits, here an opponent score, leaves the step
  // unchanged. The awaited defensive rebound moves it on only after 350 ms.
  p.t.scheduler.advance(1s);
  EXPECT_TRUE(p.has("Tutoriel · 3 / 15"));
  p.t.click("match-quick", {{"type", "DREB"}, {"id", 4}});
  p.t.scheduler.advance(349ms);
  EXPECT_TRUE(p.has("Tutoriel · 3 / 15"));
  p.t.scheduler.advance(1ms);
  EXPECT_TRUE(p.has("Tutoriel · 4 / 15"));

  // A made two with an assist: steps 4 and 5.
  p.t.click("match-select", {{"id", 5}});
  p.t.click("match-court-tap", {{"x", 50.0}, {"y", 30.0}});
  p.t.scheduler.advance(350ms);
  EXPECT_TRUE(p.has("Tutoriel · 5 / 15"));
  p.t.click("match-shot-result", {{"made", true}});
  p.t.click("match-assist", {{"id", 6}});
  p.t.scheduler.advance(350ms);
  EXPECT_TRUE(p.has("Tutoriel · 6 / 15"));
  p.t.click("match-tutorial-next");

  // Our personal foul from a player's card opens the foul view: step 7.
  p.t.click("match-quick", {{"type", "PF"}, {"id", 7}});
  p.t.scheduler.advance(350ms);
  EXPECT_TRUE(p.has("Tutoriel · 8 / 15"));
  p.t.click("match-foul-type", {{"type", "personnelle"}});
  p.t.click("match-foul-context", {{"context", "sur_tir_2"}});
  p.t.click("match-foul-confirm");
  p.t.scheduler.advance(350ms);
  EXPECT_TRUE(p.has("Tutoriel · 9 / 15"));
  p.t.click("match-ft", {{"made", true}});
  p.t.scheduler.advance(350ms);
  EXPECT_TRUE(p.has("Tutoriel · 10 / 15"));
  // By step 10 the tour has really changed the match: 2 points for us from the made two.
  ASSERT_NE(p.stateJson(), before);
  EXPECT_EQ(p.state().scoreUs, 2);

  // Five more "next" clicks reach step 15, whose button reads "Terminer le tutoriel". One more
  // click ends the tour.
  for (int step = 10; step < 15; ++step) p.t.click("match-tutorial-next");
  ASSERT_TRUE(p.has("Terminer le tutoriel"));
  p.t.click("match-tutorial-next");

  EXPECT_FALSE(p.has("Tutoriel · "));
  // Ending restores the snapshot, redraws the score at 0, shows a toast and sets the done flag.
  EXPECT_EQ(p.stateJson(), before);
  EXPECT_EQ(lsGetJson(*p.t.store, "c1_ongoing_match"), before);
  EXPECT_TRUE(p.has(R"(id="score-us" class="score-value">0<)"));
  EXPECT_EQ(p.t.sent("toast").back()["text"], "Match remis à zéro. Bon match coach !");
  EXPECT_EQ(p.t.store->get("c1_tutorial_match_done"), "1");
}

// Quitting mid-tour also restores the match. It clears the open foul flow, sets the done flag and
// removes the stored tour snapshot.
TEST(MatchTutorialPageTest, QuittingAlsoPutsTheMatchBack) {
  Page p;
  p.startMatch();
  const Json before = p.stateJson();
  p.t.scheduler.advance(800ms);
  p.t.click("confirm-yes");
  p.t.click("match-opp-score", {{"n", 3}});
  p.t.click("match-foul-open", {{"side", "OPP"}});

  p.t.click("match-tutorial-quit");

  EXPECT_EQ(p.stateJson(), before);
  EXPECT_FALSE(p.state().flow.foul.has_value());
  EXPECT_EQ(lsGetJson(*p.t.store, "c1_ongoing_match"), before);
  EXPECT_EQ(p.t.store->get("c1_tutorial_match_done"), "1");
  EXPECT_FALSE(p.t.store->get("c1_tutorial_match_snapshot").has_value());
  EXPECT_FALSE(p.has("Tutoriel · "));
}

// A second core copies every key of the first one's store, as if the page had been reopened on the
// same device. Opening the console restores the snapshot left by the unfinished tour and removes
// it.
TEST(MatchTutorialPageTest, ATourCutShortByAClosedPageIsUndoneWhenTheConsoleOpensAgain) {
  Page first;
  first.startMatch();
  const Json before = first.stateJson();
  first.t.scheduler.advance(800ms);
  first.t.click("confirm-yes");
  first.t.click("match-opp-score", {{"n", 3}});
  ASSERT_EQ(lsGetJson(*first.t.store, "c1_ongoing_match")["scoreOpp"], 3);

  // The page closes mid-tour; the next one opens on this device's store.
  Page next;
  for (const std::string& key : first.t.store->keys())
    next.t.store->set(key, *first.t.store->get(key));
  next.t.click("nav-go", {{"target", "game-view"}});

  EXPECT_EQ(next.stateJson(), before);
  EXPECT_EQ(lsGetJson(*next.t.store, "c1_ongoing_match"), before);
  EXPECT_FALSE(next.t.store->get("c1_tutorial_match_snapshot").has_value());
  EXPECT_TRUE(next.has(R"(id="score-opp" class="score-value">0<)"));
}

}  // namespace
}  // namespace troka
