// The match options view: two tabs of segments, fields and chips over the page, a backdrop that
// cancels. Every choice is a button that says whether it is pressed.

#include "base/html.h"
#include "core/core.h"
#include "match/options_page.h"

namespace troka {
namespace {

// Serialises a JSON value for a data-args attribute. Escaping it into the attribute (the "&quot;"
// seen in the tests) is left to the Html writer.
std::string args(const Json& value) { return value.dump(); }

}  // namespace

// The layer div is emitted even when the view is closed, so the slot always has an element that a
// later redraw can replace. Only the content depends on form_.
void OptionsPage::render(Html& h) const {
  core_.slot(h, "match-options-layer", "div", [this](Html& h) {
    h.open("div", {{"id", "match-options-layer"}});
    if (form_) renderBody(h);
    h.close("div");
  });
}

// The outer div is the backdrop. Its data-outside-action sends "match-options-close", the same
// action as Annuler, so a tap outside discards the form.
void OptionsPage::renderBody(Html& h) const {
  const std::string title = core_._tkT("h.96e0cf67", "Options du match");
  h.open("div", {{"class", "troka-modal open"}, {"data-outside-action", "match-options-close"}});
  h.open("div", {{"id", "modal-match-options"},
                 {"class", "troka-modal-card match-options"},
                 {"role", "dialog"},
                 {"aria-modal", "true"},
                 {"aria-labelledby", "match-options-title"}})
      .element("h3", {{"id", "match-options-title"}}, title);

  // The mode decides the second tab: "typology" in film mode, "console" otherwise. Only two tabs
  // are ever drawn.
  const bool film = filmMode();
  std::vector<std::pair<std::string, std::string>> tabs = {
      {"match", core_._tkT("h.f3026c01", "Match & règles")}};
  if (film)
    tabs.emplace_back("typology", core_._tkT("h.6efd7dbe", "Typologies"));
  else
    tabs.emplace_back("console", core_._tkT("nav.console", "Console"));
  h.open("div", {{"class", "match-options-tabs"}, {"role", "tablist"}});
  for (const auto& [id, label] : tabs) {
    const bool on = tab_ == id;
    h.element("button",
              {{"type", "button"},
               {"role", "tab"},
               {"id", "match-options-tab-" + id},
               {"class", on ? "match-options-tab active" : "match-options-tab"},
               {"aria-selected", on ? "true" : "false"},
               {"data-action", "match-options-tab"},
               {"data-args", args({{"tab", id}})}},
              label);
  }
  h.close("div");

  h.open("div", {{"class", "match-options-body"},
                 {"role", "tabpanel"},
                 {"aria-labelledby", "match-options-tab-" + tab_}});
  // The body falls back to the match tab whenever tab_ names a tab that this mode does not offer.
  // For example, tab_ "console" on a film match draws the match tab, never a hidden tab.
  if (tab_ == "console" && !film)
    renderConsoleTab(h);
  else if (tab_ == "typology" && film)
    renderTypologyTab(h);
  else
    renderMatchTab(h);
  h.close("div");

  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button",
               {{"type", "button"},
                {"id", "match-options-cancel"},
                {"class", "btn btn-ghost"},
                {"data-action", "match-options-close"}},
               core_._tkT("common.cancel", "Annuler"))
      .element("button",
               {{"type", "button"},
                {"id", "match-options-save"},
                {"class", "btn btn-primary"},
                {"data-action", "match-options-save"}},
               core_._tkT("common.save", "Enregistrer"))
      .close("div");
  h.close("div").close("div");
}

// Draws one labelled row of mutually exclusive buttons. The label's id "opt-label-<field>" names
// the group and can be used as a reference elsewhere; renderSystemChips uses
// "opt-label-typo.system".
void OptionsPage::segments(
    Html& h, const std::string& label, const std::string& field, const std::string& current,
    std::initializer_list<std::pair<std::string, std::string>> choices) const {
  h.open("div", {{"class", "opt-row"}})
      .element("span", {{"class", "opt-label"}, {"id", "opt-label-" + field}}, label);
  h.open("div",
         {{"class", "opt-segments"}, {"role", "group"}, {"aria-labelledby", "opt-label-" + field}});
  for (const auto& [value, text] : choices) {
    // Comparison is on strings, so callers pass numbers already converted. For example, quarters 2
    // becomes "2" and matches the "2" choice.
    const bool on = value == current;
    h.element("button",
              {{"type", "button"},
               {"class", on ? "opt-seg is-on" : "opt-seg"},
               {"aria-pressed", on ? "true" : "false"},
               {"data-action", "match-options-choose"},
               {"data-args", args({{"field", field}, {"value", value}})}},
              text);
  }
  h.close("div").close("div");
}

