// The console's undo and redo buttons and its play-by-play panel.

#include "base/html.h"
#include "core/core.h"
#include "match/console_page.h"
#include "match/live_match.h"

namespace troka {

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
  h.close("div");
}

}  // namespace troka
