/*
 * Turns the page's state into markup. While the account check runs (kChecking) only a waiting line
 * is written: no header, no grid and no "teams-new" button. After that it writes a header with the
 * team count and the new-team button, then exactly one body: the loading line, the read error, the
 * empty notice or the grid of cards. Last come whichever dialogs are open. Every button carries a
 * data-action name and, where it concerns one team or member, a JSON data-args object that the
 * page's event handlers receive. Texts go through core_._tkT with a key and a French fallback,
 * filling {n} and {name} from the given map.
 */
#include "base/html.h"
#include "club/team_rules.h"
#include "club/teams_page.h"
#include "core/core.h"

namespace troka {
namespace {

// The data-args of a card's buttons, {"team": id}; the same shape the clicks in the tests send.
std::string teamArgs(const std::string& teamId) { return Json{{"team", teamId}}.dump(); }

// The value sits in a <strong> right after the data-stat attribute. Tests match that exact run of
// markup, so changing the order or class breaks them.
void tile(Html& h, const char* stat, int value, const std::string& label) {
  h.open("div", {{"class", "team-card-tile"}, {"data-stat", stat}})
      .element("strong", {{"class", "team-card-tile-value"}}, std::to_string(value))
      .element("span", {{"class", "team-card-tile-label"}}, label)
      .close("div");
}

// Leaves the dialog's outer div open. Each render*Dialog must end with its own close("div") for
// it, after closing its inner card.
void modalOpen(Html& h, const char* id, const char* titleId) {
  h.open("div", {{"id", id}, {"class", "troka-modal open"}, {"role", "dialog"},
                 {"aria-modal", "true"}, {"aria-labelledby", titleId}});
}

// Writes nothing for an empty error, so a dialog without a failure has no alert paragraph.
void errorLine(Html& h, const std::string& error) {
  if (!error.empty()) h.element("p", {{"class", "teams-dialog-error"}, {"role", "alert"}}, error);
}

}  // namespace

void TeamsPage::render(Html& h) const {
  h.open("div", {{"id", "teams-page"}, {"class", "teams-page"}});
  // Nothing actionable is shown before the admin check passes. The actions themselves also refuse
  // on their own through isAdminHere.
  if (stage_ == Stage::kChecking) {
    h.element("p", {{"class", "teams-checking"}}, core_._tkT("x.27e1575c", "Vérification des accès…"));
    h.close("div");
    return;
  }
  // Plural only above one: 0 and 1 both use "{n} équipe", which the tests wait for as "1 équipe<".
  const int count = static_cast<int>(teams_.size());
  h.open("header", {{"class", "teams-header"}})
      .element("h2", {{"id", "teams-count"}, {"class", "teams-count"}},
               count > 1 ? core_._tkT("x.f3bb2128", "{n} équipes", {{"n", count}})
                         : core_._tkT("x.9b2003ac", "{n} équipe", {{"n", count}}))
      .element("button", {{"id", "teams-new"}, {"class", "btn btn-primary"},
                          {"data-action", "teams-create-open"}},
               core_._tkT("x.a6fbe8f9", "Nouvelle équipe"))
      .close("header");
  // Precedence is loading, then the read error, then empty, then the grid. A failed read shows the
  // error even when teams_ still holds cards.
  if (stage_ == Stage::kLoading) {
    h.element("p", {{"class", "teams-loading"}}, core_._tkT("x.8ee6b030", "Chargement des équipes…"));
  } else if (!loadError_.empty()) {
    h.element("p", {{"class", "teams-error"}, {"role", "alert"}},
              core_._tkT("x.53e7e689", "Impossible de lire les équipes du club."));
  } else if (teams_.empty()) {
    h.open("div", {{"class", "teams-empty"}})
        .element("h3", {}, core_._tkT("x.6fb76f85", "Aucune équipe"))
        .element("p", {}, core_._tkT("x.ed01a1b5", "Créez votre première équipe pour commencer."))
        .close("div");
  } else {
    h.open("div", {{"id", "teams-grid"}, {"class", "teams-grid"}});
    for (const TeamCard& card : teams_) renderCard(h, card);
    h.close("div");
  }
  // The dialogs are independent optionals, drawn after the body in a fixed order. More than one
  // can appear if more than one is set.
  if (create_) renderCreateDialog(h);
  if (coaches_) renderCoachDialog(h);
  if (delete_) renderDeleteDialog(h);
  h.close("div");
}

void TeamsPage::renderCard(Html& h, const TeamCard& card) const {
  // Only one card can match, since active_ is a single id. An empty active_ marks none unless a
  // card's id is empty.
  const bool active = card.id == active_;
  // An empty category reads as "seniors". A known value is replaced by its translated label, and
  // an unknown one is shown as stored.
  std::string category = card.category.empty() ? "seniors" : card.category;
  for (const club::Category& c : club::teamCategories()) {
    if (category == c.value) category = core_._tkT(c.labelKey, c.label);
  }
  h.open("article", {{"class", active ? "team-card active" : "team-card"}, {"data-team", card.id}});
  h.open("header", {{"class", "team-card-header"}})
      .element("h3", {{"class", "team-card-name"}}, card.name.empty() ? card.id : card.name);
  if (active) h.element("span", {{"class", "badge badge-active"}}, core_._tkT("x.a733b809", "Active"));
  h.close("header");
  h.element("p", {{"class", "team-card-meta"}},
            category + " · " + (card.season.empty() ? std::string("—") : card.season));

  h.open("div", {{"class", "team-card-tiles"}});
  tile(h, "players", card.players, core_._tkT("x.a7da5239", "Joueurs"));
  tile(h, "wins", card.record.wins, core_._tkT("x.b4321aac", "Victoires"));
  tile(h, "losses", card.record.losses, core_._tkT("x.d570b22d", "Défaites"));
  h.close("div");

  // The coach list is derived from members_ on every render. A change to a member document shows
  // up after the next load, not before.
  const std::vector<club::Coach> coaches = club::coachesOfTeam(members_, card.id);
  h.open("div", {{"class", "team-card-coaches"}});
  if (coaches.empty()) {
    h.element("p", {{"class", "team-card-none"}}, core_._tkT("x.e1bdade0", "Aucun coach assigné"));
  } else {
    h.open("ul", {{"class", "team-card-coach-list"}});
    for (const club::Coach& coach : coaches) {
      // Falls back to the uid when the member has no email.
      h.open("li", {{"class", "team-card-coach"}}).text(coach.email.empty() ? coach.uid : coach.email);
      if (coach.admin) h.element("span", {{"class", "badge badge-admin"}}, core_._tkT("club.admin", "Admin"));
      h.close("li");
    }
    h.close("ul");
  }
  h.close("div");

  // Only drawn when the load found a next match. An empty opponent shows "?" and the date is shown
  // as stored.
  if (card.next) {
    h.open("p", {{"class", "team-card-next"}})
        .element("span", {{"class", "team-card-next-label"}}, core_._tkT("x.666d4848", "Prochain :"))
        .element("span", {{"class", "team-card-next-opponent"}},
                 card.next->opponent.empty() ? std::string("?") : card.next->opponent)
        .element("span", {{"class", "team-card-next-date"}}, card.next->date)
        .close("p");
  }

  // The active team gets "Ouvrir" and the others "Switcher". Both fire the same teams-open action;
  // only the label and style differ.
  h.open("div", {{"class", "team-card-actions"}})
      .element("button", {{"class", active ? "btn btn-primary" : "btn btn-secondary"},
                          {"data-action", "teams-open"}, {"data-args", teamArgs(card.id)}},
               active ? core_._tkT("x.42c07747", "Ouvrir") : core_._tkT("x.23dda37e", "Switcher"))
      .element("button", {{"class", "btn btn-ghost"}, {"data-action", "teams-coaches-open"},
                          {"data-args", teamArgs(card.id)}},
               core_._tkT("x.0a603d3e", "Coachs"))
      .element("button", {{"class", "btn btn-ghost btn-danger"}, {"data-action", "teams-delete"},
                          {"data-args", teamArgs(card.id)},
                          {"aria-label", core_._tkT("x.3f6d4c61", "Supprimer l'équipe")}},
               "🗑")
      .close("div");
  h.close("article");
}

void TeamsPage::renderCreateDialog(Html& h) const {
  modalOpen(h, "teams-create", "teams-create-title");
  h.open("form", {{"id", "teams-create-form"}, {"class", "troka-modal-card teams-form"},
                  {"data-action", "teams-create-submit"}})
      .element("h3", {{"id", "teams-create-title"}}, core_._tkT("x.a6fbe8f9", "Nouvelle équipe"));
  h.open("label", {{"class", "teams-field"}, {"for", "teams-create-name"}})
      .element("span", {}, core_._tkT("x.7ff20370", "Nom"))
      .empty("input", {{"id", "teams-create-name"}, {"name", "name"}, {"class", "troka-input"},
                       {"value", create_->name}, {"maxlength", std::to_string(club::kMaxTeamNameLength)},
                       {"autocomplete", "off"}})
      .close("label");
  h.open("label", {{"class", "teams-field"}, {"for", "teams-create-category"}})
      .element("span", {}, core_._tkT("x.6b38300a", "Catégorie"))
      .open("select", {{"id", "teams-create-category"}, {"name", "category"}, {"class", "troka-input"}});
  for (const club::Category& c : club::teamCategories()) {
    // Preselects create_->category, which starts as "seniors". If the stored value matches no
    // option, none is marked selected.
    h.element("option", {{"value", c.value}, Attr::when("selected", create_->category == c.value)},
              core_._tkT(c.labelKey, c.label));
  }
  h.close("select").close("label");
  errorLine(h, create_->error);
  // While busy both buttons are disabled, so a second submit or a cancel cannot start during the
  // server call.
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "teams-create-cancel"},
                          Attr::when("disabled", create_->busy)},
               core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"id", "teams-create-submit"}, {"type", "submit"}, {"class", "btn btn-primary"},
                          Attr::when("disabled", create_->busy)},
               create_->busy ? core_._tkT("x.2a06d14f", "Création…")
                             : core_._tkT("x.efde7f5b", "Créer l'équipe"))
      .close("div")
      .close("form")
      .close("div");
}

