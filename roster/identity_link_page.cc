/*
 * Runs the settings page where staff review identity links and administrators engrave them. The
 * constructor registers the page, visible to staff, and two actions: a toggle that records
 * unticked boxes in unchecked_ under "uid|season", and an admin-only commit. checkedLinks
 * recomputes the ticked links from the cached archives on every call. Commit asks for
 * confirmation, then reads each checked season from the server, engraves it, writes back history
 * and roster, refreshes the cache, and shows one toast after every season has answered.
 */
#include "roster/identity_link_page.h"
#include "roster/roster.h"

#include <memory>

#include "base/log.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/nav/guards.h"
#include "core/settings/settings_home.h"
#include "core/sync/team_sync.h"
#include "roster/roster_module.h"
#include "roster/identity/identity.h"

namespace troka {

IdentityLinkPage::IdentityLinkPage(Core& core, Roster& roster) : core_(core), roster_(roster) {
  core_.settingsHome().addPage(
      {"identity", [this] { return trokaIsStaff(core_); },
       [this] { return core_._tkT("x.9e871c79", "Rattachement des joueurs"); },
       [this](Html& h) { renderIdentityLinkPage(h); }});
  core_.onAction("identity-link-toggle", [this](const PageEvent& e) {
    const std::string id = linkId(e.arg("uid"), e.arg("season"));
    // Boxes start ticked, so only unticks are stored; ticking a box again removes its id.
    if (e.arg("value") == "true") unchecked_.erase(id);
    else unchecked_.insert(id);
  });
  onAdminAction(core_, "identity-link-commit", [this](const PageEvent&) { confirmCommitIdentityLinks(); });
}

// For example, uid "p_a" and season "2023-2024" give "p_a|2023-2024".
std::string IdentityLinkPage::linkId(const std::string& uid, const std::string& season) {
  return uid + "|" + season;
}

roster::IdentityLinks IdentityLinkPage::buildIdentityLinks() const {
  return roster::buildIdentityLinks(core_.cachedArchives, roster_.baseRoster,
                                    identity::ambiguousFirsts(roster_.baseRoster));
}

std::map<std::string, std::set<std::string>> IdentityLinkPage::checkedLinks() const {
  std::map<std::string, std::set<std::string>> checked;
  for (const roster::PlayerLinks& player : buildIdentityLinks().players) {
    const std::string uid = identity::uidOf(player.player);
    // A player without a uid cannot be engraved, because engraving writes that uid into the
    // archive.
    if (uid.empty()) continue;
    for (const roster::SeasonLink& link : player.links) {
      // Engraved links need no work and clashed links are never engraved, so what remains is the
      // default-ticked links the user has not unticked.
      if (link.engraved || link.clashed || unchecked_.count(linkId(uid, link.season))) continue;
      checked[link.season].insert(uid);
    }
  }
  return checked;
}

void IdentityLinkPage::confirmCommitIdentityLinks() {
  // No second confirmation opens while a commit is running.
  if (busy_) return;
  if (checkedLinks().empty()) {
    core_.showToast(core_._tkT("x.9e2bb1b5", "Aucun rattachement sélectionné."), "warning");
    return;
  }
  const std::string text =
      core_._tkT("x.368bd6f5", "Graver les rattachements sélectionnés dans les archives ?") + "\n\n" +
      core_._tkT("x.2a7120db", "Chaque joueur sera lié définitivement à ses saisons passées.") + "\n" +
      core_._tkT("x.07ce77b1", "Les entrées déjà gravées ne sont jamais réécrites, mais cette opération ne "
                 "s'annule pas depuis l'application.");
  ConfirmOptions options;
  options.yesLabel = core_._tkT("x.64c0752f", "Graver");
  core_.dialogs().customConfirm(text, [this] { commitIdentityLinks(); }, options);
}

void IdentityLinkPage::commitIdentityLinks() {
  // Admin rights and busy_ are checked again because this runs later, from the confirm callback,
  // and the checked links are recomputed at that moment.
  if (!trokaIsAdmin(core_) || busy_) return;
  const auto checked = checkedLinks();
  if (checked.empty()) {
    core_.showToast(core_._tkT("x.9e2bb1b5", "Aucun rattachement sélectionné."), "warning");
    return;
  }
  busy_ = true;
  struct Progress {
    std::size_t pending = 0;
    int entries = 0, seasons = 0;
    std::string error;
  };
  // Progress is shared by all the asynchronous callbacks and outlives this call; pending counts
  // the seasons still to answer.
  auto progress = std::make_shared<Progress>();
  progress->pending = checked.size();
  // The roster and its ambiguous names are copied once, so every callback engraves against the
  // same roster.
  const Json roster = roster_.baseRoster;
  const auto ambiguous = identity::ambiguousFirsts(roster);
  auto seasonDone = [this, progress] {
    // Only the last season to answer clears busy_ and reports. For example, with 3 seasons,
    // pending falls to 2 and 1 and returns, then reaches 0 on the third. Every path below must
    // therefore call seasonDone once.
    if (--progress->pending > 0) return;
    busy_ = false;
    // Any error wins over the counts; only the first error is kept.
    if (!progress->error.empty()) {
      core_.showToast(core_._tkT("x.b976c574", "Gravure impossible :") + " " + progress->error, "error", 6000);
    } else if (progress->entries == 0) {
      core_.showToast(core_._tkT("x.43897572", "Tout était déjà gravé, rien à faire."), "info");
    } else {
      core_.showToast(core_._tkT("m.entriesStamped", "{n} entrée rattachée définitivement sur {seasons} saison.",
                                 {{"n", progress->entries}, {"seasons", progress->seasons}}),
                      "success", 5000);
    }
  };
  for (const auto& [season, uids] : checked) {
    CloudRef ref = core_.sync().archivesRef(season);
    // The read goes to the server, so engraving works on the stored archive and not on the cache.
    ref.get([this, ref, season, uids, roster, ambiguous, progress, seasonDone](Result<DocSnapshot> snap) {
      if (!snap || !snap->exists) {
        if (progress->error.empty())
          progress->error = snap ? core_._tkT("x.d9da1784", "archive introuvable") : snap.error().message;
        return seasonDone();
      }
      Json archive = snap->data;
      const int stamped = roster::engraveArchive(archive, uids, roster, ambiguous);
      // A season where nothing was stamped is not written and does not count among the seasons.
      if (stamped == 0) return seasonDone();
      // Only history and roster are sent, since those are the parts engraveArchive changes.
      Json fields = {{"history", archive.value("history", Json::array())},
                     {"roster", archive.value("roster", Json::array())}};
      ref.update(fields, [this, season, fields, stamped, progress, seasonDone](Status s) {
        if (!s) {
          log::warn("identity", "archive " + season + " non gravée : " + s.error().message);
          if (progress->error.empty()) progress->error = s.error().message;
        } else {
          progress->entries += stamped;
          ++progress->seasons;
          // The cache is refreshed only for seasons it already holds; other seasons are not added.
          if (core_.cachedArchives.contains(season)) {
            core_.cachedArchives[season]["history"] = fields["history"];
            core_.cachedArchives[season]["roster"] = fields["roster"];
          }
        }
        seasonDone();
      });
    }, Source::kServer);
  }
}

}  // namespace troka
