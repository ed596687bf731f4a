/*
 * Renders the roster view. Records are sorted by jersey number into cards, and staff additionally
 * get the add form, the edit dialog and the photo cropper. What is shown depends on state set by
 * the module's actions: adding_ opens the add form, editing_ names the player whose dialog is
 * drawn, and addError_ and editError_ are shown inside those forms. The staff check is made once
 * per render and gates every editing control.
 */
#include <algorithm>

#include "base/html.h"
#include "core/core.h"
#include "core/members/staff_band.h"
#include "core/nav/guards.h"
#include "roster/licence_link_action.h"
#include "roster/roster_card_view.h"
#include "roster/roster.h"
#include "roster/roster_module.h"

namespace troka {
namespace {

// A missing or unreadable id gives "", so the card and the number field show a blank number rather
// than failing.
std::string idText(const Json& player) {
  const auto n = identity::numberOf(player.value("id", Json()));
  return n ? std::to_string(*n) : "";
}

// The input is nested in a label whose for matches the input's id, so clicking the label focuses
// it. value prefills the field.
void field(Html& h, const std::string& id, const std::string& name, const std::string& label,
           const std::string& value, const char* type = "text") {
  h.open("label", {{"class", "roster-field"}, {"for", id}})
      .element("span", {}, label)
      .empty("input", {{"id", id}, {"name", name}, {"type", type}, {"class", "troka-input"},
                       {"value", value}, {"autocomplete", "off"}})
      .close("label");
}

}  // namespace

void RosterModule::render(Html& h) const {
  const bool staff = trokaIsStaff(core_);
  std::vector<const Json*> players;
  // Non-object entries are skipped, so the sort and the cards only ever read records.
  if (roster_.baseRoster.is_array())
    for (const Json& p : roster_.baseRoster)
      if (p.is_object()) players.push_back(&p);
  // An unreadable number sorts as 1000, after every number below that. stable_sort keeps roster
  // order among equal keys, such as two unnumbered entries.
  std::stable_sort(players.begin(), players.end(), [](const Json* a, const Json* b) {
    return identity::numberOf(a->value("id", Json())).value_or(1000) <
           identity::numberOf(b->value("id", Json())).value_or(1000);
  });

  h.open("section", {{"id", "roster-view"}, {"class", "roster-view"}});
  h.open("div", {{"class", "roster-head"}})
      .element("h2", {}, core_._tkT("x.bbfbd275", "Effectif"));
  if (staff) {
    h.element("button", {{"id", "roster-add-btn"}, {"class", "btn btn-primary"},
                         {"data-action", "roster-add-open"}},
              core_._tkT("x.0584b433", "Ajouter un joueur"));
  }
  h.close("div");
  // The band is drawn only when some subsystem provides a StaffBand.
  if (const StaffBand* band = core_.find<StaffBand>()) band->render(h);

  // The form needs both staff and adding_, so a user who is not staff never sees it even if
  // adding_ is still set.
  if (staff && adding_) {
    h.open("form", {{"id", "roster-add-form"}, {"class", "roster-form"}, {"data-action", "roster-add"}})
        .element("h3", {}, core_._tkT("x.0584b433", "Ajouter un joueur"));
    field(h, "roster-add-number", "number", core_._tkT("x.15e73db0", "Numéro"), "", "number");
    field(h, "roster-add-first", "firstName", core_._tkT("x.e4387ade", "Prénom"), "");
    field(h, "roster-add-last", "lastName", core_._tkT("x.7ff20370", "Nom"), "");
    if (!addError_.empty()) h.element("p", {{"class", "roster-error"}}, addError_);
    h.open("div", {{"class", "troka-modal-actions"}})
        .element("button", {{"type", "button"}, {"class", "btn btn-ghost"},
                            {"data-action", "roster-add-cancel"}},
                 core_._tkT("common.cancel", "Annuler"))
        .element("button", {{"id", "roster-add-submit"}, {"type", "submit"}, {"class", "btn btn-primary"}},
                 core_._tkT("x.87c57ed1", "Ajouter"))
        .close("div")
        .close("form");
  }

  h.open("ul", {{"id", "roster-list"}, {"class", "roster-list"}});
  // An empty roster shows a placeholder item, and the list element is still emitted so the view
  // keeps its layout.
  if (players.empty()) {
    h.element("li", {{"class", "roster-empty"}}, core_._tkT("x.6927f89b", "Aucun joueur dans l'effectif."));
  }
  for (const Json* p : players) {
    RosterCard card{idText(*p), roster::textOf(*p, "name"),
                    positionLabel(roster::textOf(*p, "position")), roster::textOf(*p, "photo"), staff};
    // Each card goes into its own slot keyed by its number. The card is moved into the lambda, so
    // the lambda owns its data after the loop moves on.
    const std::string id = rosterCardId(card.number);
    core_.slot(h, id, "li",
               [card = std::move(card), this](Html& h) { renderRosterCard(h, card, core_.i18n()); });
  }
  h.close("ul");

  if (staff && editing_) {
    // If the number being edited is no longer in the roster, for example after a delete or a
    // renumber, no dialog is drawn.
    if (const Json* player = roster::findPlayer(roster_.baseRoster, *editing_)) renderEditDialog(h, *player);
  }
  if (staff) photo_.cropper().render(h);
  h.close("section");
}

void RosterModule::renderEditDialog(Html& h, const Json& player) const {
  const roster::NameParts names = roster::nameParts(player);
  // The stored position is normalised so that legacy spellings match an option value and preselect
  // it.
  const std::string position = roster_.normalizePosition(roster::textOf(player, "position"));
  std::string licence = roster::textOf(player, "licenseNumber");
  // When licenseNumber is empty, the older "license" field fills the input, so saving the form
  // moves it into licenseNumber.
  if (licence.empty()) licence = roster::textOf(player, "license");

  h.open("div", {{"id", "roster-edit"}, {"class", "troka-modal open"}, {"role", "dialog"},
                 {"aria-modal", "true"}});
  // data-key carries the player's current number as text, which stays blank if the id is
  // unreadable.
  h.open("form", {{"id", "roster-edit-form"}, {"class", "troka-modal-card roster-form"},
                  {"data-action", "roster-edit-save"}, {"data-key", idText(player)}})
      .element("h3", {}, core_._tkT("x.a9e4ed8d", "Éditer le joueur"));
  photo_.renderField(h, player);
  field(h, "roster-edit-number", "number", core_._tkT("x.15e73db0", "Numéro"), idText(player), "number");
  field(h, "roster-edit-first", "firstName", core_._tkT("x.e4387ade", "Prénom"), names.firstName);
  field(h, "roster-edit-last", "lastName", core_._tkT("x.7ff20370", "Nom"), names.lastName);

  h.open("label", {{"class", "roster-field"}, {"for", "roster-edit-position"}})
      .element("span", {}, core_._tkT("x.86abf0cd", "Poste"))
      .open("select", {{"id", "roster-edit-position"}, {"name", "position"}, {"class", "troka-input"}})
      .element("option", {{"value", ""}, Attr::when("selected", position.empty())}, "—");
  // Each option's value is the stored position and its label is the translation under the
  // position's key. The "—" option above stands for no position.
  for (const positions::Position& p : positions::list) {
    h.element("option", {{"value", p.value}, Attr::when("selected", position == p.value)},
              core_._tkT(p.key, p.value));
  }
  h.close("select").close("label");

  field(h, "roster-edit-age", "age", core_._tkT("x.367efa89", "Âge"), roster::textOf(player, "age"), "number");
  field(h, "roster-edit-height", "height", core_._tkT("x.9a8b8654", "Taille (cm)"), roster::textOf(player, "height"));
  field(h, "roster-edit-weight", "weight", core_._tkT("x.d1b9f83e", "Poids (kg)"), roster::textOf(player, "weight"));
  field(h, "roster-edit-licence", "licenseNumber", core_._tkT("x.fef8e889", "Licence"), licence);
  // The licence link action is drawn only when the player's number is readable, since it needs
  // that number.
  if (const auto number = identity::numberOf(player.value("id", Json())))
    licenceLink_.render(h, *number);
  if (!editError_.empty()) h.element("p", {{"class", "roster-error"}}, editError_);
  // While a photo is uploading, the submit button is disabled and relabelled, so the form cannot
  // be saved before the upload ends.
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "roster-edit-cancel"}},
               core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"id", "roster-edit-submit"}, {"type", "submit"}, {"class", "btn btn-primary"},
                          Attr::when("disabled", photo_.uploading())},
               photo_.uploading() ? core_._tkT("x.1a52cf4d", "Envoi photo...")
                                  : core_._tkT("x.f7c8bcd8", "Enregistrer"))
      .close("div")
      .close("form")
      .close("div");
}

}  // namespace troka