void TeamsPage::renderCoachDialog(Html& h) const {
  // The team may be gone from teams_ after a reload, so the title falls back to the stored id.
  const TeamCard* card = team(coaches_->teamId);
  const std::string name = card && !card->name.empty() ? card->name : coaches_->teamId;
  modalOpen(h, "teams-coaches", "teams-coaches-title");
  h.open("div", {{"class", "troka-modal-card teams-form"}})
      .element("h3", {{"id", "teams-coaches-title"}},
               core_._tkT("x.f36dbf50", "Coachs — {name}", {{"name", name}}));
  // The rows list the club's staff from members_, not only the team's current coaches.
  const std::vector<club::Coach> staff = club::clubStaff(members_);
  if (staff.empty()) {
    h.element("p", {{"class", "teams-dialog-empty"}},
              core_._tkT("x.30972cf8", "Aucun coach ou admin dans le club."))
        .element("p", {{"class", "teams-dialog-hint"}},
                 core_._tkT("x.a2b552aa", "Invitez un coach depuis les Paramètres."));
  } else {
    h.open("ul", {{"id", "teams-coach-list"}, {"class", "teams-coach-list"}});
    for (const club::Coach& coach : staff) {
      const auto it = coaches_->switches.find(coach.uid);
      // A uid missing from switches counts as off, which is why every switch starts unchecked
      // until toggled.
      const bool on = it != coaches_->switches.end() && it->second;
      h.open("li", {{"class", "teams-coach-row"}, {"data-uid", coach.uid}})
          .element("span", {{"class", "teams-coach-email"}}, coach.email.empty() ? coach.uid : coach.email)
          .element("span", {{"class", "teams-coach-role"}},
                   coach.admin ? core_._tkT("club.admin", "Admin") : core_._tkT("ui.coach", "Coach"))
          .element("button", {{"class", on ? "switch on" : "switch"}, {"role", "switch"},
                              {"aria-checked", on ? "true" : "false"},
                              {"data-action", "teams-coach-toggle"},
                              {"data-args", Json{{"uid", coach.uid}}.dump()},
                              Attr::when("disabled", coaches_->busy)},
                   "")
          .close("li");
    }
    h.close("ul");
  }
  errorLine(h, coaches_->error);
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "teams-coaches-cancel"},
                          Attr::when("disabled", coaches_->busy)},
               core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"id", "teams-coaches-save"}, {"type", "button"}, {"class", "btn btn-primary"},
                          {"data-action", "teams-coaches-save"}, Attr::when("disabled", coaches_->busy)},
               coaches_->busy ? core_._tkT("x.e7d5f232", "Enregistrement…")
                              : core_._tkT("x.f7c8bcd8", "Enregistrer"))
      .close("div")
      .close("div")
      .close("div");
}

