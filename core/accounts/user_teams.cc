/*
 * Loads the teams the signed-in account may switch to. Three cloud reads run in parallel and fill
 * a shared Reads block, and complete() builds the answer through visibleTeams once all three have
 * landed. Callers wait in waiting_; answer() empties that queue, clears loadingFor_ and keeps
 * successful results in cached_ under cachedFor_.
 */
#include "core/accounts/user_teams.h"

#include <memory>

#include "base/log.h"
#include "core/cloud/cloud.h"
#include "core/core.h"

namespace troka {

void UserTeams::trokaLoadUserTeams(bool forceRefresh, std::function<void(Teams)> done) {
  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  const std::string clubId = core_.CLUB_CONFIG.clubId;
  if (!user || clubId.empty() || core_.CLUB_CONFIG.usersKey.empty()) return done({});
  // Example: uid u1 in club c1 gives owner "u1/c1"; it keys both the kept answer and the running
  // load.
  const std::string owner = user->uid + "/" + clubId;
  if (!forceRefresh && cached_ && cachedFor_ == owner) return done(*cached_);
  waiting_.push_back(std::move(done));
  // The callback is already queued, so it receives the running load's answer.
  if (loadingFor_ == owner) return;  // joins the running load
  loadingFor_ = owner;

  // Three reads; the answer is made when the last one lands.
  struct Reads {
    std::optional<Json> club, member;
    std::optional<Result<QuerySnapshot>> teams;
  };
  auto reads = std::make_shared<Reads>();
  auto complete = [this, reads, owner, uid = user->uid] {
    if (!reads->club || !reads->member || !reads->teams) return;
    // A newer load has replaced loadingFor_, so this result is dropped and its waiters are served
    // by the newer load.
    if (loadingFor_ != owner) return;  // a newer load for another account or club
    if (!*reads->teams) {
      log::warn("accounts", "équipes du club illisibles : " + reads->teams->error().message);
      return answer({}, false, owner);
    }
    Teams all;
    for (const DocSnapshot& team : (*reads->teams)->docs) {
      all.push_back({team.id(), team.data.value("name", "")});
    }
    answer(accounts::visibleTeams(std::move(all), *reads->club, *reads->member, uid), true, owner);
  };
  cloud->getDoc("clubs/" + clubId, Source::kDefault, [reads, complete](Result<DocSnapshot> r) {
    // A missing or unreadable club document counts as an empty object, so only the teams query can
    // fail the load.
    reads->club = r && r->exists ? r->data : Json::object();
    complete();
  });
  cloud->getDoc(core_.CLUB_CONFIG.usersKey + "/" + user->uid, Source::kDefault,
                [reads, complete](Result<DocSnapshot> r) {
                  // No member document (or none readable): no team of this club.
                  reads->member = r && r->exists ? r->data : Json();
                  complete();
                });
  QuerySpec teams;
  teams.collection = "clubs/" + clubId + "/teams";
  cloud->getQuery(teams, Source::kDefault, [reads, complete](Result<QuerySnapshot> r) {
    reads->teams = std::move(r);
    complete();
  });
}

void UserTeams::answer(Teams teams, bool keep, const std::string& owner) {
  loadingFor_.clear();
  if (keep) {
    cached_ = teams;
    cachedFor_ = owner;
  }
  // Moves the queue out before calling back, so a callback that starts a new load queues into a
  // fresh waiting_.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) done(teams);
}

}  // namespace troka
