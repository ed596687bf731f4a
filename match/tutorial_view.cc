// The tour's panel: a card at the foot of the console, not a modal, so the console stays usable.
// The control the step explains is outlined by the style sheet from the panel's data-target.

#include "base/html.h"
#include "core/core.h"
#include "match/tutorial.h"
#include "match/tutorial_page.h"

namespace troka {

void TutorialPage::render(Html& h) const {
  // Filled through the core slot named "match-tutorial", the same region name TutorialPage
  // invalidates when the tour starts or moves on.
  core_.slot(h, "match-tutorial", "div", [this](Html& h) {
    // The wrapper is drawn even when no tour runs, leaving an empty div in the region.
    h.open("div", {{"id", "match-tutorial"}});
    if (running()) {
      const auto& steps = match::tutorialSteps();
      // Indexing relies on step_ staying inside the list: advance only moves it while a next step
      // exists, and start and end reset it to 0.
      const match::TutorialStep& step = steps[step_];
      // data-target carries the step's target, which is empty on the first and last steps;
      // aria-live polite lets screen readers announce each new step.
      h.open("aside", {{"class", "match-tutorial-panel"},
                       {"role", "region"},
                       {"aria-labelledby", "match-tutorial-title"},
                       {"aria-live", "polite"},
                       {"data-target", step.target}})
          .element("p", {{"class", "match-tutorial-count"}},
                   core_._tkT("m.tutorialStep", "Tutoriel · {n} / {total}",
                              {{"n", step_ + 1}, {"total", steps.size()}}))
          .element("h3", {{"id", "match-tutorial-title"}}, core_._tkT(step.titleKey, step.title))
          .element("p", {{"class", "match-tutorial-body"}}, core_._tkT(step.bodyKey, step.body));
      // The label comes from the same kind the next-button handler checks, so the text matches
      // what a press will do.
      const match::StepButton kind = match::stepButton(step_);
      std::string label;
      switch (kind) {
        case match::StepButton::kNext:
          label = core_._tkT("tuto.next", "Suivant");
          break;
        case match::StepButton::kSkip:
          label = core_._tkT("tuto.skip", "Passer l'étape");
          break;
        case match::StepButton::kWaiting:
          label = core_._tkT("tuto.waiting", "En attente...");
          break;
        case match::StepButton::kFinish:
          label = core_._tkT("tuto.finish", "Terminer le tutoriel");
          break;
      }
      // Quit is always shown. Next is a ghost button when it only skips and disabled while
      // waiting; the handler also ignores kWaiting, so disabling it is not the only guard.
      h.open("div", {{"class", "match-tutorial-actions"}})
          .element("button",
                   {{"type", "button"},
                    {"id", "match-tutorial-quit"},
                    {"class", "btn btn-ghost"},
                    {"data-action", "match-tutorial-quit"}},
                   core_._tkT("tuto.quit", "Quitter le tutoriel"))
          .element(
              "button",
              {{"type", "button"},
               {"id", "match-tutorial-next"},
               {"class", kind == match::StepButton::kSkip ? "btn btn-ghost" : "btn btn-primary"},
               {"data-action", "match-tutorial-next"},
               Attr::when("disabled", kind == match::StepButton::kWaiting)},
              label)
          .close("div")
          .close("aside");
    }
    h.close("div");
  });
}

}  // namespace troka
