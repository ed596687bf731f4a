/*
 * Runs the "link to archives" action for one roster player and keeps the status line it shows. The
 * constructor registers the page action and parses its id argument. linkPlayerArchives checks
 * staff rights and the player's licence and name, loads the archives into the core's cache, writes
 * back each changed season and refreshes the cache. busy_ blocks a second run until every write
 * has answered, and render disables the button meanwhile.
 */
#include "roster/licence_link_action.h"
#include "roster/roster.h"

#include <memory>

#include "base/html.h"
#include "base/log.h"
#include "core/core.h"
#include "core/nav/guards.h"
#include "core/sync/team_sync.h"
#include "roster/licence_link.h"
#include "roster/roster_records.h"

namespace troka {

LicenceLinkAction::LicenceLinkAction(Core& core, Roster& roster)
    : core_(core), roster_(roster) {
  core_.onAction("roster-link-archives", [this](const PageEvent& e) {
    if (auto id = roster::parseNumber(e.arg("id"))) linkPlayerArchives(*id);
  });
}

void LicenceLinkAction::setStatus(int id, std::string text, std::string kind) {
  player_ = id;
  status_ = std::move(text);
  kind_ = std::move(kind);
}

void LicenceLinkAction::linkPlayerArchives(int id) {
  if (!trokaIsStaff(core_)) {
    core_.showToast(core_._tkT("x.96806305", "Réservé aux coachs."), "error");
    return;
  }
  // A run that is still waiting on writes ignores new clicks. busy_ is cleared only in finish.
  if (busy_) return;
  const Json* player = roster::findPlayer(roster_.baseRoster, id);
  if (!player) return;
  std::string licence = roster::textOf(*player, "licenseNumber");
  // licenseNumber is preferred, and license is read only when the first is empty.
  if (licence.empty()) licence = roster::textOf(*player, "license");
  const roster::NameParts names = roster::nameParts(*player);
  const std::string fullName = roster::fullName(names.firstName, names.lastName);
  // A licence made only of spaces counts as missing. linkLicence trims it again before writing.
  if (licence.find_first_not_of(' ') == std::string::npos) {
    setStatus(id, core_._tkT("x.f6be8005", "Renseigne d'abord le numéro de licence."), "error");
    return;
  }
  if (fullName.empty()) {
    setStatus(id, core_._tkT("x.8eb8d6a8", "Nom du joueur requis."), "error");
    return;
  }
  busy_ = true;
  setStatus(id, core_._tkT("x.cc8ad3ae", "Synchronisation…"), "info");
  // licence and fullName are captured by value, so the callback does not depend on this method's
  // locals.
  core_.sync().loadArchivesIntoCache([this, id, licence, fullName] {
    struct Progress {
      int pending = 0, entries = 0, seasons = 0;
      bool failed = false;
    };
    // Shared by every write callback. pending counts writes not yet answered, and the answer that
    // brings it to zero calls finish. Example: three changed seasons set pending to 3, and finish
    // runs after the third answer, whatever order the answers arrive in.
    auto progress = std::make_shared<Progress>();
    auto finish = [this, id, progress] {
      busy_ = false;
      if (progress->failed) {
        setStatus(id, core_._tkT("x.69d1d6fb", "Erreur de synchronisation."), "error");
      } else if (progress->entries == 0) {
        setStatus(id, core_._tkT("x.10f28f18", "Aucune stat trouvée dans les archives sous ce nom."),
                  "info");
      } else {
        setStatus(id,
                  core_._tkT("m.licenseLinked", "Licence liée à {entries} entrée(s) sur {seasons} saison(s) archivée(s).",
                             {{"entries", progress->entries}, {"seasons", progress->seasons}}),
                  "success");
      }
    };
    for (auto& [key, cached] : core_.cachedArchives.items()) {
      // Works on a copy, so the cache changes only after the server accepts the write.
      Json archive = cached;
      const int changed = roster::linkLicence(archive, fullName, licence);
      if (changed == 0) continue;
      ++progress->pending;
      const std::string season = key;
      core_.sync().archivesRef(season).update(
          {{"history", archive["history"]}, {"roster", archive["roster"]}},
          [this, season, archive, changed, progress, finish](Status s) {
            if (s) {
              progress->entries += changed;
              ++progress->seasons;
              // The season may have left the cache while the write was in flight, and it is then
              // not re-created.
              if (core_.cachedArchives.contains(season)) {
                core_.cachedArchives[season]["history"] = archive["history"];
                core_.cachedArchives[season]["roster"] = archive["roster"];
              }
            } else {
              progress->failed = true;
              log::warn("roster", "archive " + season + " non liée : " + s.error().message);
            }
            if (--progress->pending == 0) finish();
          });
    }
    // No season changed, so no write callback will call finish, and "nothing found" is reported
    // here.
    if (progress->pending == 0) finish();
  });
}

void LicenceLinkAction::render(Html& h, int id) const {
  h.open("div", {{"class", "roster-licence-link"}})
      .element("button", {{"id", "roster-link-archives"}, {"type", "button"}, {"class", "btn btn-ghost"},
                          {"data-action", "roster-link-archives"},
                          {"data-args", Json({{"id", std::to_string(id)}}).dump()},
                          Attr::when("disabled", busy_)},
               core_._tkT("x.9509633b", "Lier aux archives"));
  // The status is shown only under the player the last run was for, so another player's dialog
  // shows none.
  if (player_ == id && !status_.empty()) {
    h.element("p", {{"id", "roster-link-archives-status"}, {"class", "roster-link-status " + kind_},
                    {"role", "status"}},
              status_);
  }
  h.close("div");
}

}  // namespace troka
