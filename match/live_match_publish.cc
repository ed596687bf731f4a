// What the team's followers see of the running match: the live summary, the score notifications
// and the cloud copy of its draft — throttled, and never again once the match is closed or set
// aside.

#include "base/log.h"
#include "core/club_config.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/sync/live_match_queue.h"
#include "core/sync/team_sync.h"
#include "match/live_match.h"

namespace troka {

void LiveMatch::publishSoon() {
  // A throttle: changes within the window ride on the update already planned.
  if (!core_.cloud() || core_.sync().teamRef().inert()) return;
  cloudDraftOwed_ = true;
  if (publishTimer_) return;
  publishTimer_ = core_.after(kPublishDelay, [this] {
    publishTimer_ = 0;
    publishNow();
  });
}

void LiveMatch::publishNow() {
  const match::MatchState* s = state_ ? &*state_ : nullptr;
  if (!s || s->extra.contains("endedAt") || core_.sync().teamRef().inert()) return;
  if (!s->filmMode()) {
    core_.sync().liveQueue().queueLiveMatchSync(match::liveSummary(*s));
    notifyScore(*s);
  }
  const std::int64_t since = core_.scheduler().now() - cloudDraftAt_;
  if (since >= kCloudDraftEveryMs) return flushCloudDraft();
  // Within the window: the copy goes when it ends, so it is never more than 20 s behind.
  if (!cloudDraftTimer_)
    cloudDraftTimer_ = core_.after(std::chrono::milliseconds(kCloudDraftEveryMs - since), [this] {
      cloudDraftTimer_ = 0;
      flushCloudDraft();
    });
}

void LiveMatch::flushCloudDraft() {
  const match::MatchState* s = state_ ? &*state_ : nullptr;
  if (!cloudDraftOwed_ || !s || s->extra.contains("endedAt")) return;
  cloudDraftOwed_ = false;
  core_.cancel(cloudDraftTimer_);
  cloudDraftTimer_ = 0;
  mirrorDraftToCloud(*s);
}

void LiveMatch::notifyScore(const match::MatchState& s) {
  const auto note = match::scoreNotification(notified_, s.scoreUs, s.scoreOpp);
  if (!note) return;
  notified_ = {s.scoreUs, s.scoreOpp};
  const std::string team = core_.CLUB_CONFIG.shortName;
  std::string title;
  if (note->kind == "weLead")
    title = core_._tkT("m.weTakeLead", "🟢 {team} passe devant !", {{"team", team}});
  else if (note->kind == "theyLead")
    title = core_._tkT("x.b745f759", "🔴 L'adversaire passe devant");
  else
    title = core_._tkT("m.gap10For", "Écart de 10 pour {who}",
                       {{"who", note->weLead ? team : core_._tkT("m.theOpponent", "l'adversaire")}});
  const std::string body = team + " " + std::to_string(s.scoreUs) + " — " + std::to_string(s.scoreOpp) + " " +
                           core_._tkT("prep.opponent", "Adversaire");
  core_.sync().teamRef("push_trigger").set({{"title", title},
                                            {"body", body},
                                            {"tag", note->tag},
                                            {"timestamp", core_.scheduler().now()},
                                            {"scoreUs", s.scoreUs},
                                            {"scoreOpp", s.scoreOpp}},
                                           [](Status) {});  // a missed notification is not worth an alert
}

void LiveMatch::saveFailed() {
  // The device refused the match: the server's copy of the draft is the only one left, so it is
  // written now, and the coach is told which of the two holds — never a backup that is not there.
  const match::MatchState* s = state_ ? &*state_ : nullptr;
  const bool backedUp = s && core_.cloud() && core_.cloud()->online() && match::storableDraftKey(s->draftKey);
  if (backedUp) mirrorDraftToCloud(*s);
  if (backedUp && localFullSaid_) return;
  localFullSaid_ = backedUp;
  if (backedUp) {
    core_.showToast(core_._tkT("alert.localFull", "Mémoire locale saturée : la sauvegarde de secours prend le relais. "
                                                  "Ne ferme pas l'onglet sans clôturer le match."),
                    "error", 8000);
  } else {
    core_.showToast(core_._tkT("match.saveFailedNoBackup",
                               "Le match n'a pas pu être enregistré sur cet appareil, et le serveur est "
                               "injoignable : ne ferme pas l'onglet. Libère de l'espace ou sauvegarde la saisie."),
                    "error", 8000);
  }
}

void LiveMatch::unpublish(bool discarded) {
  core_.cancel(publishTimer_);
  publishTimer_ = 0;
  core_.cancel(cloudDraftTimer_);
  cloudDraftTimer_ = 0;
  cloudDraftOwed_ = false;
  // A summary still waiting would put the match back on line after its end.
  core_.sync().liveQueue().dropPending();
  if (discarded) core_.sync().liveQueue().queueLiveMatchDelete();
}

}  // namespace troka