void OptionsPage::textField(Html& h, const std::string& id, const std::string& label,
                            const std::string& field, const std::string& value, const char* type,
                            int min, int max, int maxLength) const {
  // min and max only apply to number inputs and maxLength only to text inputs. Callers pass 0 for
  // the ones that do not apply.
  const bool number = std::string_view(type) == "number";
  h.open("label", {{"class", "opt-row opt-field"}, {"for", id}})
      .element("span", {{"class", "opt-label"}}, label)
      .empty("input",
             {{"id", id},
              {"type", type},
              {"class", "troka-input"},
              {"value", value},
              {"min", number ? std::optional<std::string_view>(std::to_string(min)) : std::nullopt},
              {"max", number ? std::optional<std::string_view>(std::to_string(max)) : std::nullopt},
              {"inputmode", number ? "numeric" : "text"},
              {"maxlength", number ? std::optional<std::string_view>()
                                   : std::optional<std::string_view>(std::to_string(maxLength))},
              {"data-action", "match-options-field"},
              {"data-args", args({{"field", field}})}})
      .close("label");
}

// Reads the form, not the saved options, so unsaved edits show up each time the view is redrawn.
void OptionsPage::renderMatchTab(Html& h) const {
  const match::OptionsForm& f = *form_;
  const std::string yes = core_._tkT("common.yes", "Oui"), no = core_._tkT("common.no", "Non");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("h.182e6ed7", "Format du match"));
  // Only 2 and 4 periods are drawn as choices. The tests send "3" and expect it to be ignored.
  segments(h, core_._tkT("sa.periods", "Périodes"), "quarters", std::to_string(f.quarters),
           {{"2", "2"}, {"4", "4"}});
  // The range 1–20 matches what a save keeps: in the test, 25 typed becomes 20.
  textField(h, "opt-minutes", core_._tkT("h.d46c1138", "Durée (min)"), "minutes", f.minutes,
            "number", 1, 20, 0);
  textField(h, "opt-ot-minutes", core_._tkT("h.93097cf8", "Prolong. (min)"), "otMinutes",
            f.otMinutes, "number", 1, 10, 0);
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("stat.fouls", "Fautes"));
  segments(h, core_._tkT("h.614983e7", "Limite (sortie)"), "foulLimit", std::to_string(f.foulLimit),
           {{"5", "5"}, {"6", "6"}});
  segments(h, core_._tkT("h.bdf492fd", "Bonus remis à zéro"), "bonusReset", f.bonusReset,
           {{"quarter", core_._tkT("x.569a6fed", "Par quart")},
            {"half", core_._tkT("x.2eb09cb2", "Par mi-temps")}});
  // The opponent entry mode moves here in film mode, because the console tab that normally holds
  // it is not drawn.
  if (filmMode()) {
    segments(h, core_._tkT("opt.oppEntry", "Adversaire — saisie"), "oppEntry", f.console.oppEntry,
             {{"individual", core_._tkT("x.42b43080", "Individuel")},
              {"team", core_._tkT("nav.team", "Collectif")}});
  }
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("h.803043ca", "Noms des systèmes défensifs"));
  textField(h, "opt-def-man", core_._tkT("def.man", "Indiv"), "defMan", f.defMan, "text", 0, 0, 18);
  textField(h, "opt-def-zone", core_._tkT("def.zone", "Zone"), "defZone", f.defZone, "text", 0, 0,
            18);
  textField(h, "opt-def-press", core_._tkT("def.press", "Press"), "defPress", f.defPress, "text", 0,
            0, 18);
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("h.a6e0d814", "Chrono — pause automatique"));
  // Field name, label and current flag for each automatic pause. Each is drawn as a yes/no
  // segment, with the bool mapped to "yes" or "no".
  const std::pair<const char*, std::pair<std::string, bool>> pauses[] = {
      {"pause.action",
       {core_._tkT("x.f2ba522d", "À chaque action (panier, rebond…)"), f.chronoPause.action}},
      {"pause.sub", {core_._tkT("lv.substitutions2", "Remplacements"), f.chronoPause.sub}},
      {"pause.timeout", {core_._tkT("match.timeout", "Temps mort"), f.chronoPause.timeout}},
      {"pause.foul", {core_._tkT("stat.fouls", "Fautes"), f.chronoPause.foul}}};
  for (const auto& [field, labelAndValue] : pauses) {
    segments(h, labelAndValue.first, field, labelAndValue.second ? "yes" : "no",
             {{"yes", yes}, {"no", no}});
  }
  h.close("section");
}

