#pragma once
// The match console ("game-view"): its three tabs (action, stats, analyse), every recording
// control of the action tab wired to the console's operations, the keyboard, and the dialogs the
// operations open (shot result, assist, foul, free throws, team turnover, coach technical, basket
// against one's own camp). Each recording redraws only the console's regions.

#include <functional>
#include <optional>
#include <vector>
#include <string>

#include "match/console.h"
#include "match/opp_systems_store.h"

namespace troka {

class Core;
class Html;
class LiveMatch;
struct PageEvent;

class ConsolePage {
 public:
  ConsolePage(Core& core, LiveMatch& live);

  void render(Html& h) const;
  const std::string& tab() const { return tab_; }

 private:
  // Runs a recording operation and redraws the console.
  void record(const std::function<match::ConsoleReply(match::MatchState&, const match::EventContext&)>& op);
  // Runs an operation that only opens or fills a view (no undo step).
  void openView(const std::function<match::ConsoleReply(match::MatchState&, const match::EventContext&)>& op);
  void on(const std::string& action, std::function<void(const PageEvent&)> handler);
  void key(const std::string& k);
  void toggleClock();
  void escape();
  void invalidateConsole();

  void renderTabs(Html& h) const;
  void renderActionTab(Html& h, const match::MatchState& s) const;
  void renderScoreboard(Html& h, const match::MatchState& s) const;
  void renderOppGrid(Html& h, const match::MatchState& s) const;
  void renderUsGrid(Html& h, const match::MatchState& s) const;
  void renderCards(Html& h, const match::MatchState& s) const;
  void renderCard(Html& h, const match::MatchState& s, int id) const;
  void renderCourtBox(Html& h, const match::MatchState& s) const;
  void renderPanel(Html& h, const match::MatchState& s) const;
  void renderTeamButtons(Html& h, const match::MatchState& s, bool us) const;
  void renderDialog(Html& h, const match::MatchState& s) const;
  void renderFoulView(Html& h, const match::MatchState& s) const;
  void renderClockDialogs(Html& h, const match::MatchState& s) const;
  bool clockDialogOpen() const { return periodPicker_ || regulator_ || substitutions_; }
  void renderTable(Html& h, const match::MatchState& s) const;
  void renderAnalysis(Html& h, const match::MatchState& s) const;
  std::string keymap() const;
  std::string sideName(const match::MatchState& s, bool us) const;
  std::string playerLabel(const match::MatchState& s, int id) const;
  bool oppButtonsLayout(const match::MatchState& s) const;
  // Whether the court opens over the console rather than sitting in it: below 768 px, and in the
  // opponent-buttons layout whose column it gives up.
  bool popupCourt(const match::MatchState& s) const;
  // Whether the pop-up court is open: asked for, or something waits for a position on it.
  bool courtOpen(const match::MatchState& s) const;
  // The film console's opponent cards (console_film_page.cc, console_film_view.cc).
  void wireFilmCards();
  void renderFilmOppCards(Html& h, const match::MatchState& s) const;

  // Undo, redo and the play-by-play (console_pbp_page.cc, console_pbp_view.cc).
  void wirePlayByPlay();
  void undo();
  void redo();
  // Marks every console region drawn from the match: a step back changes any of them.
  void invalidateWholeConsole();
  void confirmDelete(const std::string& recordId);
  void renderHistoryBar(Html& h, const match::MatchState& s) const;
  void renderPlayByPlay(Html& h, const match::MatchState& s) const;
  void renderPbpLine(Html& h, const match::ActionRecord& record) const;
  void renderPbpEdit(Html& h, const match::MatchState& s) const;

  // The possession arrow, the defence schemes and the declared systems (console_context_*.cc).
  void wireGameContext();
  std::vector<std::string> ourSystems(const match::MatchState& s) const;
  void renderArrow(Html& h, const match::MatchState& s, const std::string& side) const;
  void renderDefence(Html& h, const match::MatchState& s, bool us) const;
  void renderSystemsBar(Html& h, const match::MatchState& s) const;
  void renderSystemRename(Html& h) const;

  // The end of the match: the end view and the close (console_end_page.cc).
  void wireEnd();
  void closeMatch();
  void parkMatch();
  void renderEndView(Html& h) const;

  Core& core_;
  LiveMatch& live_;
  std::string tab_ = "action";
  bool tabChanged_ = false;
  std::optional<std::string> tovPickerSide_;  // the team-turnover kinds are asked for this side
  bool periodPicker_ = false, regulator_ = false, substitutions_ = false;
  std::vector<int> subOuts_, subIns_;  // the substitution view's choices, in tap order
  bool pbpOpen_ = false;  // the play-by-play panel is shown
  std::optional<std::string> pbpEdit_;  // the record whose attribution is being corrected
  match::ConsoleReply dialog_;  // the text and candidates of the dialog the last operation opened
  OppSystemsStore oppSystems_;
  std::optional<std::string> renamingSystem_;  // the opponent system being renamed
  bool endView_ = false;
  bool courtPopup_ = false;  // the pop-up court was opened for a shot
  // The opponent chosen for a swap on the film cards, and whether he goes in (true) or out.
  std::optional<std::pair<int, bool>> oppSwap_;
  std::string endChoice_;  // the end view's choice: "save" | "close" | "" (none yet)
};

}  // namespace troka
