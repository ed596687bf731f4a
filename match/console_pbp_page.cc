// Undo and redo of the console, and the play-by-play panel's actions.

#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/console_page.h"
#include "match/court_view.h"
#include "match/live_match.h"
#include "match/pbp_edit.h"

namespace troka {

// Registers the handlers for undo, redo and the play-by-play panel. The edit flow keeps the chosen
// record id in pbpEdit_ until a reassign or a close clears it, and renderPlayByPlay draws the edit
// panel while it is set.
void ConsolePage::wirePlayByPlay() {
  on("match-undo", [this](const PageEvent&) { undo(); });
  on("match-redo", [this](const PageEvent&) { redo(); });
  on("match-pbp-toggle", [this](const PageEvent&) { pbpOpen_ = !pbpOpen_; });
  on("match-pbp-edit", [this](const PageEvent& e) {
    // The id is cut to at most 40 characters. An empty id leaves any edit already open as it was.
    const std::string id = e.arg("id").substr(0, 40);
    if (!id.empty()) pbpEdit_ = id;
  });
  on("match-pbp-edit-close", [this](const PageEvent&) { pbpEdit_.reset(); });
  on("match-pbp-reassign", [this](const PageEvent& e) {
    const std::string role = e.arg("role"), player = e.arg("player");
    // An edit must be open and the player argument must be one to three decimal digits, so
    // std::stoi below cannot throw. For example "12" passes, while "1a" or "1234" returns at once
    // and the edit panel stays open.
    if (!pbpEdit_ || player.empty() || player.size() > 3 ||
        player.find_first_not_of("0123456789") != std::string::npos)
      return;
    // Only "author", "assist" and "drawn" map to a role. Any other string returns with the edit
    // still open.
    std::optional<match::EditRole> which;
    if (role == "author") which = match::EditRole::kAuthor;
    if (role == "assist") which = match::EditRole::kAssist;
    if (role == "drawn") which = match::EditRole::kDrawn;
    if (!which) return;
    // The id is copied out because the reset below empties pbpEdit_ before the reassignment runs,
    // so the editor is already closed when the console is redrawn.
    const std::string recordId = *pbpEdit_;
    const int playerId = std::stoi(player);
    pbpEdit_.reset();
    // live_.run applies reassignAction to the match. Only a reply marked changed triggers the
    // redraw.
    const match::ConsoleReply reply = live_.run([&](match::MatchState& s, const match::EventContext&) {
      return match::reassignAction(s, recordId, *which, playerId);
    });
    if (reply.changed) invalidateWholeConsole();
  });
  // Deleting goes through confirmDelete, so nothing changes until the coach accepts the dialog.
  on("match-pbp-delete", [this](const PageEvent& e) {
    const std::string id = e.arg("id").substr(0, 40);
    if (!id.empty()) confirmDelete(id);
  });
}

void ConsolePage::undo() {
  // The mark-layer count is read before the step because the step can change it. The loop runs to
  // layers inclusive, so with 2 layers before an undo it invalidates court-marks-0, -1 and -2.
  const std::size_t layers = live_.state() ? match::markLayerCount(*live_.state()) : 0;
  // The turnover picker is cleared even when there is nothing to undo.
  tovPickerSide_.reset();
  // With nothing to undo, no region is invalidated.
  if (!live_.undo()) return;
  for (std::size_t layer = 0; layer <= layers; ++layer)
    core_.invalidate("court-marks-" + std::to_string(layer));
  invalidateWholeConsole();
}

// Mirrors undo: the layer count is taken before the step, and nothing is redrawn when there is
// nothing to redo.
void ConsolePage::redo() {
  const std::size_t layers = live_.state() ? match::markLayerCount(*live_.state()) : 0;
  tovPickerSide_.reset();
  if (!live_.redo()) return;
  for (std::size_t layer = 0; layer <= layers; ++layer)
    core_.invalidate("court-marks-" + std::to_string(layer));
  invalidateWholeConsole();
}

// Deleting one action takes back everything it counted, after the coach confirms.
void ConsolePage::confirmDelete(const std::string& recordId) {
  core_.dialogs().customConfirm(
      core_._tkT("alert.undoActionConfirm",
                 "Annuler cette action ? Toutes les statistiques liées (points, passe décisive, "
                 "+/-, tir sur le terrain) seront retirées !"),
      [this, recordId] {
        // The match can be gone by the time the coach confirms, so the state is checked inside the
        // callback.
        if (!live_.state()) return;
        // Counted before the deletion, for the same reason as in undo.
        const std::size_t layers = match::markLayerCount(*live_.state());
        const match::ConsoleReply reply = live_.run([&](match::MatchState& s, const match::EventContext& ctx) {
          return match::deleteSpecificAction(s, ctx, recordId);
        });
        // A delete that changed nothing leaves every region as it is.
        if (!reply.changed) return;
        for (std::size_t layer = 0; layer <= layers; ++layer)
          core_.invalidate("court-marks-" + std::to_string(layer));
        invalidateConsole();
        invalidateWholeConsole();
      });
}

// Marks for redraw each roster card, each play-by-play line, each current mark layer and
// match-main. It does this only while game-view is the current view and a match exists.
void ConsolePage::invalidateWholeConsole() {
  if (core_.nav().currentView() != "game-view") return;
  const match::MatchState* s = live_.state();
  if (!s) return;
  for (const match::MatchPlayer& p : s->roster) core_.invalidate("court-card-" + std::to_string(p.id));
  // Newer lines carry running scores a step back may have changed.
  for (const match::ActionRecord& r : s->currentMatchPbP) core_.invalidate("pbp-" + r.id);
  // Only the layers present now are covered here, so callers that may have removed a layer
  // invalidate the earlier count themselves.
  for (std::size_t layer = 0; layer < match::markLayerCount(*s); ++layer)
    core_.invalidate("court-marks-" + std::to_string(layer));
  core_.invalidate("match-main");
}

}  // namespace troka