void OptionsPage::renderConsoleTab(Html& h) const {
  // Edits the console part of the form. The choices here can show on the running console only
  // after a save.
  const match::ConsoleOpts& c = form_->console;
  h.element("p", {{"class", "opt-hint"}},
            core_._tkT("opt.consoleHint", "Ces réglages s'appliquent sur ordinateur et tablette."));
  h.open("section", {{"class", "opt-section"}});
  segments(h, core_._tkT("set.profile", "Profil"), "profile", c.profile,
           {{"individuel", core_._tkT("x.42b43080", "Individuel")},
            {"collectif", core_._tkT("nav.team", "Collectif")},
            {"scout", core_._tkT("x.f9db7196", "Scout adverse")}});
  segments(h, core_._tkT("h.a38b7bac", "Notre équipe"), "usEntry", c.usEntry,
           {{"individual", core_._tkT("x.42b43080", "Individuel")},
            {"team", core_._tkT("nav.team", "Collectif")}});
  segments(h, core_._tkT("h.25d535f5", "Panneau de droite"), "rightPanel", c.rightPanel,
           {{"shotchart", core_._tkT("live.shotChart", "Shoot chart")},
            {"oppButtons", core_._tkT("x.d706a4a4", "Boutons adverses")}});
  segments(
      h, core_._tkT("nav.playbook", "Systèmes de jeu"), "systems", c.systems,
      {{"off", core_._tkT("x.cb0d30ef", "Masqués")}, {"on", core_._tkT("x.23e562f3", "Affichés")}});
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {{"id", "opt-systems-title"}},
               core_._tkT("h.0854031b", "Nos systèmes proposés en direct"));
  renderSystemChips(h, false);
  h.close("section");
}

