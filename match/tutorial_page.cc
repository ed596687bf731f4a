#include "match/tutorial_page.h"

#include "core/club/store_helpers.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/live_match.h"
#include "match/match_json.h"
#include "match/tutorial.h"

namespace troka {
namespace {

constexpr const char* kRegion = "match-tutorial";

}  // namespace

TutorialPage::TutorialPage(Core& core, LiveMatch& live) : core_(core), live_(live) {
  core_.nav().onPrepare("game-view", [this](const ViewEntry&) {
    if (!restoreInterrupted()) offerLater();
  });
  core_.bus().on("match:console-action", [this](const Json& detail) { onConsoleAction(detail); });
  core_.onAction("match-tutorial-next", [this](const PageEvent&) {
    if (!running() || advancing_) return;
    if (match::stepButton(step_) == match::StepButton::kWaiting) return;
    if (match::stepButton(step_) == match::StepButton::kFinish)
      end(true);
    else
      advance();
  });
  core_.onAction("match-tutorial-quit", [this](const PageEvent&) {
    if (running()) end(false);
  });
}

void TutorialPage::offerLater() {
  if (offered_ || offerPending_ || running()) return;
  // A running clock is a match under way too: the tour would take its seconds back at the end.
  const auto shouldOffer = [this] {
    return !live_.clockRunning() && match::shouldOfferTutorial(
        core_.currentUserRole, core_.store().get(match::tutorialDoneKey(core_.CLUB_CONFIG.clubId)),
        live_.state());
  };
  if (!shouldOffer()) return;
  offerPending_ = true;
  core_.after(Millis(800), [this, shouldOffer] {
    offerPending_ = false;
    // The coach may have left the console or started scoring meanwhile.
    if (offered_ || running() || core_.nav().currentView() != "game-view" || !shouldOffer()) return;
    offered_ = true;
    core_.dialogs().customConfirm(
        core_._tkT("tuto.match.offer",
                   "Tutoriel interactif (~3 min) pour découvrir la prise de stats live ?\n\n"
                   "Toutes les actions du tutoriel seront annulées à la fin — ton match repartira "
                   "à zéro avec ton setup."),
        [this] { start(); }, {.danger = false, .yesLabel = ""});
  });
}

bool TutorialPage::restoreInterrupted() {
  if (running()) return false;
  const std::string key = match::tutorialSnapshotKey(core_.CLUB_CONFIG.clubId);
  const Json stored = lsGetJson(core_.store(), key);
  if (stored.is_null()) return false;
  core_.store().remove(key);
  match::MatchState* match = live_.state();
  // Only the match the tour played on is put back; a match started since is another one.
  if (!match || !stored.is_object()) return false;
  match::MatchState before = match::matchStateFromJson(stored);
  if (before.draftKey != match->draftKey) return false;
  *match = std::move(before);
  live_.forgetHistory();
  live_.save();
  core_.showToast(core_._tkT("tuto.match.restored",
                             "Le tutoriel a été interrompu : ton match est revenu à son état "
                             "d'avant le tutoriel."),
                  "info", 4000);
  return true;
}

void TutorialPage::start() {
  const match::MatchState* match = live_.state();
  if (!match || running()) return;
  // Kept on the device first: if the page closes during the tour, the match can still be put
  // back.
  if (!trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId,
                  match::tutorialSnapshotKey(core_.CLUB_CONFIG.clubId),
                  match::matchStateToJson(*match).dump())) {
    core_.showToast(
        core_._tkT("match.saveFailed", "Le match n'a pas pu être enregistré sur cet appareil."),
        "error", 5000);
    return;
  }
  snapshot_ = *match;
  step_ = 0;
  advancing_ = false;
  core_.invalidate(kRegion);
}

void TutorialPage::advance() {
  advancing_ = false;
  if (!running()) return;
  if (step_ + 1 < match::tutorialSteps().size()) ++step_;
  core_.invalidate(kRegion);
}

void TutorialPage::onConsoleAction(const Json& detail) {
  if (!running() || advancing_ || !detail.is_object()) return;
  const std::string action = detail.value("action", "");
  const std::string operation =
      match::tutorialOperation(action, detail.value("args", Json::object()));
  if (!match::stepAwaits(step_, operation)) return;
  // A short pause lets the coach see what the tap did before the next explanation.
  advancing_ = true;
  const std::size_t from = step_;
  core_.after(Millis(350), [this, from] {
    if (running() && step_ == from)
      advance();
    else
      advancing_ = false;
  });
}

void TutorialPage::end(bool finished) {
  trokaLsSet(core_.store(), core_.CLUB_CONFIG.clubId,
             match::tutorialDoneKey(core_.CLUB_CONFIG.clubId), "1");
  core_.store().remove(match::tutorialSnapshotKey(core_.CLUB_CONFIG.clubId));
  std::optional<match::MatchState> before = std::move(snapshot_);
  snapshot_.reset();
  advancing_ = false;
  step_ = 0;
  if (match::MatchState* match = live_.state(); match && before) {
    *match = std::move(*before);
    live_.forgetHistory();
    live_.save();
  }
  // Nothing marked: the console redraws whole on the match as it was.
  if (finished) {
    core_.showToast(core_._tkT("x.90c55da1", "Match remis à zéro. Bon match coach !"), "success",
                    3000);
  }
}

}  // namespace troka
