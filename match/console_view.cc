/*
 * Draws the live match console as HTML. render lays out the page and wraps each part in a
 * core_.slot region that can be redrawn on its own. Each slot body reads live_.state() again, so a
 * redraw uses the match as it is then, and an empty placeholder with the same id is written when
 * no match exists. Region ids such as court-card-<id>, court-marks-<n>, match-pbp and match-main
 * are the ones the event handlers invalidate. Layout rests on the viewport width and the
 * right-panel option: below 768 pixels, or with the opponent buttons on the right, the shot chart
 * moves into a popup.
 */
#include <algorithm>
#include <cstdio>

#include "base/html.h"
#include "core/core.h"
#include "match/console_button.h"
#include "match/console_page.h"
#include "match/clock.h"
#include "match/court_view.h"
#include "match/live_match.h"
#include "match/opp_names.h"

namespace troka {
namespace {

using match::MatchState;

// Serialises a value as JSON text for data-args attributes.
std::string args(const Json& value) { return value.dump(); }

// Formats seconds as m:ss, with negative values clamped to zero. For example 125 becomes "2:05"
// and -3 becomes "0:00".
std::string clock(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", std::max(0, seconds) / 60, std::max(0, seconds) % 60);
  return buf;
}

}  // namespace

// Our name comes from the event context's club short name, while the opponent's comes from the
// match state.
std::string ConsolePage::sideName(const MatchState& s, bool us) const {
  if (!us) return s.opponentName;
  return live_.context().clubShortName;
}

// Gives "#7 Tom" for a roster player, or just "#99" when the id is not in the match.
std::string ConsolePage::playerLabel(const MatchState& s, int id) const {
  const match::MatchPlayer* p = match::findPlayer(s, id);
  return "#" + std::to_string(id) + (p ? " " + match::displayFirstName(*p) : "");
}

// The opponent-buttons panel is used only on viewports at least 768 wide. Narrower pages ignore
// the option.
bool ConsolePage::oppButtonsLayout(const MatchState& s) const {
  return s.opts.console.rightPanel == "oppButtons" && live_.viewportWidth() >= 768;
}

// For example, width 600 gives a popup under any option. Width 1024 gives a popup only with
// rightPanel "oppButtons", and otherwise the court is drawn inline.
bool ConsolePage::popupCourt(const MatchState& s) const {
  return live_.viewportWidth() < 768 || oppButtonsLayout(s);
}

// The court is open when the coach opened it, or when the flow waits for a shot placement, an
// and-one basket, or a shot by a selected opponent.
bool ConsolePage::courtOpen(const MatchState& s) const {
  return courtPopup_ || s.flow.placement || s.flow.andOne || s.flow.selectedOppId;
}

// Each listed key, space and Escape included, maps to the match-key action with the key as
// argument k. The JSON goes into the hidden data-keymap div.
std::string ConsolePage::keymap() const {
  Json map = Json::object();
  for (const char* k : {" ", "s", "o", "d", "i", "b", "p", "x", "f", "r", "q", "z", "y", "1", "2", "3", "4", "5", "Escape"})
    map[k] = Json::array({"match-key", {{"k", k}}});
  return map.dump();
}

void ConsolePage::render(Html& h) const {
  MatchState* s = live_.state();
  h.open("section", {{"id", "game-view-content"}, {"class", "match-console"}, {"data-match-console", ""}});
  // With no match, the section holds only a message and a button to setup-view, and no region is
  // created.
  if (!s) {
    h.open("div", {{"class", "view-empty"}})
        .element("p", {}, core_._tkT("match.noMatch", "Aucun match en cours."))
        .element("button", {{"class", "btn btn-primary"}, {"data-action", "nav-go"},
                            {"data-args", R"({"target":"setup-view"})"}},
                 core_._tkT("nav.liveMatch", "Match en direct"))
        .close("div")
        .close("section");
    return;
  }
  h.open("div", {{"class", "match-keys"}, {"data-keymap", keymap()}, {"hidden", ""}}).close("div");
  // A region is redrawn later on its own, always from the match as it is then (a region of the
  // console is on the page only while a match runs).
  core_.slot(h, "match-systems", "div", [this](Html& h) {
    if (const MatchState* s = live_.state()) renderSystemsBar(h, *s);
    else h.open("div", {{"id", "match-systems"}}).close("div");
  });
  core_.slot(h, "match-score", "div", [this](Html& h) {
    if (const MatchState* s = live_.state()) renderScoreboard(h, *s);
    else h.open("div", {{"id", "match-score"}}).close("div");
  });
  // The tabs read only tab_, so their slot needs no match check.
  core_.slot(h, "match-tabs", "div", [this](Html& h) { renderTabs(h); });
  core_.slot(h, "match-history", "div", [this](Html& h) {
    if (const MatchState* s = live_.state()) renderHistoryBar(h, *s);
    else h.open("div", {{"id", "match-history"}}).close("div");
  });
  core_.slot(h, "match-pbp", "div", [this](Html& h) {
    if (const MatchState* s = live_.state()) renderPlayByPlay(h, *s);
    else h.open("div", {{"id", "match-pbp"}}).close("div");
  });
  // Any tab_ other than "stats" and "analyse" shows the action tab. The is-<tab_> class follows
  // the same value.
  core_.slot(h, "match-main", "div", [this](Html& h) {
    const MatchState* s = live_.state();
    h.open("div", {{"id", "match-main"}, {"class", "match-main is-" + tab_}});
    if (!s) {
    } else if (tab_ == "stats") {
      renderTable(h, *s);
    } else if (tab_ == "analyse") {
      renderAnalysis(h, *s);
    } else {
      renderActionTab(h, *s);
    }
    h.close("div");
  });
  // The dialog slot is always present while a match exists, and renderDialog decides what goes
  // inside it.
  core_.slot(h, "match-dialog", "div", [this](Html& h) {
    const MatchState* s = live_.state();
    h.open("div", {{"id", "match-dialog"}});
    if (s) renderDialog(h, *s);
    h.close("div");
  });
  h.close("section");
}

void ConsolePage::renderTabs(Html& h) const {
  h.open("div", {{"id", "match-tabs"}, {"class", "match-tabs"}, {"role", "tablist"}});
  const std::pair<const char*, std::string> tabs[] = {
      {"action", core_._tkT("match.tabAction", "Action")},
      {"stats", core_._tkT("match.tabTable", "Tableau")},
      {"analyse", core_._tkT("match.tabAnalysis", "Analyse")}};
  // The tab matching tab_ gets the active class and aria-selected "true". Each button sends its id
  // as {"tab": id}.
  for (const auto& [id, label] : tabs) {
    h.element("button", {{"type", "button"}, {"role", "tab"}, {"id", std::string("match-tab-") + id},
                         {"class", tab_ == id ? "match-tab active" : "match-tab"},
                         {"aria-selected", tab_ == id ? "true" : "false"},
                         {"data-action", "match-tab"}, {"data-args", args({{"tab", id}})}},
              label);
  }
  h.close("div");
}

void ConsolePage::renderScoreboard(Html& h, const MatchState& s) const {
  // The bonus style follows the period's foul count, while the number shown is the match total.
  // For example, 4 fouls in the period mark the team is-bonus even if the total reads 7.
  const int bonusFrom = 4;  // a fifth team foul of the period gives free throws
  h.open("div", {{"id", "match-score"}, {"class", "match-scoreboard"}, {"aria-live", "polite"}});
  const auto team = [&](bool us) {
    const int fouls = us ? s.foulsZOLT : s.foulsOpp;
    const int bonus = us ? s.quarterFoulsZOLT : s.quarterFoulsOpp;
    h.open("div", {{"class", us ? "score-team is-us" : "score-team is-opp"}})
        .element("span", {{"class", "score-name"}}, sideName(s, us))
        .element("span", {{"id", us ? "score-us" : "score-opp"}, {"class", "score-value"}},
                 std::to_string(us ? s.scoreUs : s.scoreOpp))
        .element("span", {{"id", us ? "fouls-us" : "fouls-opp"},
                          {"class", bonus >= bonusFrom ? "score-fouls is-bonus" : "score-fouls"}},
                 core_._tkT("match.teamFouls", "Fautes") + " " + std::to_string(fouls));
    renderDefence(h, s, us);
    const int taken = us ? s.timeoutsZOLT : s.timeoutsOpp;
    std::string slots;
    // One mark per timeout slot, filled for each one taken. With 3 slots and 1 taken it reads
    // "●○○".
    for (int i = 0; i < match::timeoutSlots(s); ++i) slots += i < taken ? "●" : "○";
    h.element("button", {{"type", "button"}, {"id", us ? "timeout-us" : "timeout-opp"}, {"class", "btn-timeout"},
                         {"data-action", "match-timeout"}, {"data-args", args({{"side", us ? "us" : "opp"}})},
                         {"aria-label", core_._tkT("match.timeout", "Temps mort") + " " + sideName(s, us) + " (" +
                                            std::to_string(taken) + ")"}},
              "TM " + slots);
    h.close("div");
  };
  team(true);
  // The running class comes from clockRunning, while the data-clock attributes come from the
  // separate clockDrawing snapshot.
  const bool running = live_.clockRunning();
  const LiveMatch::ClockDrawing drawn = live_.clockDrawing();
  h.open("div", {{"class", "score-clock"}});
  h.open("div", {{"class", "score-clock-row"}});
  renderArrow(h, s, "us");
  h.element("button", {{"type", "button"}, {"id", "match-period"}, {"class", "score-period"},
                          {"data-action", "match-period-open"},
                          {"aria-label", core_._tkT("match.changePeriod", "Changer de période") + " " +
                                             match::periodLabel(s)}},
               match::periodLabel(s))
      // The page counts down from the core's seconds while it runs (match_clock.js).
      .element("button", {{"type", "button"}, {"id", "match-clock"},
                          {"class", running ? "score-time is-running" : "score-time"},
                          {"data-clock-seconds", std::to_string(drawn.seconds)},
                          {"data-clock-running", drawn.running ? "true" : "false"},
                          {"data-clock-ms", std::to_string(drawn.phaseMs)},
                          {"data-action", "match-regulator-open"},
                          {"aria-label", core_._tkT("h.19641b42", "Régler le chrono") + " " +
                                             clock(drawn.seconds)}},
               clock(drawn.seconds));
  renderArrow(h, s, "opp");
  h.close("div");
  // The second row holds the start and stop toggle, whose icon and label follow running, then
  // substitutions, options and end of match.
  h.open("div", {{"class", "score-clock-row"}})
      .element("button", {{"type", "button"}, {"id", "match-clock-toggle"},
                          {"class", running ? "btn-clock is-running" : "btn-clock"},
                          {"data-action", "match-clock-toggle"},
                          {"aria-label", running ? core_._tkT("match.clockStop", "Arrêter le chrono")
                                                 : core_._tkT("match.clockStart", "Démarrer le chrono")}},
               running ? "❚❚" : "▶")
      .element("button", {{"type", "button"}, {"id", "match-subs-btn"}, {"class", "btn-clock"},
                          {"data-action", "match-subs-open"},
                          {"aria-label", core_._tkT("lv.substitutions2", "Remplacements")}},
               "⇄")
      .element("button", {{"type", "button"}, {"id", "match-options-console-btn"},
                          {"class", "btn-clock score-options"},
                          {"aria-label", core_._tkT("h.96e0cf67", "Options du match")},
                          {"data-action", "match-options-open"}},
               "⚙")
      .element("button", {{"type", "button"}, {"id", "match-end-btn"}, {"class", "btn-clock score-end"},
                          {"data-action", "match-end-open"}},
               core_._tkT("match.end", "Terminer"))
      .close("div");
  h.close("div");
  team(false);
  h.close("div");
}

void ConsolePage::renderActionTab(Html& h, const MatchState& s) const {
  const match::EventContext ctx = live_.context();
  // In team entry, our column shows the collective grid instead of the action panel. The player
  // cards are still drawn.
  const bool usTeam = match::usTeamEntry(s, ctx);
  const bool oppRight = oppButtonsLayout(s);
  h.open("div", {{"class", "match-action-grid"}});
  // Left column: our side.
  h.open("div", {{"class", "match-col match-col-us"}});
  if (usTeam) {
    h.element("h3", {{"class", "match-col-title"}},
              core_._tkT("x.abb986b5", "Notre équipe — saisie collective"));
    renderUsGrid(h, s);
  }
  // The cards are a region of their own, so a card action can redraw them without rebuilding the
  // tab.
  core_.slot(h, "match-cards", "div", [this](Html& h) {
    h.open("div", {{"id", "match-cards"}});
    if (const MatchState* s = live_.state()) renderCards(h, *s);
    h.close("div");
  });
  if (!usTeam) {
    core_.slot(h, "action-panel", "div", [this](Html& h) {
      if (const MatchState* s = live_.state()) renderPanel(h, *s);
      else h.open("div", {{"id", "action-panel"}}).close("div");
    });
  }
  renderTeamButtons(h, s, true);
  h.close("div");
  // Right column: the shot chart, or the opponent's buttons.
  h.open("div", {{"class", "match-col match-col-right"}});
  // The opponent grid is drawn at most once: at the top of the right column when oppRight holds,
  // or below the court when opponents are not tracked one by one. With individual opponents and no
  // oppRight, there is no grid, only their cards.
  if (oppRight) {
    h.element("h3", {{"class", "match-col-title"}},
              core_._tkT("h.17a7f1eb", "Adversaire — saisie collective"));
    renderOppGrid(h, s);
  }
  core_.slot(h, "match-court", "div", [this](Html& h) {
    if (const MatchState* s = live_.state()) renderCourtBox(h, *s);
    else h.open("div", {{"id", "match-court"}}).close("div");
  });
  if (match::oppIndividual(s)) {
    h.element("h3", {{"class", "match-col-title"}}, sideName(s, false));
    core_.slot(h, "opp-cards", "div", [this](Html& h) {
      if (const MatchState* s = live_.state()) renderFilmOppCards(h, *s);
      else h.open("div", {{"id", "opp-cards"}}).close("div");
    });
  } else if (!oppRight) {
    h.element("h3", {{"class", "match-col-title"}}, sideName(s, false));
    renderOppGrid(h, s);
  }
  renderTeamButtons(h, s, false);
  h.close("div");
  h.close("div");
}

// The shot chart and what it waits for: the and-one basket, a shot to place.
void ConsolePage::renderCourtBox(Html& h, const MatchState& s) const {
  // A selected player makes the court active, though not open. So an inline court lights up on
  // selection, while a popup stays closed until opened.
  const bool courtActive = s.selectedPlayerId || s.flow.andOne || s.flow.placement || s.flow.selectedOppId;
  const bool popup = popupCourt(s);
  // A closed popup still leaves an empty match-court div, so the region keeps its id on the page.
  if (popup && !courtOpen(s)) {
    h.open("div", {{"id", "match-court"}, {"class", "match-court is-popup-closed"}}).close("div");
    return;
  }
  h.open("div", {{"id", "match-court"},
                 {"class", std::string(courtActive ? "match-court is-active" : "match-court") + (popup ? " is-popup" : "")}});
  if (popup) {
    // Over the console, as the console's other dialogs are; a tap beside it closes it, except
    // while an and-one basket waits for its place.
    const std::string title = core_._tkT("live.shotChart", "Shoot chart");
    // During an and-one, the outside action is left out and the close button below is not drawn,
    // so the basket has to be placed before the popup can close.
    h.open("div", {{"class", "troka-modal"},
                   {"data-outside-action", s.flow.andOne ? std::nullopt : std::optional<std::string_view>("match-court-close")}});
    h.open("div", {{"class", "troka-modal-card match-modal court-popup-card"}, {"role", "dialog"},
                   {"aria-modal", "true"}, {"aria-label", title}});
    h.open("div", {{"class", "court-popup-bar"}});
    // The player's label is shown only when no placement or and-one prompt is taking its place.
    if (s.selectedPlayerId && !s.flow.placement && !s.flow.andOne)
      h.element("span", {{"class", "court-popup-who"}}, playerLabel(s, *s.selectedPlayerId));
    if (!s.flow.andOne)
      consoleButton(h, "btn btn-ghost btn-small", "match-court-close", Json::object(), core_._tkT("common.close", "Fermer"));
    h.close("div");
  }
  if (s.flow.andOne) h.element("p", {{"class", "match-prompt"}}, core_._tkT("x.2f48b21a", match::kAndOnePrompt));
  if (s.flow.placement) {
    h.open("p", {{"class", "match-prompt"}})
        .text(s.flow.placement->opponent ? core_._tkT("alert.placeOppShot", match::kPlaceOppShot)
                                         : core_._tkT("alert.placeShot", match::kPlaceShot));
    consoleButton(h, "btn btn-ghost btn-small", "match-placement-skip", Json::object(),
           core_._tkT("common.skip", "Ignorer"));
    h.close("p");
  }
  h.open("div", {{"class", "court-stack"}});
  match::renderCourt(h, {core_._tkT("live.shotChart", "Shoot chart")});
  // Each mark layer is its own slot, up to the current count. This is why undo, redo and delete
  // invalidate the count taken before the change.
  for (std::size_t layer = 0; layer < match::markLayerCount(s); ++layer) {
    const std::string id = "court-marks-" + std::to_string(layer);
    core_.slot(h, id, "svg", [this, layer, id](Html& h) {
      if (const MatchState* s = live_.state()) match::renderMarkLayer(h, *s, layer, id);
      else h.open("svg", {{"id", id}}).close("svg");
    });
  }
  match::renderPendingShot(h, s);
  h.close("div");
  // Closes the dialog card and the modal wrapper before the match-court div.
  if (popup) h.close("div").close("div");
  h.close("div");
}

// Cards are drawn for the ids from onCourtIds, skipping any not found in the roster. Players not
// on court are listed on the bench as draggable chips, whose data-drag-bench holds their id and
// whose text shows their points.
void ConsolePage::renderCards(Html& h, const MatchState& s) const {
  h.open("div", {{"id", "court-cards"}, {"class", "court-cards"}});
  for (int id : match::onCourtIds(s)) {
    if (!match::findPlayer(s, id)) continue;
    const std::string region = "court-card-" + std::to_string(id);
    core_.slot(h, region, "div", [this, id, region](Html& h) {
      const MatchState* s = live_.state();
      if (s && match::findPlayer(*s, id)) renderCard(h, *s, id);
      else h.open("div", {{"id", region}}).close("div");
    });
  }
  h.close("div");
  std::vector<const match::MatchPlayer*> bench;
  for (const match::MatchPlayer& p : s.roster)
    if (!p.onCourt()) bench.push_back(&p);
  if (!bench.empty()) {
    h.open("div", {{"class", "match-bench"}})
        .element("span", {{"class", "bench-title"}}, core_._tkT("match.bench", "Banc"));
    for (const match::MatchPlayer* p : bench) {
      h.element("span", {{"class", "bench-player"}, {"draggable", "true"},
                         {"data-drag-bench", std::to_string(p->id)},
                         {"title", core_._tkT("match.dragToCourt", "Glisser sur un joueur du terrain pour le remplacer")}},
                "#" + std::to_string(p->id) + " " + match::displayFirstName(*p) + " · " +
                    std::to_string(p->stats.pts));
    }
    h.close("div");
  }
}

// One player on court: selecting him, his points and time (or his fouls once in danger), and his
// quick buttons.
void ConsolePage::renderCard(Html& h, const MatchState& s, int id) const {
  // The caller must have checked that findPlayer finds the id, as renderCards and its slot both
  // do.
  const match::MatchPlayer& p = *match::findPlayer(s, id);
  const bool selected = s.selectedPlayerId == id;
  h.open("div", {{"id", "court-card-" + std::to_string(id)},
                 {"class", selected ? "court-card is-selected" : "court-card"},
                 {"data-player", std::to_string(id)}});
  // Selection is disabled while an and-one basket waits to be placed.
  h.open("button", {{"type", "button"}, {"class", "court-card-main"}, {"data-action", "match-select"},
                    {"data-args", args({{"id", id}})}, {"aria-pressed", selected ? "true" : "false"},
                    Attr::when("disabled", s.flow.andOne.has_value())})
      .element("span", {{"class", "card-num"}}, "#" + std::to_string(id))
      .element("span", {{"class", "card-name"}}, match::displayFirstName(p))
      ;
  const std::string statusId = "card-status-" + std::to_string(id);
  // The status text is its own slot inside the card button, so points, time or fouls can be
  // refreshed without redrawing the card.
  core_.slot(h, statusId, "span", [this, id, statusId](Html& h) {
    const MatchState* s = live_.state();
    const match::MatchPlayer* p = s ? match::findPlayer(*s, id) : nullptr;
    if (!p) {
      h.open("span", {{"id", statusId}}).close("span");
      return;
    }
    // Danger starts one foul before the limit. With a limit of 5, a player on 4 fouls shows "4F!"
    // instead of points and time played.
    const bool danger = p->stats.pf >= s->opts.foulLimit - 1;
    h.element("span", {{"id", statusId}, {"class", danger ? "card-status is-danger" : "card-status"}},
              danger ? std::to_string(p->stats.pf) + "F!"
                     : std::to_string(p->stats.pts) + " pts · " + clock(live_.drawnTimePlayed(*p)));
  });
  h.close("button");
  h.open("div", {{"class", "card-quick"}});
  const std::pair<const char*, const char*> quick[] = {
      {"OREB", "RO"}, {"DREB", "RD"}, {"STL", "INT"}, {"BLK", "CTR"}, {"TOV", "BP"}, {"PF", "F"}};
  // Each quick button sends match-quick with the stat type and the player's id, so it needs no
  // prior selection.
  for (const auto& [type, text] : quick) {
    consoleButton(h, "btn-quick", "match-quick", {{"type", type}, {"id", id}}, text,
           std::string(text) + " " + playerLabel(s, id));
  }
  h.close("div").close("div");
}

void ConsolePage::renderPanel(Html& h, const MatchState& s) const {
  // Without a selected player, the panel is styled idle, asks for a pick, and disables every
  // button through the last consoleButton argument.
  const bool on = s.selectedPlayerId.has_value();
  h.open("div", {{"id", "action-panel"}, {"class", on ? "action-panel" : "action-panel is-idle"}});
  h.element("p", {{"class", "action-panel-who"}},
            on ? playerLabel(s, *s.selectedPlayerId)
               : core_._tkT("alert.pickPlayerFirst", match::kPickPlayerFirst));
  const std::pair<const char*, std::pair<const char*, std::string>> actions[] = {
      {"OREB", {"RO", core_._tkT("stat.oreb", "Rebond offensif")}},
      {"DREB", {"RD", core_._tkT("stat.dreb", "Rebond défensif")}},
      {"STL", {"INT", core_._tkT("stat.stl", "Interception")}},
      {"BLK", {"CTR", core_._tkT("stat.blk", "Contre")}},
      {"TOV", {"BP", core_._tkT("stat.tov", "Balle perdue")}},
      {"PF", {"FAUTE", core_._tkT("stat.foul", "Faute")}}};
  // The shot button is offered only when the court is a popup, which it opens.
  if (popupCourt(s)) {
    consoleButton(h, "btn-action is-shot", "match-court-open", Json::object(), core_._tkT("match.shot", "TIR"),
           core_._tkT("match.shotOnCourt", "Placer un tir sur le terrain"), !on);
  }
  for (const auto& [type, texts] : actions) {
    consoleButton(h, "btn-action", "match-stat", {{"type", type}}, texts.first, texts.second, !on);
  }
  h.close("div");
}

// Our team's grid: +1 to +3 for baskets, −1 to −3 for misses, five team stats, and a foul button
// that opens the foul dialog with side "ZOLT".
void ConsolePage::renderUsGrid(Html& h, const MatchState&) const {
  h.open("div", {{"id", "us-grid"}, {"class", "team-grid is-us"}});
  for (int n = 1; n <= 3; ++n) {
    consoleButton(h, "btn-grid is-made", "match-us-score", {{"n", n}}, "+" + std::to_string(n),
           core_._tkT("match.usScored", "Nous marquons") + " " + std::to_string(n));
  }
  for (int n = 1; n <= 3; ++n) {
    consoleButton(h, "btn-grid is-missed", "match-us-miss", {{"n", n}}, "−" + std::to_string(n),
           core_._tkT("match.usMissed", "Nous ratons") + " " + std::to_string(n));
  }
  const std::pair<const char*, const char*> stats[] = {
      {"oreb", "RO"}, {"dreb", "RD"}, {"stl", "INT"}, {"blk", "CTR"}, {"tov", "BP"}};
  for (const auto& [kind, text] : stats) consoleButton(h, "btn-grid", "match-us-stat", {{"kind", kind}}, text);
  consoleButton(h, "btn-grid is-foul", "match-foul-open", {{"side", "ZOLT"}}, "F",
         core_._tkT("match.usFoul", "Faute de notre équipe"));
  h.close("div");
}

// The opponent grid has the same shape, but its foul button sends match-opp-foul with no
// arguments.
void ConsolePage::renderOppGrid(Html& h, const MatchState&) const {
  h.open("div", {{"id", "opp-grid"}, {"class", "team-grid is-opp"}});
  for (int n = 1; n <= 3; ++n) {
    consoleButton(h, "btn-grid is-made", "match-opp-score", {{"n", n}}, "+" + std::to_string(n),
           core_._tkT("match.oppScored", "Adversaire marque") + " " + std::to_string(n));
  }
  for (int n = 1; n <= 3; ++n) {
    consoleButton(h, "btn-grid is-missed", "match-opp-miss", {{"n", n}}, "−" + std::to_string(n),
           core_._tkT("match.oppMissed", "Adversaire rate") + " " + std::to_string(n));
  }
  const std::pair<const char*, std::pair<const char*, std::string>> stats[] = {
      {"oreb", {"RO", core_._tkT("match.oppOreb", "Rebond offensif adverse")}},
      {"dreb", {"RD", core_._tkT("match.oppDreb", "Rebond défensif adverse")}},
      {"stl", {"INT", core_._tkT("match.oppStl", "Interception adverse")}},
      {"blk", {"CTR", core_._tkT("match.oppBlk", "Contre adverse")}},
      {"tov", {"BP", core_._tkT("match.oppTov", "Balle perdue adverse")}}};
  for (const auto& [kind, texts] : stats)
    consoleButton(h, "btn-grid", "match-opp-stat", {{"kind", kind}}, texts.first, texts.second);
  consoleButton(h, "btn-grid is-foul", "match-opp-foul", Json::object(), "F",
         core_._tkT("match.oppFoul", "Faute adverse"));
  h.close("div");
}

// "Équipe": the rebounds and turnovers that belong to no player, the coach's technical and the
// basket against one's own camp, for one side.
void ConsolePage::renderTeamButtons(Html& h, const MatchState& s, bool us) const {
  // The rebound buttons record at once with side and kind. Turnover, coach foul and own basket
  // open a dialog for the given side.
  const std::string side = us ? "us" : "opp";
  const std::string who = sideName(s, us);
  h.open("div", {{"class", "team-block is-" + side}})
      .element("span", {{"class", "team-block-title"}}, core_._tkT("team.teamStats", "Équipe") + " · " + who);
  consoleButton(h, "btn-team", "match-team-stat", {{"side", side}, {"kind", "oreb"}}, "RO",
         core_._tkT("match.teamOreb", "Rebond offensif d'équipe") + " " + who);
  consoleButton(h, "btn-team", "match-team-stat", {{"side", side}, {"kind", "dreb"}}, "RD",
         core_._tkT("match.teamDreb", "Rebond défensif d'équipe") + " " + who);
  consoleButton(h, "btn-team", "match-team-tov-open", {{"side", side}}, "BP",
         core_._tkT("team.turnoverTitle", "Balle perdue d'équipe") + " " + who);
  consoleButton(h, "btn-team", "match-coach-foul-open", {{"side", side}}, "F. COACH",
         core_._tkT("team.coachFoulTitle", "Faute technique — coach / banc") + " " + who);
  consoleButton(h, "btn-team", "match-own-basket-open", {{"side", side}}, "CSC",
         core_._tkT("team.ownBasketTitle", "Panier contre son camp") + " " + who);
  h.close("div");
}

}  // namespace troka
