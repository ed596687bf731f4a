// The console's undo and redo buttons and its play-by-play panel.

#include "base/html.h"
#include "core/core.h"
#include "match/console_page.h"
#include "match/live_match.h"
#include "match/pbp_edit.h"
#include "match/pbp_labels.h"

namespace troka {

// Draws the undo, redo and feed buttons. Undo and redo are disabled from the history's canUndo and
// canRedo. The feed toggle shows pbpOpen_ through its is-on class and aria-expanded, and its
// aria-controls names the match-pbp region.
void ConsolePage::renderHistoryBar(Html& h, const match::MatchState&) const {
  const match::UndoHistory& history = live_.history();
  h.open("div", {{"id", "match-history"}, {"class", "match-history"}});
  h.element("button", {{"type", "button"}, {"id", "match-undo-btn"}, {"class", "btn btn-ghost btn-small"},
                       {"data-action", "match-undo"},
                       {"aria-label", core_._tkT("match.undoLast", "Annuler la dernière action")},
                       Attr::when("disabled", !history.canUndo())},
            core_._tkT("match.undoButton", "Annuler (Z)"));
  h.element("button", {{"type", "button"}, {"id", "match-redo-btn"}, {"class", "btn btn-ghost btn-small"},
                       {"data-action", "match-redo"},
                       {"aria-label", core_._tkT("match.redoLast", "Rétablir")},
                       Attr::when("disabled", !history.canRedo())},
            core_._tkT("match.redoButton", "Rétablir (Y)"));
  h.element("button", {{"type", "button"}, {"id", "match-pbp-btn"},
                       {"class", pbpOpen_ ? "btn btn-ghost btn-small is-on" : "btn btn-ghost btn-small"},
                       {"data-action", "match-pbp-toggle"}, {"aria-expanded", pbpOpen_ ? "true" : "false"},
                       {"aria-controls", "match-pbp"}},
            core_._tkT("ui.feed", "Flux"));
  h.close("div");
}

// "Déroulé du match", newest first. Each line is a region of its own: a new action sends the
// list's frame and its one new line.
void ConsolePage::renderPlayByPlay(Html& h, const match::MatchState& s) const {
  // When the panel is closed, an empty hidden div with id match-pbp is still written, so the
  // region keeps its place on the page for later redraws.
  if (!pbpOpen_) {
    h.open("div", {{"id", "match-pbp"}, {"hidden", ""}}).close("div");
    return;
  }
  h.open("div", {{"id", "match-pbp"}, {"class", "match-pbp"}, {"role", "region"},
                 {"aria-label", core_._tkT("nav.playByPlay", "Déroulé du match")}})
      .element("h3", {{"class", "match-pbp-title"}}, core_._tkT("nav.playByPlay", "Déroulé du match"));
  // The correction panel is drawn above the list while a record is being edited.
  if (pbpEdit_) renderPbpEdit(h, s);
  if (s.currentMatchPbP.empty()) {
    h.element("p", {{"class", "match-pbp-empty"}}, core_._tkT("h.c3d6947e", "Le match commence..."));
  } else {
    h.open("ol", {{"class", "match-pbp-list"}});
    // Each line is its own slot keyed pbp-<record id>. When the slot is redrawn, its body finds
    // the record again by id in the live state, so it draws the match as it is then. A record that
    // is gone leaves an empty li with the same id.
    for (const match::ActionRecord& r : s.currentMatchPbP) {
      const std::string id = "pbp-" + r.id;
      const std::string recordId = r.id;
      core_.slot(h, id, "li", [this, id, recordId](Html& h) {
        const match::MatchState* s = live_.state();
        const match::ActionRecord* record = nullptr;
        // Linear scan over the list. If two records share an id, the last one wins.
        if (s)
          for (const match::ActionRecord& r : s->currentMatchPbP)
            if (r.id == recordId) record = &r;
        if (record) renderPbpLine(h, *record);
        else h.open("li", {{"id", id}}).close("li");
      });
    }
    h.close("ol");
  }
  h.close("div");
}

void ConsolePage::renderPbpLine(Html& h, const match::ActionRecord& r) const {
  // t adapts _tkT to the key, text and params form that pbpDisplay calls for its translated parts.
  const auto t = [this](const std::string& key, const std::string& text, const Json& params) {
    return core_._tkT(key, text, params);
  };
  // A record without actionData gets an empty type. It therefore takes the ": " + pbpDisplay
  // branch and never gets a delete button.
  const std::string type = r.actionData ? r.actionData->type : "";
  std::string text = match::storedText(r.player);
  if (type == "SUB_IN") text += " " + core_._tkT("x.d5d1483b", "entre en jeu");
  else if (type == "SUB_OUT") text += " " + core_._tkT("x.8578b1b7", "sort du terrain");
  else text += ": " + match::pbpDisplay(r, t);
  // Records that opponentRecord flags get the is-opp class. The score span shows the running score
  // stored on the record, not the current one.
  h.open("li", {{"id", "pbp-" + r.id},
                {"class", match::opponentRecord(r) ? "pbp-line is-opp" : "pbp-line"}})
      .element("span", {{"class", "pbp-time"}}, r.time)
      .element("span", {{"class", "pbp-text"}}, text)
      .element("span", {{"class", "pbp-score"}}, std::to_string(r.scoreUs) + " - " + std::to_string(r.scoreOpp));
  // The edit button appears only when editableRoles finds a role. Its data-args carry the record
  // id, which the match-pbp-edit handler stores in pbpEdit_.
  if (!match::editableRoles(r).empty()) {
    h.element("button", {{"type", "button"}, {"class", "btn btn-ghost btn-small pbp-edit"},
                         {"data-action", "match-pbp-edit"}, {"data-args", Json({{"id", r.id}}).dump()},
                         {"aria-label", core_._tkT("common.edit", "Modifier") + " " + r.time + " " + text}},
              core_._tkT("common.edit", "Modifier"));
  }
  // Our substitutions are undone by the lineup, not from here.
  if (r.actionData && type != "SUB_IN" && type != "SUB_OUT") {
    // Its data-args carry the record id that match-pbp-delete passes on to confirmDelete.
    h.element("button", {{"type", "button"}, {"class", "btn btn-ghost btn-small pbp-delete"},
                         {"data-action", "match-pbp-delete"}, {"data-args", Json({{"id", r.id}}).dump()},
                         {"aria-label", core_._tkT("common.cancel", "Annuler") + " " + r.time + " " + text}},
              core_._tkT("common.cancel", "Annuler"));
  }
  h.close("li");
}

// "Corriger l'attribution": the record, then for each role every match player, the current one
// marked.
void ConsolePage::renderPbpEdit(Html& h, const match::MatchState& s) const {
  // The panel is drawn only while the record named by pbpEdit_ is still in the list. If the record
  // has been deleted or undone, nothing is drawn and pbpEdit_ stays set.
  const match::ActionRecord* record = nullptr;
  for (const match::ActionRecord& r : s.currentMatchPbP)
    if (r.id == *pbpEdit_) record = &r;
  if (!record) return;
  const auto t = [this](const std::string& key, const std::string& text, const Json& params) {
    return core_._tkT(key, text, params);
  };
  h.open("div", {{"id", "pbp-edit"}, {"class", "pbp-edit"}, {"role", "group"},
                 {"aria-label", core_._tkT("live.editTitle", "Corriger l'attribution")}})
      .element("h4", {}, core_._tkT("live.editTitle", "Corriger l'attribution"))
      .element("p", {{"class", "pbp-edit-record"}},
               match::storedText(record->player) + " — " + match::pbpDisplay(*record, t) + " " + record->time);
  // When no role is editable, a note says so, and the loop below draws nothing but the cancel
  // button.
  const std::vector<match::EditRole> roles = match::editableRoles(*record);
  if (roles.empty()) {
    h.element("p", {}, core_._tkT("live.editNoRole", "Cette action n'a pas d'auteur individuel à corriger."));
  }
  // d is null for a record without actionData. The loop reads through d, so it depends on
  // editableRoles returning no role for such a record.
  const match::ActionData* d = record->actionData ? &*record->actionData : nullptr;
  for (match::EditRole role : roles) {
    std::string name, title;
    // An empty current compares unequal to every player id, so a role with nobody credited marks
    // no button.
    std::optional<int> current;
    if (role == match::EditRole::kAuthor) {
      name = "author", title = core_._tkT("live.roleAuthor", "Auteur de l'action"), current = d->playerId;
    } else if (role == match::EditRole::kAssist) {
      name = "assist", title = core_._tkT("live.roleAssist", "Passe décisive de"), current = d->assistId;
    } else {
      name = "drawn", title = core_._tkT("live.roleDrawn", "Faute subie par"), current = d->drawnById;
    }
    h.element("p", {{"class", "pbp-edit-role"}}, title);
    h.open("div", {{"class", "match-modal-row"}, {"role", "group"}, {"aria-label", title}});
    // Every roster player is offered, bench included. Each button sends the role name and the id
    // as a string, which the reassign handler checks as one to three digits.
    for (const match::MatchPlayer& p : s.roster) {
      const bool on = current == p.id;
      h.element("button", {{"type", "button"}, {"class", on ? "btn btn-choice is-on" : "btn btn-choice"},
                           {"aria-pressed", on ? "true" : "false"}, {"data-action", "match-pbp-reassign"},
                           {"data-args", Json({{"role", name}, {"player", std::to_string(p.id)}}).dump()}},
                "#" + std::to_string(p.id) + " " + match::displayFirstName(p));
    }
    h.close("div");
  }
  // The cancel button sends match-pbp-edit-close, which only clears pbpEdit_.
  h.element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "match-pbp-edit-close"}},
            core_._tkT("common.cancel", "Annuler"));
  h.close("div");
}

}  // namespace troka
