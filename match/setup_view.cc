/*
 * Builds the setup view's HTML from SetupPage's members. Every control carries a data-action that
 * names a handler registered in the SetupPage constructor, together with a data-args JSON string
 * that the handler reads back through e.arg. The page is drawn in order: head, ended-early card,
 * encounter, squad, opponent grid, start button and, when flagged, the names dialog. Nothing here
 * changes state, so what appears always mirrors the form as the handlers last left it.
 */
#include <algorithm>

#include "base/html.h"
#include "core/club/store_helpers.h"
#include "core/core.h"
#include "match/live_match.h"
#include "match/opp_name_book_store.h"
#include "match/setup_page.h"
#include "roster/roster_query.h"

namespace troka {
namespace {

// Serialises a JSON object into the text put in data-args, for example {"field":"location"} or
// {"id":7}.
std::string args(const Json& value) { return value.dump(); }

void choice(Html& h, const std::string& id, const std::string& field, const std::string& current,
            std::initializer_list<std::pair<const char*, std::string>> options) {
  // All selects share the one "match-setup-field" action, and the field name in data-args tells
  // the handler which member to set. The option values must match the handler's accepted values
  // exactly, or a choice is ignored.
  h.open("select", {{"id", id}, {"class", "troka-input"}, {"data-action", "match-setup-field"},
                    {"data-args", args({{"field", field}})}});
  for (const auto& [value, label] : options) {
    // The selected attribute is added only when the option equals the current member, so an
    // unknown current value leaves the browser's default option showing.
    h.open("option", {{"value", value}, Attr::when("selected", current == value)})
        .text(label)
        .close("option");
  }
  h.close("select");
}

}  // namespace

void SetupPage::render(Html& h) const {
  h.open("section", {{"id", "setup-view-content"}, {"class", "match-setup"}});
  // The heading follows film_, which the prepare hook sets from the route mode each time the view
  // opens.
  h.open("div", {{"class", "match-setup-head"}})
      .element("h2", {}, film_ ? core_._tkT("nav.videoAnalysis", "Analyse vidéo")
                               : core_._tkT("nav.liveMatch", "Match en direct"))
      .element("button", {{"id", "match-options-btn"}, {"class", "btn btn-ghost"},
                          {"data-action", "match-options-open"}},
               core_._tkT("h.96e0cf67", "Options du match"))
      .close("div");
  // The card appears only when LiveMatch reports an opponent for a match closed early. Its button
  // is disabled for non-staff, matching the staff check in the reopen handler.
  if (const auto opponent = live_.endedEarlyOpponent()) {
    h.open("div", {{"class", "match-setup-card match-ended-early"}, {"id", "match-ended-early"}})
        .element("p", {}, core_._tkT("match.endedEarly", "Match contre {name} clôturé avant la fin.",
                                     {{"name", *opponent}}))
        .element("button", {{"class", "btn btn-primary"}, {"data-action", "match-reopen"},
                            Attr::when("disabled", !staff())},
                 core_._tkT("z.resume", "Reprendre"))
        .close("div");
  }
  renderEncounter(h);
  renderSquad(h);
  renderOppGrid(h);
  // The button stays enabled only when the squad can start and the user is staff. Its label
  // switches to the selection prompt whenever canStartMatch is false.
  const bool ready = match::canStartMatch(squad_);
  h.element("button",
            {{"id", "start-match-btn"}, {"class", "btn btn-primary match-start-btn"},
             {"data-action", "match-start"}, Attr::when("disabled", !ready || !staff())},
            ready ? core_._tkT("prep.startMatch", "DÉMARRER LE MATCH")
                  : core_._tkT("prep.selectRosterAndFive", "SÉLECTIONNEZ L'EFFECTIF ET LE 5 MAJEUR"));
  // The dialog is drawn inside the section, after everything else, only while namesOpen_ is set by
  // the open action.
  if (namesOpen_) renderOppNamesDialog(h);
  h.close("section");
}

void SetupPage::renderEncounter(Html& h) const {
  h.open("div", {{"class", "match-setup-card match-encounter"}})
      .element("h3", {}, core_._tkT("prep.encounter", "Rencontre"));
  // The browser limits input to 60 characters, while the handler independently cuts to 80 bytes.
  h.open("label", {{"class", "match-field"}, {"for", "opp-name-input"}})
      .element("span", {}, core_._tkT("prep.opponent", "Adversaire"))
      .empty("input", {{"id", "opp-name-input"}, {"class", "troka-input"}, {"maxlength", "60"},
                       {"autocomplete", "off"}, {"value", opponent_},
                       {"placeholder", core_._tkT("z.visitor", "VISITEUR")},
                       {"data-action", "match-setup-field"},
                       {"data-args", args({{"field", "opponent"}})}})
      .close("label");
  h.open("label", {{"class", "match-field"}, {"for", "match-loc-input"}})
      .element("span", {}, core_._tkT("prep.location", "Lieu"));
  choice(h, "match-loc-input", "location", location_,
         {{"Domicile", core_._tkT("x.1dbe1192", "Domicile")},
          {"Extérieur", core_._tkT("x.749346ef", "Extérieur")}});
  h.close("label");
  // The value is shown exactly as stored; the handler keeps 16 characters, the "YYYY-MM-DDTHH:MM"
  // form.
  h.open("label", {{"class", "match-field"}, {"for", "match-datetime-input"}})
      .element("span", {}, core_._tkT("prep.dateTime", "Date et heure"))
      .empty("input", {{"id", "match-datetime-input"}, {"type", "datetime-local"},
                       {"class", "troka-input"}, {"value", dateTime_},
                       {"data-action", "match-setup-field"},
                       {"data-args", args({{"field", "datetime"}})}})
      .close("label");
  h.open("label", {{"class", "match-field"}, {"for", "match-type"}})
      .element("span", {}, core_._tkT("prep.matchType", "Type de match"));
  choice(h, "match-type", "type", matchType_,
         {{"Championnat", core_._tkT("x.8abab162", "Championnat")},
          {"Coupe", core_._tkT("x.f0aebfaf", "Coupe")},
          {"Amical", core_._tkT("x.c9ec0549", "Amical")}});
  h.close("label").close("div");
}

void SetupPage::renderSquad(Html& h) const {
  h.open("div", {{"class", "match-setup-card match-squad"}})
      .element("h3", {}, core_._tkT("prep.squadTitle", "Effectif et 5 majeur"));
  // Reads like "Effectif : 7/12 · 5 Majeur : 3/5", from the current squad and starter counts
  // against their limits of 12 and 5.
  h.element("p", {{"id", "setup-counter"}, {"class", "match-counter"}},
            core_._tkT("h.d35c74c2", "Effectif :") + " " + std::to_string(squad_.matchSquad.size()) +
                "/12 · " + core_._tkT("prep.startersCount", "5 Majeur :") + " " +
                std::to_string(squad_.selectedStarters.size()) + "/5");
  const RosterQuery* roster = core_.find<RosterQuery>();
  // Copied so it can be sorted; stable_sort keeps roster order among players with the same name.
  std::vector<RosterPlayer> players = roster ? roster->players() : std::vector<RosterPlayer>{};
  std::stable_sort(players.begin(), players.end(),
                   [](const RosterPlayer& a, const RosterPlayer& b) { return a.name < b.name; });
  // Offered only while nobody is selected and a last match record exists, since reusing would
  // replace any current selection.
  if (squad_.matchSquad.empty() && !lastMatchRecord().is_null()) {
    h.element("button", {{"id", "reuse-last-squad"}, {"class", "btn btn-ghost"},
                         {"data-action", "match-setup-reuse"}},
              core_._tkT("prep.reuseLast", "Réutiliser le dernier effectif"));
  }
  // The roster container is still opened afterwards, only empty.
  if (players.empty()) {
    h.element("p", {{"class", "match-empty"}},
              core_._tkT("x.6927f89b", "Aucun joueur dans l'effectif."));
  }
  h.open("div", {{"id", "setup-roster"}, {"class", "setup-roster"}});
  for (const RosterPlayer& p : players) {
    const auto has = [&](const std::vector<int>& ids) {
      return std::find(ids.begin(), ids.end(), p.number) != ids.end();
    };
    const bool starter = has(squad_.selectedStarters);
    const bool inSquad = has(squad_.matchSquad);
    // Starter status wins over squad membership, so a player listed in both shows as starter.
    // aria-pressed follows squad membership alone.
    const std::string state = starter ? "starter" : inSquad ? "squad" : "out";
    const std::string badge = starter ? core_._tkT("x.3cc0b1ef", "TITULAIRE")
                              : inSquad ? core_._tkT("x.f177efd1", "REMPLAÇANT")
                                        : "";
    h.open("button", {{"class", "setup-player is-" + state}, {"data-action", "match-setup-toggle"},
                      {"data-args", args({{"id", p.number}})},
                      {"aria-pressed", inSquad ? "true" : "false"}})
        .element("span", {{"class", "setup-player-num"}}, "#" + std::to_string(p.number))
        .element("span", {{"class", "setup-player-name"}}, p.name);
    // Players outside the squad get no badge element at all.
    if (!badge.empty()) h.element("span", {{"class", "setup-player-badge"}}, badge);
    h.close("button");
  }
  h.close("div").close("div");
}

void SetupPage::renderOppGrid(Html& h) const {
  // Grid states are read as 2 for starter, 1 for selected and 0 for off. For example, {4:2, 7:1,
  // 10:0} with a name for 7 gives 1 starter, 2 selected and 1 named, so the names button reads
  // (1/2).
  int starters = 0, selected = 0, named = 0;
  const match::NameMap book = names_.bookFor(opponent_);
  for (const auto& [n, state] : oppGrid_.states) {
    if (state == 2) ++starters;
    if (state > 0) {
      ++selected;
      // A number counts as named if either the form's map or the stored book has it, the same
      // sources selectedOpp merges.
      if (setupNames_.count(std::to_string(n)) || book.count(std::to_string(n)))
        ++named;
    }
  }
  h.open("div", {{"class", "match-setup-card match-opp"}})
      .element("h3", {}, core_._tkT("prep.oppNumbers", "Numéros adverses"));
  h.element("p", {{"id", "opp-starter-counter"},
                  {"class", starters == 5 ? "match-counter is-complete" : "match-counter"}},
            core_._tkT("prep.oppStarters", "Titulaires adverses :") + " " +
                std::to_string(starters) + "/5");
  h.open("div", {{"id", "opp-numbers-grid"}, {"class", "opp-grid"}});
  for (const auto& [n, state] : oppGrid_.states) {
    const char* cls = state == 2 ? "opp-num is-starter" : state == 1 ? "opp-num is-on" : "opp-num";
    const std::string label = "#" + std::to_string(n) +
                              (state == 2 ? " " + core_._tkT("x.3cc0b1ef", "TITULAIRE")
                               : state == 1 ? " " + core_._tkT("x.f177efd1", "REMPLAÇANT")
                                            : "");
    h.element("button", {{"class", cls}, {"data-action", "match-opp-toggle"},
                         {"data-args", args({{"n", n}})}, {"aria-label", label}},
              std::to_string(n));
  }
  h.close("div");
  // The input's name "number" is the argument the add handler reads. The browser's 0..99 bounds
  // are only a hint, since the handler validates again and warns on refusal.
  h.open("form", {{"class", "opp-add"}, {"data-action", "match-opp-add"}})
      .empty("input", {{"id", "opp-custom-number"}, {"name", "number"}, {"type", "number"},
                       {"min", "0"}, {"max", "99"}, {"class", "troka-input"},
                       {"aria-label", core_._tkT("prep.oppNumber", "Numéro adverse")}})
      .element("button", {{"type", "submit"}, {"class", "btn btn-ghost"}},
               core_._tkT("prep.addNumber", "+ Ajouter"))
      .close("form");
  // Disabled while no number is selected, since the dialog would then have nothing to name.
  h.element("button", {{"id", "opp-names-btn"}, {"class", "btn btn-ghost"},
                       {"data-action", "match-opp-names-open"}, Attr::when("disabled", selected == 0)},
            core_._tkT("prep.oppNamesEdit", "Éditer les noms des adversaires") + " (" +
                std::to_string(named) + "/" + std::to_string(selected) + ")");
  h.close("div");
}

void SetupPage::renderOppNamesDialog(Html& h) const {
  // Clicking outside the card fires the same close action as the button, which only clears
  // namesOpen_.
  h.open("div", {{"class", "troka-modal"}, {"data-outside-action", "match-opp-names-close"}});
  h.open("div", {{"id", "opp-names-modal"}, {"class", "troka-modal-card"}, {"role", "dialog"},
                 {"aria-modal", "true"}})
      .element("h3", {}, core_._tkT("prep.oppNamesTitle", "Noms des adversaires"));
  // Uses the same merged list the start will use, so the names shown here are the ones the match
  // receives.
  const std::vector<match::OppRosterEntry> entries = selectedOpp();
  if (entries.empty()) {
    h.element("p", {}, core_._tkT("prep.oppNamesEmpty", "Sélectionnez des numéros pour les nommer."));
  }
  for (const match::OppRosterEntry& entry : entries) {
    const std::string id = "opp-name-" + std::to_string(entry.id);
    h.open("label", {{"class", "match-field"}, {"for", id}})
        .element("span", {}, "#" + std::to_string(entry.id))
        .empty("input", {{"id", id}, {"class", "troka-input"}, {"maxlength", "28"},
                         {"value", entry.name}, {"data-live", ""},
                         {"data-action", "match-opp-name"}, {"data-args", args({{"n", entry.id}})}})
        .close("label");
  }
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"class", "btn btn-primary"}, {"data-action", "match-opp-names-close"}},
               core_._tkT("common.close", "Fermer"))
      .close("div")
      .close("div")
      .close("div");
}

}  // namespace troka
