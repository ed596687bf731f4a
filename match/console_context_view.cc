// The possession arrows beside the clock, the defence selectors under each team and the systems
// bar above the scores.

#include "base/html.h"
#include "core/core.h"
#include "match/console_page.h"
#include "match/defence.h"
#include "match/live_match.h"
#include "match/possession.h"

namespace troka {
namespace {

using match::MatchState;

// Serialises a handler's arguments for a data-args attribute.
std::string args(const Json& value) { return value.dump(); }

}  // namespace

// The arrow of a side is lit and pressed when possArrow equals that side; its title is arrowHint's
// notice translated with its key and parameters. A tap sends match-arrow, a long press
// match-arrow-fix, both with the side.
void ConsolePage::renderArrow(Html& h, const MatchState& s, const std::string& side) const {
  const match::Notice hint = match::arrowHint(s, live_.context(), side);
  const bool lit = s.possArrow == side;
  h.element("button", {{"type", "button"}, {"id", "poss-arrow-" + side},
                       {"class", std::string("poss-arrow is-") + side + (lit ? " is-lit" : "")},
                       {"aria-pressed", lit ? "true" : "false"},
                       {"data-action", "match-arrow"}, {"data-longpress-action", "match-arrow-fix"},
                       {"data-args", args({{"side", side}})},
                       {"title", core_._tkT(hint.key, hint.text, hint.params)}},
            side == "us" ? "◀" : "▶");
}

// One button per entry of kDefenceSchemes, in that order; the one whose key equals the side's
// current defence is marked on and pressed, and each sends match-defense with the side and key.
void ConsolePage::renderDefence(Html& h, const MatchState& s, bool us) const {
  const std::string side = us ? "us" : "opp";
  const std::string& current = us ? s.ourDefense : s.oppDefense;
  h.open("div", {{"class", "def-select"}, {"id", "def-" + side}, {"role", "group"},
                 {"aria-label", core_._tkT("match.defence", "Défense")}});
  for (const char* key : match::kDefenceSchemes) {
    const bool on = current == key;
    h.element("button", {{"type", "button"}, {"class", on ? "def-choice is-on" : "def-choice"},
                         {"aria-pressed", on ? "true" : "false"}, {"data-action", "match-defense"},
                         {"data-args", args({{"side", side}, {"key", key}})}},
              match::defenceLabel(s.opts, key));
  }
  h.close("div");
}

void ConsolePage::renderSystemsBar(Html& h, const MatchState& s) const {
  h.open("div", {{"id", "match-systems"}});
  // The #match-systems wrapper is written even when hidden; the bar shows only outside film mode,
  // from a 768 px viewport, and when the systems option is exactly "on".
  if (s.filmMode() || live_.viewportWidth() < 768 || s.opts.console.systems != "on") {
    h.close("div");
    return;
  }
  h.open("div", {{"class", "systems-bar"}});
  const auto entry = [&](const std::string& side, const std::string& name, const std::string& label,
                         bool on) {
    h.element("button", {{"type", "button"}, {"class", on ? "sys-entry is-on" : "sys-entry"},
                         {"data-action", "match-system"},
                         {"data-args", args({{"side", side}, {"name", name}})}},
              label);
  };
  // Opens two divs, the menu and its list, and leaves both open for the caller to close. With a
  // declared system the title reads "Nos systèmes · name" and gets is-set.
  const auto menu = [&](const std::string& side, const std::string& title,
                        const std::optional<std::string>& declared) {
    h.open("div", {{"class", "sys-menu"}, {"id", "sys-menu-" + side}})
        .element("button", {{"type", "button"}, {"class", declared ? "sys-title is-set" : "sys-title"},
                            {"aria-haspopup", "true"}},
                 declared ? title + " · " + *declared : title);
    h.open("div", {{"class", "sys-list"}});
  };
  const std::string none = core_._tkT("common.none", "Aucun");

  menu("us", core_._tkT("live.ourSystems", "Nos systèmes"), s.ourSystem);
  const std::vector<std::string> ours = ourSystems(s);
  // Only our menu shows an empty message; the opponent menu always ends with its add button
  // instead.
  if (ours.empty())
    h.element("p", {{"class", "sys-empty"}}, core_._tkT("h.2d1e64aa", "Aucun système enregistré."));
  for (const std::string& name : ours) entry("us", name, name, s.ourSystem == name);
  // The clearing entry appears only while a system is declared and sends an empty name, which the
  // handler takes without a list check.
  if (s.ourSystem) entry("us", "", none, false);
  h.close("div").close("div");

  menu("opp", core_._tkT("live.theirSystems", "Leurs systèmes"), s.oppSystem);
  // The same stored list the handler checks against, so every entry shown here is accepted when
  // tapped.
  for (const std::string& name : oppSystems_.load(s.opponentName)) entry("opp", name, name, s.oppSystem == name);
  // Clearing and renaming are offered only for the declared opponent system; the rename-open
  // handler still checks that name against the stored list.
  if (s.oppSystem) {
    entry("opp", "", none, false);
    h.element("button", {{"type", "button"}, {"class", "sys-entry sys-rename"},
                         {"data-action", "match-opp-system-rename-open"},
                         {"data-args", args({{"name", *s.oppSystem}})}},
              core_._tkT("match.renameSystem", "Renommer « {name} »", {{"name", *s.oppSystem}}));
  }
  h.element("button", {{"type", "button"}, {"class", "sys-entry sys-add"},
                       {"data-action", "match-opp-system-add"}},
            core_._tkT("h.d37dd43c", "+ Système"));
  // Closes the opponent list and menu, then the systems-bar div and the #match-systems wrapper.
  h.close("div").close("div");
  h.close("div").close("div");
}

// Reads *renamingSystem_, so this dialog is drawn only while a rename is open; the field starts
// with the name being renamed.
void ConsolePage::renderSystemRename(Html& h) const {
  const std::string title = core_._tkT("x.08214d0b", "Nom du système adverse");
  // A tap outside the card sends the same close action as the cancel button.
  h.open("div", {{"class", "troka-modal"}, {"data-outside-action", "match-opp-system-rename-close"}});
  h.open("div", {{"id", "system-rename-modal"}, {"class", "troka-modal-card match-modal"}, {"role", "dialog"},
                 {"aria-modal", "true"}, {"aria-label", title}});
  // Submitting sends match-opp-system-rename with the name field; the input's maxlength of 60 is
  // tighter than the handler's 200-character cut.
  h.open("form", {{"data-action", "match-opp-system-rename"}})
      .open("label", {{"class", "match-field"}, {"for", "system-rename-name"}})
      .element("span", {}, title)
      .empty("input", {{"id", "system-rename-name"}, {"name", "name"}, {"class", "troka-input"},
                       {"maxlength", "60"}, {"value", *renamingSystem_},
                       {"placeholder", core_._tkT("x.6f1b989e", "ex. pick&roll côté fort")}})
      .close("label");
  h.open("div", {{"class", "match-modal-row"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"},
                          {"data-action", "match-opp-system-rename-close"}},
               core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"type", "submit"}, {"class", "btn btn-primary"}},
               core_._tkT("common.save", "Enregistrer"))
      .close("div");
  h.close("form").close("div").close("div");
}

}  // namespace troka
