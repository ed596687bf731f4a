/*
 * Lists the drafts held by LiveMatch in two groups, live and film, and turns the row buttons into
 * resumption or deletion. The constructor wires the view's prepare hook and the two row actions.
 * Opening goes open → resume → resumeHere: it first asks to park any other displayable match, then
 * lets LiveMatch fetch the draft and open it, then switches to the game view. render reads
 * LiveMatch's list, running state and cloud-loading flag on each call, so the handlers only
 * invalidate "rg-shell" to bring the view up to date.
 */
#include "match/drafts_page.h"

#include <cstdio>
#include <ctime>

#include "base/html.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/guards.h"
#include "core/nav/navigation.h"
#include "core/page_protocol.h"
#include "match/live_match.h"

namespace troka {

DraftsPage::DraftsPage(Core& core, LiveMatch& live) : core_(core), live_(live) {
  // The team's cloud drafts (other devices' too) are asked for each time the view opens.
  core_.nav().onPrepare("drafts-view", [this](const ViewEntry&) {
    // The callback invalidates "rg-shell" when LiveMatch answers, so the rows and the loading line
    // are drawn again.
    live_.refreshCloudDrafts(false, [this] { core_.invalidate("rg-shell"); });
  });
  core_.onAction("match-draft-open", [this](const PageEvent& e) {
    // Keys from the page are cut to 100 characters, the bound storableDraftKey allows; clicks from
    // non-staff do nothing.
    if (trokaIsStaff(core_)) open(e.arg("key").substr(0, 100));
  });
  core_.onAction("match-draft-delete", [this](const PageEvent& e) {
    const std::string key = e.arg("key").substr(0, 100);
    // Deletion needs both staff rights and a storable key before the confirmation is even shown.
    if (!trokaIsStaff(core_) || !match::storableDraftKey(key)) return;
    core_.dialogs().customConfirm(
        core_._tkT("drafts.deleteAsk", "Supprimer définitivement cette saisie ?\nLes actions déjà enregistrées "
                                       "seront perdues, sur cet appareil comme sur le serveur."),
        [this, key] {
          // This runs only after confirmation; `key` is captured by value because the event is
          // gone by then.
          live_.dropDraft(key);
          core_.showToast(core_._tkT("drafts.deleted", "Saisie supprimée"), "success", 2200);
          core_.invalidate("rg-shell");
        });
  });
}

void DraftsPage::open(const std::string& key) {
  const match::MatchState* running = live_.state();
  // The draft already running is simply shown again, not reloaded.
  if (running && running->draftKey == key) {
    core_.nav().switchView("game-view");
    return;
  }
  if (running && live_.displayable()) {
    const std::string name = running->opponentName.empty() ? "Adversaire" : running->opponentName;
    core_.dialogs().customConfirm(
        core_._tkT("drafts.swapAsk", "La saisie en cours ({name}) va être mise en pause et sauvegardée. Tu la "
                                     "retrouveras dans « Saisies en cours ». Continuer ?",
                   {{"name", name}}),
        [this, key] {
          // The other draft opens only if parking the running match succeeded, so a failed save
          // leaves the running match in place.
          if (live_.park()) resume(key);
        });
    return;
  }
  resume(key);
}

void DraftsPage::resume(const std::string& key) {
  // When the callback reports false, the same message as for an unreadable record is shown.
  live_.fetchDraft(key, [this, key](bool here) {
    if (!here) {
      core_.showToast(core_._tkT("alert.draftGone", "Cette sauvegarde n'est plus lisible."), "error", 4000);
      return;
    }
    resumeHere(key);
  });
}

void DraftsPage::resumeHere(const std::string& key) {
  // openDraft yields the number of actions found, which the toast shows, or nothing when the
  // record cannot be read.
  const std::optional<int> actions = live_.openDraft(key);
  if (!actions) {
    core_.showToast(core_._tkT("alert.draftGone", "Cette sauvegarde n'est plus lisible."), "error", 4000);
    return;
  }
  core_.showToast(core_._tkT("video.draftBack", "Saisie reprise — {n} actions retrouvées.", {{"n", *actions}}),
                  "success", 2500);
  core_.nav().switchView("game-view");
}

std::string DraftsPage::age(long long savedAt) const {
  // Times are in milliseconds: for a savedAt 90 minutes ago, seconds is 5400 and the text is "il y
  // a 1 h".
  const long long seconds = (core_.scheduler().now() - savedAt) / 1000;
  // A savedAt of 0 is what summaries read without a time carry.
  if (savedAt <= 0) return core_._tkT("drafts.dateUnknown", "date inconnue");
  if (seconds < 60) return core_._tkT("drafts.justNow", "à l'instant");
  if (seconds < 3600) return core_._tkT("drafts.minutesAgo", "il y a {n} min", {{"n", seconds / 60}});
  if (seconds < 86400) return core_._tkT("drafts.hoursAgo", "il y a {n} h", {{"n", seconds / 3600}});
  if (seconds < 7 * 86400) return core_._tkT("drafts.daysAgo", "il y a {n} j", {{"n", seconds / 86400}});
  // From seven days on, the save's local date is written as day/month/year. tm_mon counts from 0
  // and tm_year from 1900, and 16 bytes hold the 10 characters.
  const std::time_t t = static_cast<std::time_t>(savedAt / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  return text;
}

void DraftsPage::render(Html& h) const {
  const std::vector<match::DraftSummary> drafts = live_.drafts();
  // state() is reached through const_cast because render is const.
  const match::MatchState* running = const_cast<LiveMatch&>(live_).state();
  h.open("section", {{"id", "drafts-view-content"}, {"class", "match-drafts"}});
  if (live_.cloudDraftsLoading())
    h.element("p", {{"class", "drafts-loading"}, {"role", "status"}},
              core_._tkT("drafts.loading", "Recherche des saisies…"));
  // Each group filters the list on its mode; the two calls below cover "live" and "film", the only
  // modes drafts.cc's summaries carry.
  const auto group = [&](const std::string& mode, const std::string& title, const std::string& empty) {
    std::vector<const match::DraftSummary*> rows;
    for (const auto& d : drafts)
      if (d.mode == mode) rows.push_back(&d);
    h.open("div", {{"class", "match-setup-card drafts-group"}, {"id", "drafts-" + mode}})
        .element("h3", {}, title + " (" + std::to_string(rows.size()) + ")");
    if (rows.empty()) h.element("p", {{"class", "drafts-empty"}}, empty);
    for (const match::DraftSummary* d : rows) {
      const bool isOpen = running && running->draftKey == d->key;
      // 2'592'000'000 ms is 30 days; older saves get the "Ancienne" badge.
      const bool old = core_.scheduler().now() - d->savedAt > 2'592'000'000LL;
      std::string line = d->opponent.empty() ? core_._tkT("prep.opponent", "Adversaire") : d->opponent;
      // A line reads like "Opponent · 12–9 · QT3 · 40 actions". The score shows once either side
      // has scored, quarter 1 shows nothing, and a string quarter such as "OT" is appended as
      // stored.
      if (d->scoreUs || d->scoreOpp) line += " · " + std::to_string(d->scoreUs) + "–" + std::to_string(d->scoreOpp);
      if (d->quarter.is_number_integer() && d->quarter.get<int>() > 1) line += " · QT" + d->quarter.dump();
      if (d->quarter.is_string()) line += " · " + d->quarter.get<std::string>();
      if (d->actions > 0) line += " · " + core_._tkT("drafts.nActions", "{n} actions", {{"n", d->actions}});
      h.open("div", {{"class", "draft-row"}, {"data-draft", d->key}})
          .open("div", {{"class", "draft-main"}})
          .element("strong", {}, line);
      if (isOpen) h.element("span", {{"class", "draft-badge is-open"}}, core_._tkT("drafts.open", "Ouverte"));
      if (old) h.element("span", {{"class", "draft-badge"}}, core_._tkT("drafts.old", "Ancienne"));
      // Cloud-only rows (onDevice false) say server, rows in both places say device plus server,
      // and the rest say device only.
      const std::string origin =
          !d->onDevice ? core_._tkT("drafts.fromCloud", "serveur")
          : d->inCloud ? core_._tkT("drafts.fromBoth", "cet appareil + serveur")
                       : core_._tkT("drafts.fromDeviceOnly", "cet appareil seulement");
      h.element("span", {{"class", "draft-age"}}, origin + " · " + age(d->savedAt))
          .close("div");
      // Both buttons carry the key as JSON in data-args, which the handlers read back through
      // e.arg("key").
      h.element("button", {{"class", "btn btn-primary"}, {"data-action", "match-draft-open"},
                           {"data-args", Json({{"key", d->key}}).dump()}},
                isOpen ? core_._tkT("drafts.continue", "Continuer") : core_._tkT("z.resume", "Reprendre"))
          .element("button", {{"class", "btn btn-ghost"}, {"data-action", "match-draft-delete"},
                              {"data-args", Json({{"key", d->key}}).dump()}},
                   core_._tkT("drafts.delete", "Supprimer cette saisie"))
          .close("div");
    }
    h.close("div");
  };
  group("live", core_._tkT("drafts.liveTitle", "Matchs en direct"),
        core_._tkT("drafts.liveEmpty", "Aucun match en direct interrompu. Un match coupé en plein jeu apparaîtra "
                                       "ici automatiquement."));
  group("film", core_._tkT("drafts.filmTitle", "Analyses vidéo"),
        core_._tkT("drafts.filmEmpty", "Aucune analyse vidéo en cours. Une saisie sur film reste ici tant que le "
                                       "match n'est pas clôturé."));
  h.close("section");
}

}  // namespace troka
