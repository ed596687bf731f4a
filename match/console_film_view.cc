// The film console's opponent cards: one card per opponent number on court (shot, rebounds,
// steal, block, turnover, foul, swap) and the opponent bench below.

#include "base/html.h"
#include "core/core.h"
#include "match/console_button.h"
#include "match/console_page.h"
#include "match/live_match.h"

namespace troka {

using match::MatchState;

// Renders the cards of on-court opponents and the bench. With no opponent numbers at all, only a
// help line is written and the container is closed early.
void ConsolePage::renderFilmOppCards(Html& h, const MatchState& s) const {
  h.open("div", {{"id", "opp-cards"}, {"class", "opp-cards"}});
  if (s.oppPlayers.empty()) {
    h.element("p", {{"class", "match-help"}},
              core_._tkT("h.227022a0", "Aucun n° adverse saisi au setup. Reviens au paramétrage pour les ajouter."));
    h.close("div");
    return;
  }
  // While a swap is pending, the prompt's wording follows its direction and offers a cancel
  // button.
  if (oppSwap_) {
    const std::string who = "#" + std::to_string(oppSwap_->first);
    h.open("p", {{"class", "match-prompt"}, {"id", "opp-swap-prompt"}})
        .text(oppSwap_->second ? core_._tkT("m.oppSubWhoOut", "Faire entrer {id} — qui sort ?", {{"id", who}})
                               : core_._tkT("m.oppSubWhoIn", "Faire sortir {id} — qui entre ?", {{"id", who}}));
    consoleButton(h, "btn btn-ghost btn-small", "match-opp-swap-cancel", Json::object(), core_._tkT("common.cancel", "Annuler"),
           core_._tkT("common.cancel", "Annuler"));
    h.close("p");
  }
  // Each entry holds the type sent to match-opp-card-stat, the short grid text, and the long label
  // used for the button's accessible text.
  const std::pair<const char*, std::pair<const char*, std::string>> stats[] = {
      {"OREB", {"RO", core_._tkT("stat.oreb", "Rebond offensif")}},
      {"DREB", {"RD", core_._tkT("stat.dreb", "Rebond défensif")}},
      {"STL", {"INT", core_._tkT("stat.stl", "Interception")}},
      {"BLK", {"CTR", core_._tkT("stat.blk", "Contre")}},
      {"TOV", {"BP", core_._tkT("stat.tov", "Balle perdue")}}};
  for (const match::OppPlayer& p : s.oppPlayers) {
    if (!p.onCourt()) continue;
    const match::OppRosterEntry* entry = match::findOppRosterEntry(s, p.id);
    // The label is "#7" alone, or "#7 Name" when a roster entry with a non-empty name exists.
    const std::string who = "#" + std::to_string(p.id) + (entry && !entry->name.empty() ? " " + entry->name : "");
    const bool selected = s.flow.selectedOppId == p.id;
    // A card is highlighted when the flow's selected opponent id equals its number.
    h.open("div", {{"class", selected ? "opp-card is-selected" : "opp-card"}, {"data-opp", std::to_string(p.id)}});
    h.open("div", {{"class", "opp-card-head"}})
        .element("span", {{"class", "opp-card-name"}}, who)
        .element("span", {{"class", "opp-card-line"}},
                 std::to_string(p.stats.pts) + " pts · " + std::to_string(p.stats.pf) + " F");
    h.close("div");
    h.open("div", {{"class", "opp-card-actions"}});
    // During a swap started from the bench, court cards show only "Sort" to pick who goes out;
    // otherwise they show the full action grid.
    if (oppSwap_ && oppSwap_->second) {
      consoleButton(h, "btn-grid is-swap", "match-opp-swap-pick", {{"id", p.id}}, core_._tkT("m.out", "Sort"),
             core_._tkT("m.out", "Sort") + " " + who);
    } else {
      consoleButton(h, "btn-grid is-made", "match-opp-card-shot", {{"id", p.id}}, core_._tkT("match.shot", "TIR"),
             core_._tkT("match.shot", "TIR") + " " + who);
      for (const auto& [type, texts] : stats)
        consoleButton(h, "btn-grid", "match-opp-card-stat", {{"id", p.id}, {"type", type}}, texts.first,
               texts.second + " " + who);
      consoleButton(h, "btn-grid is-foul", "match-opp-card-foul", {{"id", p.id}}, "F",
             core_._tkT("stat.foul", "Faute") + " " + who);
      // The swap button also sends {"in": false}, but its handler reads only the id.
      consoleButton(h, "btn-grid is-swap", "match-opp-swap-start", {{"id", p.id}, {"in", false}}, "⇄",
             core_._tkT("m.oppSubWhoIn", "Faire sortir {id} — qui entre ?", {{"id", "#" + std::to_string(p.id)}}));
    }
    h.close("div").close("div");
  }
  h.open("div", {{"class", "match-bench opp-bench"}})
      .element("span", {{"class", "bench-title"}}, core_._tkT("match.oppBench", "Banc adverse"));
  // anyBench stays false when every opponent is on court, which shows the empty-bench text.
  bool anyBench = false;
  for (const match::OppPlayer& p : s.oppPlayers) {
    if (p.onCourt()) continue;
    anyBench = true;
    const match::OppRosterEntry* entry = match::findOppRosterEntry(s, p.id);
    const std::string who = "#" + std::to_string(p.id) + (entry && !entry->name.empty() ? " " + entry->name : "");
    // During a swap started from the court, bench chips pick who comes in; otherwise they send
    // match-opp-bench.
    const bool picking = oppSwap_ && !oppSwap_->second;
    consoleButton(h, "bench-player", picking ? "match-opp-swap-pick" : "match-opp-bench", {{"id", p.id}}, who,
           (picking ? core_._tkT("m.in", "Entre") : core_._tkT("match.oppEnters", "Faire entrer")) + " " + who);
  }
  if (!anyBench) h.element("span", {{"class", "match-help"}}, core_._tkT("alert.oppBenchEmpty", "Banc adverse vide."));
  h.close("div");
  h.close("div");
}

}  // namespace troka
