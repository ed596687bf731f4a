/*
 * Runs the server's federation calendar sync from a staff button, then reloads the calendar the
 * server wrote. The action registered in the constructor leads to syncCalendarFFBB(), which checks
 * sign-in and staff rights before call() posts the request. The reply either ends in finish() with
 * an error or warning toast, or goes on to reload(), which reads the calendar document from the
 * server and ends in finish() with a summary. running_ is set by call() and cleared only by
 * finish(), so the button stays disabled and clicks are ignored for the whole round trip.
 */
#include "calendar/federation_sync.h"

#include "base/html.h"
#include "calendar/federation_reply.h"
#include "calendar/planned_matches.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "core/page_protocol.h"
#include "core/sync/team_sync.h"
#include "trainings/training_rules.h"
#include "wire/plain_fields.h"

namespace troka {

FederationSync::FederationSync(Core& core) : core_(core) {
  core_.onAction(kAction, [this](const PageEvent&) { syncCalendarFFBB(); });
}

// Callbacks that outlive this object hold only a weak pointer to alive_. They find it expired or
// false and return without touching this.
FederationSync::~FederationSync() { *alive_ = false; }

void FederationSync::renderButton(Html& h, bool calendarWording) const {
  if (!trokaIsStaff(core_)) return;
  // The calendar page gets the longer wording and the other page a shorter one, each button with
  // its own element id. Both show a running label while a sync is under way.
  const std::string label =
      calendarWording ? (running_ ? core_._tkT("x.b849836f", "Sync en cours...") : core_._tkT("x.ec0afc92", "Sync FFBB Auto"))
                      : (running_ ? core_._tkT("x.37110225", "Sync...") : "FFBB");
  h.element("button", {{"id", calendarWording ? "cal-sync-ffbb" : "matches-sync-ffbb"}, {"class", "btn btn-secondary"},
                       {"data-action", kAction}, Attr::when("disabled", running_),
                       {"aria-busy", running_ ? "true" : "false"}},
            label);
}

void FederationSync::renderLastUpdate(Html& h) const {
  if (lastUpdate_.empty()) return;
  h.element("p", {{"class", "cal-last-update muted"}},
            core_._tkT("x.e1c58b3f", "Dernière mise à jour : {date}", {{"date", lastUpdate_}}));
}

void FederationSync::syncCalendarFFBB() {
  if (running_) return;
  Cloud* cloud = core_.cloud();
  if (!cloud || !cloud->currentUser()) {
    core_.showToast(core_._tkT("x.2a830ce6", "Non connecté — impossible de synchroniser."), "error");
    return;
  }
  requireStaff(core_, [this, cloud] { call(*cloud); });
}

void FederationSync::call(Cloud& cloud) {
  running_ = true;
  const std::weak_ptr<bool> alive = alive_;
  const Json body = {{"clubId", core_.CLUB_CONFIG.clubId}, {"teamId", core_.CLUB_CONFIG.teamId}};
  cloud.postFunction("syncCalendarFFBB", body, [this, alive](Result<Cloud::FunctionReply> answer) {
    if (alive.expired() || !*alive.lock()) return;
    if (!answer) return finish(failureText(), "error");
    // A non-2xx status is an error. A 2xx reply whose body reports no success becomes a warning
    // carrying the server's message.
    if (answer->status < 200 || answer->status >= 300)
      return finish(core_._tkT("m.httpError", "Erreur HTTP {code}", {{"code", answer->status}}), "error");
    const calendar::FederationReply reply = calendar::readFederationReply(answer->body);
    if (!reply.success)
      return finish(core_._tkT("m.syncDoneBut", "Sync terminée mais : {reason}", {{"reason", reply.message}}), "warning");
    reload(reply);
  });
}

std::string FederationSync::failureText() const {
  return core_._tkT("x.d054bce3", "❌ Erreur lors de la synchronisation. Réessaie dans quelques instants.");
}

void FederationSync::finish(const std::string& text, const char* kind) {
  running_ = false;
  core_.showToast(text, kind, 5000);
}

void FederationSync::reload(const calendar::FederationReply& reply) {
  const std::weak_ptr<bool> alive = alive_;
  core_.sync().teamRef("calendar").get(
      [this, alive, reply](Result<DocSnapshot> snap) {
        if (alive.expired() || !*alive.lock()) return;
        if (!snap) return finish(failureText(), "error");
        Json matches = Json::array();
        // A match this device deleted and the server has not heard of yet stays deleted.
        for (Json& match : calendar::normalisePlanned(snap->data.value("matches", Json::array())))
          if (!core_.calPendingDeletes.count(trainings::idText(match))) matches.push_back(std::move(match));
        // The filtered list replaces upcomingMatches and goes to storeTeamJson before
        // troka:calendar-changed is emitted, so listeners read the new list.
        core_.upcomingMatches = std::move(matches);
        core_.sync().storeTeamJson("calendar", core_.upcomingMatches);
        lastUpdate_ = textField(snap->data, "lastUpdate").substr(0, 100);
        core_.bus().emit("troka:calendar-changed");
        std::string text = core_._tkT("p.calSynced", "Calendrier synchronisé ! {n} match au calendrier.",
                                      {{"n", reply.calendarCount}});
        // Only non-zero history counts are added. E.g. 5 planned, 2 created and 0 excluded gives
        // the synced sentence plus the history sentence.
        if (reply.historyCreated > 0)
          text += " " + core_._tkT("p.syncHistoryCreated", "{n} match passé ajouté à l'historique.",
                                   {{"n", reply.historyCreated}});
        if (reply.excludedByHistory > 0)
          text += " " + core_._tkT("p.syncAlreadyInHistory", "{n} déjà dans l'historique.", {{"n", reply.excludedByHistory}});
        finish(text, "success");
      },
      Source::kServer);
}

}  // namespace troka
