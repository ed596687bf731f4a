#pragma once
// The console tour as it runs on the page: offered a moment after the match view opens on a
// fresh match, drawn as a panel beside the console (the coach keeps tapping the console through
// it), moved on by the console's own actions. The running match is copied whole when the tour
// starts and put back exactly when it ends, finished or quit, so nothing the coach did during the
// tour stays on the match sheet, even when the page closes during the tour: the copy is kept on
// the device until the tour ends and put back the next time the console opens.

#include <cstddef>
#include <optional>

#include "match/match_state.h"

namespace troka {

class Core;
class Html;
class LiveMatch;

class TutorialPage {
 public:
  TutorialPage(Core& core, LiveMatch& live);

  // Draws the tour's region on the console: the panel while the tour runs, else nothing.
  void render(Html& h) const;
  bool running() const { return snapshot_.has_value(); }
  std::size_t step() const { return step_; }

 private:
  void offerLater();
  // Puts back the match of a tour the page closed on; true when it did.
  bool restoreInterrupted();
  void start();
  void advance();
  void onConsoleAction(const Json& detail);
  // Ends the tour: remembers it is done, puts the match back as it was, saves it.
  void end(bool finished);

  Core& core_;
  LiveMatch& live_;
  std::optional<match::MatchState> snapshot_;  // the match as it was when the tour started
  std::size_t step_ = 0;
  bool advancing_ = false;     // an awaited action was seen; the next step shows shortly
  bool offerPending_ = false;  // the question comes a moment after the console shows
  bool offered_ = false;       // asked once per page load, not on every return to the console
};

}  // namespace troka
