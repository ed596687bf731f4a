#include "core/sync/club_refresh_runner.h"

#include "base/log.h"
#include "core/club/club_refresh.h"
#include "core/cloud/cloud.h"
#include "core/core.h"
#include "core/sync/team_sync.h"
#include "core/themes/themes.h"

namespace troka {

void refreshClubFromCloud(Core& core) {
  Cloud* cloud = core.cloud();
  const std::string clubId = core.CLUB_CONFIG.clubId;
  if (!shouldRefreshClubFromCloud(clubId, cloud != nullptr)) return;
  const std::uint64_t run = ++core.sync().clubRefreshRun;
  // The club changed meanwhile, or a newer refresh started: this answer is stale.
  auto stale = [&core, clubId, run] {
    return core.CLUB_CONFIG.clubId != clubId || core.sync().clubRefreshRun != run;
  };
  if (!cloud->currentUser()) {
    // Before sign-in the rules keep the club private: its public face (name, colour, logo)
    // shows on the sign-in form, and the sign-in refreshes the rest.
    cloud->callFunction("clubPresentation", {{"clubId", clubId}}, [&core, stale](Result<Json> face) {
      if (stale() || !face) return;
      const ClubRefreshOutcome outcome = applyClubPresentation(core.CLUB_CONFIG, *face);
      if (outcome.colorChanged) core.themes().applyAccentSource(true);
      if (outcome.logoChanged) core.bus().emit("troka:club-logo");
      core.bus().emit("troka:club-refreshed");
    });
    return;
  }
  cloud->getDoc("clubs/" + clubId, Source::kDefault, [&core, cloud, clubId, stale](Result<DocSnapshot> doc) {
    if (stale()) return;
    if (!doc) {
      if (doc.error().code != ErrorCode::kPermissionDenied &&
          doc.error().code != ErrorCode::kUnauthenticated) {
        log::warn("club", "document du club illisible : " + doc.error().message);
      }
      return;
    }
    if (!doc->exists) return;
    const Json clubDocument = doc->data;
    cloud->getQuery(QuerySpec{"clubs/" + clubId + "/teams"}, Source::kDefault,
                    [&core, clubId, clubDocument, stale](Result<QuerySnapshot> snap) {
                      if (stale()) return;
                      Result<Json> teams = makeError(ErrorCode::kUnavailable, snap ? "" : snap.error().message);
                      if (snap) {
                        Json list = Json::array();
                        for (const DocSnapshot& t : snap->docs) {
                          Json entry = t.data;
                          entry["id"] = t.id();
                          list.push_back(std::move(entry));
                        }
                        teams = list;
                      }
                      const ClubRefreshOutcome outcome =
                          applyClubRefresh(core.CLUB_CONFIG, clubDocument, teams, core.store());
                      core.TROKA_TEAMS = outcome.TROKA_TEAMS;
                      if (outcome.colorChanged) core.themes().applyAccentSource(true);
                      if (outcome.logoChanged) core.bus().emit("troka:club-logo");
                      if (outcome.teamChanged) core.bus().emit("troka:team-changed");
                      core.bus().emit("troka:club-refreshed");

                      FirstRunInput input;
                      input.onboardingComplete = outcome.onboardingComplete;
                      input.sessionOnboardingDone =
                          core.store().get("troka_onboarding_done_" + clubId) == "1";
                      input.path = core.host.path;
                      input.isDemo = core.CLUB_CONFIG.isDemo;
                      input.invitePending = core.host.query.count("invite") > 0 ||
                                            core.store().get("troka_pending_invite").has_value();
                      const std::optional<AuthUser> user = core.cloud()->currentUser();
                      input.isAdmin = core.currentUserRole == "admin" ||
                                      (user && listedClubAdmin(clubDocument, user->uid));
                      // A host that does not serve the set-up page opens such a club normally.
                      if (needsFirstRunRedirect(input) && core.settings().setupPageAvailable) {
                        core.command("navigate", {{"url", kSetupPage}});
                      }
                    });
  });
}

void startClubRefresh(Core& core) {
  Cloud* cloud = core.cloud();
  if (!cloud) return;
  bool first = true;
  cloud->onAuthStateChanged([&core, first](const std::optional<AuthUser>& user) mutable {
    // The first call reports the restored account: the refresh below already covers it.
    if (first) {
      first = false;
      return;
    }
    if (user) refreshClubFromCloud(core);
  });
  // The account's role is often known only after the club document came back: look again once
  // the sign-in has decided, so a first administrator still reaches the set-up.
  core.bus().on("troka-auth-resolved", [&core](const Json&) {
    if (core.cloud()->currentUser()) refreshClubFromCloud(core);
  });
  refreshClubFromCloud(core);
}

}  // namespace troka
