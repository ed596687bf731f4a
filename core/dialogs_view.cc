/*
 * Draws the alert, confirm and prompt panels from the state Dialogs holds. Each panel's outer div
 * is emitted whether or not it is open, so the page always has one element per kind; only its
 * class, its hidden attribute and whether it has a card change.
 */
#include "base/html.h"
#include "core/core.h"
#include "core/dialogs.h"

namespace troka {

void Dialogs::render(Html& h) const {
  const std::string ok = core_._tkT("common.ok", "OK");
  const std::string cancel = core_._tkT("common.cancel", "Annuler");

  h.open("div", {{"id", "custom-alert"}, {"class", alert_ ? "troka-modal open" : "troka-modal"},
                 {"role", "alertdialog"}, {"aria-modal", "true"}, Attr::when("hidden", !alert_)});
  if (alert_) {
    h.open("div", {{"class", "troka-modal-card"}})
        .element("p", {{"id", "custom-alert-text"}, {"class", "troka-modal-text"}}, *alert_)
        .open("div", {{"class", "troka-modal-actions"}})
        .element("button", {{"id", "custom-alert-ok"}, {"class", "btn btn-primary"},
                            {"data-action", "alert-ok"}}, ok)
        .close("div")
        .close("div");
  }
  h.close("div");

  // danger is false when no confirm is open, but the class below tests !confirm_ first, so a
  // closed panel gets the plain style either way.
  const bool danger = confirm_ && confirm_->options.danger;
  h.open("div", {{"id", "custom-confirm"},
                 {"class", !confirm_ ? "troka-modal"
                           : danger  ? "troka-modal open confirm-danger"
                                     : "troka-modal open confirm-warning"},
                 {"role", "alertdialog"}, {"aria-modal", "true"}, Attr::when("hidden", !confirm_)});
  if (confirm_) {
    std::string yes = confirm_->options.yesLabel;
    // An empty yesLabel picks the default by style: danger gives the translated common.confirm,
    // otherwise the other key with the fallback Continuer.
    if (yes.empty()) {
      yes = danger ? core_._tkT("common.confirm", "Confirmer") : core_._tkT("x.129ffff9", "Continuer");
    }
    h.open("div", {{"class", "troka-modal-card"}})
        .element("p", {{"id", "custom-confirm-text"}, {"class", "troka-modal-text"}}, confirm_->text)
        .open("div", {{"class", "troka-modal-actions"}})
        .element("button", {{"id", "custom-confirm-no"}, {"class", "btn btn-ghost"},
                            {"data-action", "confirm-no"}}, cancel)
        .element("button", {{"id", "custom-confirm-yes"},
                            {"class", danger ? "btn btn-danger" : "btn btn-warning"},
                            {"data-action", "confirm-yes"}}, yes)
        .close("div")
        .close("div");
  }
  h.close("div");

  h.open("div", {{"id", "custom-prompt"}, {"class", prompt_ ? "troka-modal open" : "troka-modal"},
                 {"role", "dialog"}, {"aria-modal", "true"}, Attr::when("hidden", !prompt_)});
  if (prompt_) {
    // The generation goes into data-key on the form and the input, so a second customPrompt, even
    // with the same text, carries key 2 where the first carried 1.
    const std::string generation = std::to_string(prompt_->generation);
    // The form, not the yes button, carries the prompt-yes action: the yes button is its submit
    // button, and the handler reads the field named value.
    h.open("form", {{"class", "troka-modal-card"}, {"data-action", "prompt-yes"},
                    {"data-key", generation}})
        .element("p", {{"id", "custom-prompt-text"}, {"class", "troka-modal-text"}}, prompt_->text);
    if (!prompt_->hint.empty()) {
      h.element("p", {{"id", "custom-prompt-hint"}, {"class", "troka-modal-hint"}}, prompt_->hint);
    }
    // The cancel button is type=button so it runs prompt-no without submitting the form; the hint
    // doubles as the field's placeholder.
    h.empty("input", {{"id", "custom-prompt-input"}, {"name", "value"}, {"type", "text"},
                      {"class", "troka-input"}, {"autocomplete", "off"},
                      {"placeholder", prompt_->hint}, {"value", prompt_->initial},
                      {"data-key", generation}})
        .open("div", {{"class", "troka-modal-actions"}})
        .element("button", {{"id", "custom-prompt-no"}, {"type", "button"}, {"class", "btn btn-ghost"},
                            {"data-action", "prompt-no"}}, cancel)
        .element("button", {{"id", "custom-prompt-yes"}, {"type", "submit"},
                            {"class", "btn btn-primary"}}, ok)
        .close("div")
        .close("form");
  }
  h.close("div");
}

}  // namespace troka
