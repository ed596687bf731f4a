// The end of the match: the end view ("Terminer la saisie") and the close.

#include "base/html.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/close_checks.h"
#include "match/console_page.h"
#include "match/live_match.h"

namespace troka {

// Registers the end-view handlers. Opening resets the choice, choosing sets it, and confirming
// acts on it.
void ConsolePage::wireEnd() {
  on("match-end-open", [this](const PageEvent&) {
    endView_ = true;
    // Clearing the choice on open keeps end-confirm disabled until save or close is picked.
    endChoice_.clear();
  });
  on("match-end-close", [this](const PageEvent&) { endView_ = false; });
  on("match-end-choose", [this](const PageEvent& e) {
    // Any value other than "save", a missing one included, becomes "close".
    endChoice_ = e.arg("choice") == "save" ? "save" : "close";
  });
  on("match-end-confirm", [this](const PageEvent&) {
    // Save parks at once, close asks for confirmation first, and an empty choice does nothing.
    if (endChoice_ == "save") return parkMatch();
    if (endChoice_ != "close") return;
    core_.dialogs().customConfirm(core_._tkT("live.closeGame", "Clôturer le match définitivement ?"),
                                  [this] { closeMatch(); });
  });
}

void ConsolePage::parkMatch() {
  // When there is nothing displayable, a warning toast is shown and the end view stays open.
  if (!live_.displayable()) {
    core_.showToast(core_._tkT("end.nothingToSave", "Rien à sauvegarder pour l'instant : le match n'a ni "
                                                    "adversaire nommé ni action saisie."),
                    "warning", 4000);
    return;
  }
  // If parking fails, nothing else happens and the end view stays open.
  if (!live_.park()) return;
  endView_ = false;
  core_.showToast(core_._tkT("drafts.parked", "Saisie sauvegardée dans « Saisies en cours »."), "success", 2500);
  core_.nav().switchView("drafts-view");
}

void ConsolePage::closeMatch() {
  // Without a match state, closing does nothing.
  if (!live_.state()) return;
  const LiveMatch::CloseResult result = live_.close();
  // On failure the error shows for 8 seconds, the whole console is invalidated, and the end view
  // stays open so the user can retry or fix.
  if (!result.ok) {
    core_.showToast(result.error, "error", 8000);
    invalidateWholeConsole();
    return;
  }
  endView_ = false;
  core_.showToast(core_._tkT("live.saveDone", "Match enregistré"), "success", 2500);
  core_.nav().switchView("summary-view");
}

void ConsolePage::renderEndView(Html& h) const {
  const std::string title = core_._tkT("end.title", "Terminer la saisie");
  h.open("div", {{"class", "troka-modal"}, {"data-outside-action", "match-end-close"}});
  h.open("div", {{"id", "end-modal"}, {"class", "troka-modal-card match-modal"}, {"role", "dialog"},
                 {"aria-modal", "true"}, {"aria-label", title}})
      .element("h3", {}, title)
      .element("p", {}, core_._tkT("end.hint", "Un match inachevé se sauvegarde ; seul un match terminé se clôture."));
  // Renders one option card as a button sending match-end-choose with {"choice": id}; it is
  // pressed when endChoice_ equals that id.
  const auto choice = [&](const char* id, const std::string& title, const std::string& hint) {
    const bool on = endChoice_ == id;
    h.open("button", {{"type", "button"}, {"id", std::string("end-choice-") + id},
                      {"class", on ? "btn btn-choice end-choice is-on" : "btn btn-choice end-choice"},
                      {"aria-pressed", on ? "true" : "false"}, {"data-action", "match-end-choose"},
                      {"data-args", Json({{"choice", id}}).dump()}})
        .element("strong", {}, title)
        .element("span", {}, hint)
        .close("button");
  };
  choice("save", core_._tkT("end.save", "Sauvegarder la saisie"),
         core_._tkT("end.saveTitle", "Le match reste modifiable et se retrouve dans « Saisies en cours ». Aucune "
                                     "statistique n'est enregistrée."));
  choice("close", core_._tkT("end.close", "Clôturer définitivement"),
         core_._tkT("end.closeTitle", "Le match part à l'historique et alimente les statistiques de la saison."));
  // Before the close: what does not hold, to fix first or to accept.
  std::vector<match::CloseProblem> problems;
  // Close checks run only when close is chosen and a state exists; otherwise problems stays empty
  // and no alert is drawn.
  if (endChoice_ == "close" && live_.state()) problems = match::closeChecks(*live_.state(), live_.context());
  if (!problems.empty()) {
    h.open("div", {{"class", "end-problems"}, {"id", "end-problems"}, {"role", "alert"}})
        .element("p", {}, core_._tkT("close.problemsTitle", "Avant de clôturer, vérifie :"));
    h.open("ul");
    for (const match::CloseProblem& p : problems) h.element("li", {}, core_._tkT(p.key, p.text, p.params));
    h.close("ul").close("div");
  }
  // The labels follow the problems: cancel becomes "Corriger" when problems exist, and confirm
  // reads "Sauvegarder", "Clôturer" or "Clôturer quand même". Confirm is disabled while no choice
  // is made.
  h.open("div", {{"class", "match-modal-row"}})
      .element("button", {{"type", "button"}, {"class", "btn btn-ghost"}, {"data-action", "match-end-close"}},
               problems.empty() ? core_._tkT("common.cancel", "Annuler") : core_._tkT("close.fix", "Corriger"))
      .element("button", {{"type", "button"}, {"id", "end-confirm"}, {"class", "btn btn-primary"},
                          {"data-action", "match-end-confirm"}, Attr::when("disabled", endChoice_.empty())},
               endChoice_ == "save"  ? core_._tkT("end.confirmSave", "Sauvegarder")
               : problems.empty()    ? core_._tkT("end.confirmClose", "Clôturer")
                                     : core_._tkT("close.anyway", "Clôturer quand même"))
      .close("div");
  // Closes the card, then the overlay, opened at the top of this method.
  h.close("div").close("div");
}

}  // namespace troka