// Drawn only in film mode. It edits the context questions: global switches, per-action switches,
// the label chips of four actions, and set plays.
void OptionsPage::renderTypologyTab(Html& h) const {
  const match::OptionsForm& f = *form_;
  const std::string yes = core_._tkT("common.yes", "Oui"), no = core_._tkT("common.no", "Non");
  // Shared helper for the boolean rows: true is drawn as "yes", false as "no".
  const auto yesNo = [&](const std::string& label, const std::string& field, bool on) {
    segments(h, label, field, on ? "yes" : "no", {{"yes", yes}, {"no", no}});
  };
  h.open("section", {{"class", "opt-section"}});
  yesNo(core_._tkT("h.3f0f8846", "Typologies de contexte"), "typo.enabled", f.typologyEnabled);
  yesNo(core_._tkT("opp.typoTitle", "Aussi sur les actions adverses"), "typo.opponent",
        f.typologyOpponent);
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("h.611a7f79", "Activer par action"));
  const match::TypologyActions& a = f.typologyActions;
  yesNo(core_._tkT("x.c6709994", "Tirs (nature + phase)"), "typo.shot", a.shot);
  yesNo(core_._tkT("opt.typo.reb", "Rebonds"), "typo.reb", a.reb);
  yesNo(core_._tkT("opt.typo.stl", "Interceptions"), "typo.stl", a.stl);
  yesNo(core_._tkT("opt.typo.blk", "Contres"), "typo.blk", a.blk);
  yesNo(core_._tkT("opt.typo.tov", "Balles perdues"), "typo.tov", a.tov);
  h.close("section");

  h.open("section", {{"class", "opt-section"}})
      .element("h4", {}, core_._tkT("h.2bcab06f", "Options proposées par action"));
  // labelChips.at throws std::out_of_range for a missing key, so the form must hold all four keys:
  // shot2, shot3, reb and tov.
  const std::pair<const char*, std::string> rows[] = {
      {"shot2", core_._tkT("x.296a2cff", "Tirs 2 pts")},
      {"shot3", core_._tkT("x.6fcbed01", "Tirs 3 pts")},
      {"reb", core_._tkT("opt.typo.reb", "Rebonds")},
      {"tov", core_._tkT("opt.typo.tov", "Balles perdues")}};
  for (const auto& [key, title] : rows) {
    const std::string titleId = std::string("opt-labels-title-") + key;
    h.element("p", {{"class", "opt-label"}, {"id", titleId}}, title);
    h.open("div", {{"class", "opt-chips"}, {"role", "group"}, {"aria-labelledby", titleId}});
    const auto& chips = f.labelChips.at(key);
    for (size_t i = 0; i < chips.size(); ++i) {
      const match::LabelChip& chip = chips[i];
      std::string cls = "opt-chip";
      if (chip.on) cls += " is-on";
      if (chip.custom) cls += " is-custom";
      // The chip id uses the position in the list, so a label appended as the third reb chip gets
      // "opt-label-reb-2".
      h.element("button",
                {{"type", "button"},
                 {"id", "opt-label-" + std::string(key) + "-" + std::to_string(i)},
                 {"class", cls},
                 {"aria-pressed", chip.on ? "true" : "false"},
                 {"data-action", "match-options-label"},
                 {"data-args", args({{"key", key}, {"label", chip.label}})}},
                chip.label);
    }
    h.element("button",
              {{"type", "button"},
               {"class", "opt-chip is-add"},
               {"aria-label", core_._tkT("opt.addLabel", "Ajouter une option") + " · " + title},
               {"data-action", "match-options-label-add"},
               {"data-args", args({{"key", key}})}},
              "+");
    h.close("div");
  }
  h.close("section");

  h.open("section", {{"class", "opt-section"}});
  yesNo(core_._tkT("h.7faeb097", "Systèmes offensifs (jeu placé)"), "typo.system", a.system);
  renderSystemChips(h, true);
  h.close("section");
}

// Shared by the console tab (filmRow false) and the typology tab (filmRow true). Only the
// empty-list hint and the group's label differ; the chips and the "+" button are drawn either way.
void OptionsPage::renderSystemChips(Html& h, bool filmRow) const {
  const auto& chips = form_->systemChips;
  if (chips.empty() && filmRow) {
    h.element("p", {{"class", "opt-empty"}},
              core_._tkT("h.fec5975c",
                         "Aucun système dessiné dans « Systèmes de jeu » — « + » en ajoute un ici, "
                         "sans schéma."));
  } else if (chips.empty()) {
    h.element("p", {{"class", "opt-empty"}},
              core_._tkT("h.a46fca46",
                         "Aucun système enregistré — dessine-les dans « Systèmes de jeu », ou "
                         "ajoute-les ici avec « + »."));
  }
  h.open("div", {{"id", "opt-system-chips"},
                 {"class", "opt-chips"},
                 {"role", "group"},
                 {"aria-labelledby", filmRow ? "opt-label-typo.system" : "opt-systems-title"}});
  for (const match::SystemChip& chip : chips) {
    std::string cls = "opt-chip";
    if (chip.on) cls += " is-on";
    if (chip.custom) cls += " is-custom";
    h.element("button",
              {{"type", "button"},
               {"class", cls},
               {"aria-pressed", chip.on ? "true" : "false"},
               {"data-action", "match-options-system"},
               {"data-args", args({{"name", chip.name}})}},
              chip.name);
  }
  h.element("button",
            {{"type", "button"},
             {"id", "opt-system-add"},
             {"class", "opt-chip is-add"},
             {"aria-label", core_._tkT("opt.addSystem", "Ajouter un système")},
             {"data-action", "match-options-system-add"}},
            "+");
  h.close("div");
}

}  // namespace troka
