#include "core/session_guard.h"

#include "base/log.h"
#include "core/core.h"

namespace troka {

SessionGuard::SessionGuard(Core& core, SessionWatch& watch) : core_(core), watch_(watch) {
  core.bus().on("troka-club-activated", [this](const Json&) { arm(); });
  for (const Millis delay : {Millis(2000), Millis(5000), Millis(10000)}) {
    core.after(delay, [this] { arm(); });
  }
}

void SessionGuard::arm() {
  // The club actually open: a sign-in may open another club than the one the address named (the
  // demonstration, the account's own club on the web).
  const std::string& club = core_.CLUB_CONFIG.clubId;
  if (armed_ || fatal_ || !watch_.cloudReady() || !watch_.signedIn()) return;
  if (club.empty() || club == kLanding || club == kSelectClub || core_.CLUB_CONFIG.isDemo ||
      core_.flags.TROKA_CLUB_ID == "demo")
    return;
  armed_ = true;
  stopListening_ = watch_.watchClub(
      club,
      [this](bool exists, bool fromCache) {
        // Only the server can say the club is gone: a cache miss while offline proves nothing.
        if (!exists && !fromCache) fatal();
      },
      [this](const std::string& code) {
        if ((code == "permission-denied" || code == "unauthenticated") && watch_.unlocked()) fatal();
      });
  tokenTimer_ = core_.every(kTokenCheck, [this] {
    watch_.refreshToken([this](const std::string& error) {
      if (error == "auth/user-not-found" || error == "auth/user-token-expired" ||
          error == "auth/user-disabled" || error == "auth/id-token-revoked") {
        fatal();
      }
    });
  });
}

void SessionGuard::disarm() {
  if (stopListening_) stopListening_();
  stopListening_ = nullptr;
  core_.cancel(tokenTimer_);
  tokenTimer_ = 0;
  armed_ = false;
}

void SessionGuard::fatal() {
  if (fatal_) return;
  fatal_ = true;
  log::warn("session", "compte ou club disparu : déconnexion");
  disarm();
  core_.showToast(core_._tkT("x.be1f2867",
                             "Votre compte ou votre club n'existe plus. Reconnexion nécessaire."),
                  "error", 5000);
  core_.after(kLogoutDelay, [this] { watch_.logOut(); });
}

}  // namespace troka
