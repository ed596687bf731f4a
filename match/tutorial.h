#pragma once
// The guided tour of the match console: fifteen steps, each explaining one control, most of them
// waiting for the coach to use it. The tour plays on the real running match, so it is only
// offered on a match nothing has been recorded on yet, and the page puts the match back exactly
// as it was when the tour ends. Pure: the page reads the role, the stored flag and the clock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "match/match_state.h"

namespace troka::match {

// The local key remembering that this club's coach has done (or quit) the tour.
std::string tutorialDoneKey(std::string_view clubId);

// The local key holding the match as it was when a tour started, until the tour ends. A tour cut
// short by a closed page is found there the next time the console opens.
std::string tutorialSnapshotKey(std::string_view clubId);

// Whether to offer the tour on this match view: staff (coach or admin), not done yet, and a
// match with an empty play-by-play and no score.
bool shouldOfferTutorial(std::string_view role, const std::optional<std::string>& doneFlag,
                         const MatchState* match);

struct TutorialStep {
  const char* titleKey;
  const char* title;
  const char* bodyKey;
  const char* body;
  // The console region the step points at (the id of an element of the console), or "".
  const char* target;
  // The console operations the step waits for; empty when the coach only reads.
  std::vector<std::string> waitsFor;
  bool skippable;
};

const std::vector<TutorialStep>& tutorialSteps();

// The console operation a page action of the console ran, or "" for one the tour does not follow.
// A personal foul entered from a player's buttons opens the foul view.
std::string tutorialOperation(std::string_view action, const Json& args);

// Whether the console offers `operation` yet. The clock, timeouts, period changes,
// substitutions and undo are not on this console yet: their steps are read and passed.
bool consoleOffers(std::string_view operation);

// What the step's main button does and says.
enum class StepButton {
  kNext,     // "Suivant": the step only explains, or what it waits for is not on the console
  kSkip,     // "Passer l'étape": waiting, but the coach may go on
  kWaiting,  // "En attente...": waiting, disabled
  kFinish,   // "Terminer le tutoriel": the last step
};
StepButton stepButton(size_t index);

// Whether the step at `index` advances after `operation`.
bool stepAwaits(size_t index, std::string_view operation);

}  // namespace troka::match