void TeamsPage::renderDeleteDialog(Html& h) const {
  const TeamCard* card = team(delete_->teamId);
  // Same fallback as the coaches dialog: the confirmation names the id when the card is missing or
  // unnamed.
  const std::string name = card && !card->name.empty() ? card->name : delete_->teamId;
  modalOpen(h, "teams-delete", "teams-delete-title");
  h.open("div", {{"class", "troka-modal-card teams-form"}})
      .element("h3", {{"id", "teams-delete-title"}}, core_._tkT("x.3f6d4c61", "Supprimer l'équipe"))
      .element("p", {}, core_._tkT("x.07c31367", "Êtes-vous sûr de vouloir supprimer {name} ?", {{"name", name}}))
      .element("p", {{"class", "teams-dialog-warning"}},
               core_._tkT("x.ddd329af", "Toutes les données (roster, stats, historique, calendrier) seront perdues. Cette action est irréversible."));
  errorLine(h, delete_->error);
  h.open("div", {{"class", "troka-modal-actions"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "teams-delete-cancel"},
                          Attr::when("disabled", delete_->busy)},
               core_._tkT("common.cancel", "Annuler"))
      .element("button", {{"id", "teams-delete-confirm"}, {"type", "button"}, {"class", "btn btn-danger"},
                          {"data-action", "teams-delete-confirm"}, Attr::when("disabled", delete_->busy)},
               delete_->busy ? core_._tkT("x.a620db43", "Suppression…")
                             : core_._tkT("x.66e03d8b", "Supprimer définitivement"))
      .close("div")
      .close("div")
      .close("div");
}

}  // namespace troka
