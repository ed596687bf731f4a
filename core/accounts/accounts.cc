/*
 * Runs one page's sign-in life on the core. The constructor hooks page actions, bus events and
 * core callbacks, and decide() routes the boot to a public player card, an invitation, the welcome
 * screen or the cloud's auth-state listener. onAuthChanged restores a kept session from the
 * 24-hour role cache or from the member document. The forms go through afterClubChosen and a
 * server read of that document. adopt and loginSuccess store the role and call unlockApp, which
 * loads team data before revealing the app. The flags unlocked_, manualSignIn_ and invite_ are
 * rechecked inside callbacks so a late answer does not override a newer decision, and logoutApp
 * forgets the device's session and reloads.
 */
#include "core/accounts/accounts.h"

#include "base/log.h"
#include "core/accounts/cloud_session_watch.h"
#include "core/accounts/club_picker.h"
#include "core/accounts/member_resolution.h"
#include "core/accounts/player_card.h"
#include "core/accounts/session_keys.h"
#include "core/accounts/user_teams.h"
#include "core/app_shell.h"
#include "core/boot_overlay.h"
#include "core/club/club_resolution.h"
#include "core/core.h"
#include "core/dialogs.h"
#include "core/session_guard.h"
#include "core/sync/team_sync.h"
#include "core/welcome_screen.h"

namespace troka {

using namespace accounts;

// Every registration here captures this, so the handlers live only as long as the core they are
// installed on; the destructor removes only the auth listener.
Accounts::Accounts(Core& core) : core_(core) {
  watch_ = std::make_unique<CloudSessionWatch>(core, *this);
  // The club picker gets logoutApp as its way out, so a failure inside it signs the account out
  // and reloads the page.
  clubs_ = std::make_unique<ClubPicker>(core, [this] { logoutApp(); });
  userTeams_ = std::make_unique<UserTeams>(core);
  playerCard_ = std::make_unique<PlayerCard>(core);
  core.bus().on("troka-club-activated", [this](const Json&) { onClubActivated(); });
  core.signInDecision = [this](Core&) { decide(); };
  // The welcome screen's login opens the auth view with bypassed set, and that flag sticks, so a
  // later initAuthScreen shows the forms again instead of the welcome screen.
  core.welcome().onLogin = [this] { showAuthView(true); };
  core.welcome().onDemo = [this] { trokaWelcomeDemo(); };
  // Only installed when the settings allow local club creation; otherwise the welcome screen's
  // create-club callback is left unset here.
  if (core.settings().localClubCreation) core.welcome().onCreateClub = [this] { openLocalClubForm(); };
  core.onAction("submitLocalClub", [this](const PageEvent& e) { submitLocalClub(e); });
  core.authSwitches.signOut = [this] {
    if (Cloud* cloud = core_.cloud()) cloud->signOut();
  };
  // The demo switch reports a plain Status: kUnavailable without a cloud, an empty Status on a
  // successful sign-in, else the sign-in's own error.
  core.authSwitches.signInDemo = [this](std::function<void(Status)> done) {
    Cloud* cloud = core_.cloud();
    if (!cloud) return done(makeError(ErrorCode::kUnavailable, "pas de service cloud"));
    cloud->signIn(core_.settings().demoEmail, core_.settings().demoPassword,
                  [done](Result<AuthUser> r) { done(r ? Status() : Status(r.error())); });
  };

  core.onAction("verifyCoachLogin", [this](const PageEvent& e) {
    verifyCoachLogin(e.arg("email"), e.arg("password"));
  });
  core.onAction("verifyPlayerLogin", [this](const PageEvent& e) {
    verifyPlayerLogin(e.arg("email"), e.arg("password"));
  });
  // The staff address is kept as it is typed, so the reset link can be sent without a password and
  // without submitting the form.
  core.onAction("auth-staff-email", [this](const PageEvent& e) { staffEmail_ = e.arg("value"); });
  core.onAction("sendPasswordReset", [this](const PageEvent&) { sendPasswordReset(); });
  core.onAction("auth-tab", [this](const PageEvent& e) {
    // Any tab other than "player" falls back to "staff"; for example "coach" opens the staff form.
    authTab_ = e.arg("tab") == "player" ? "player" : "staff";
    formError_.clear();
  });
  core.onAction("trokaAuthBack", [this](const PageEvent&) {
    if (Cloud* cloud = core_.cloud()) cloud->signOut();
    authVisible_ = false;
    formError_.clear();
    core_.welcome().show();
  });
  core.onAction("logoutUser", [this](const PageEvent&) { logoutUser(); });
  core.onAction("submitAdminSignup", [this](const PageEvent& e) { submitAdminSignup(e); });
  core.onAction("invite-open-app", [this](const PageEvent&) {
    core_.command("navigate", {{"url", "/app"}});
  });
  // Leaving an invitation drops both pending-invitation keys and rewrites the address to the bare
  // path, so a reload does not resume the invitation.
  core.onAction("invite-back", [this](const PageEvent&) {
    invite_ = InviteStage::kNone;
    localClub_ = false;
    core_.store().remove(kPendingInviteKey);
    core_.store().remove(kPendingInviteClubKey);
    core_.command("replaceUrl", {{"url", core_.host.path}});
    initAuthScreen();
  });
}

Accounts::~Accounts() {
  // authListener_ is only non-zero once decide() registered it with a cloud.
  if (Cloud* cloud = core_.cloud(); cloud && authListener_) cloud->stopListening(authListener_);
}

std::string Accounts::clubId() const { return core_.CLUB_CONFIG.clubId; }

// The order matters: a shareable player card wins over an invitation, and both win over any
// session handling.
void Accounts::decide() {
  // A shared player card is public: the page shows it and asks nobody to sign in.
  if (playerCard_->checkShareablePlayerCard()) return;
  if (startInvitation()) return;
  Cloud* cloud = core_.cloud();
  if (!cloud) {
    // Without a cloud nobody can sign in here: the welcome screen explains the product.
    core_.welcome().show();
    core_.afterPaint([this] { core_.overlay().hideSplash(); });
    return;
  }
  // The guard exists only when a cloud does, which is why every other use checks guard_ first.
  guard_ = std::make_unique<SessionGuard>(core_, *watch_);
  authListener_ = cloud->onAuthStateChanged(
      [this](const std::optional<AuthUser>& user) { onAuthChanged(user); });
}

void Accounts::onAuthChanged(const std::optional<AuthUser>& user) {
  // Disarming comes before every early return, so a sign-out always stops the guard even during a
  // manual sign-in or an invitation.
  if (!user && guard_) guard_->disarm();
  const bool restored = !authSeen_;  // the first change carries the session kept on this device
  authSeen_ = true;
  // A form sign-in or an invitation owns the session while it runs; the listener still records
  // that it has seen a change.
  if (manualSignIn_ || invite_ != InviteStage::kNone) return;
  if (user) {
    if (core_.welcome().visible() && !unlocked_) {
      // The welcome screen means signed out: a kept session is closed, and nobody else gets in
      // until they sign in through the forms.
      if (restored) core_.cloud()->signOut();
      return;
    }
    if (core_.flags.TROKA_FAN_DEEPLINK || unlocked_) return;
    // A user arrived, so the grace timer set for a missing one must not fire initAuthScreen over
    // the restore.
    core_.cancel(graceTimer_);
    graceTimer_ = 0;
    if (core_.flags.TROKA_NEEDS_CLUB_SELECTION && !core_.flags.TROKA_IS_BUNDLED) {
      return showAuthView(false);
    }
    if (clubs_->needed()) {
      // "troka-club-activated" lets the account in; a panel or a reload speaks for itself.
      clubs_->resolve([this](ClubPicker::Outcome outcome) {
        if (outcome == ClubPicker::Outcome::kUnavailable && !unlocked_ && !manualSignIn_) {
          showAuthView(false);
        }
      });
      return;
    }
    // The cache is used only with the remember flag, a cached role and a fresh timestamp; the page
    // unlocks at once and the server confirms afterwards.
    const CachedSession cached = readCachedSession(core_.store(), clubId());
    if (remembered(core_.store()) && cached.role &&
        cachedRoleFresh(cached.storedAt, core_.scheduler().now())) {
      restoreFromCache(*cached.role, cached.playerId);
      refreshInBackground();
      return;
    }
    restoreFromServer(false);
    return;
  }
  // loggingOut_ separates this application's own signOut in logoutApp from one the cloud client
  // made on its own.
  if (unlocked_ && !loggingOut_) {
    // The cloud client signed out by itself: the server refused this session (account deleted or
    // disabled, password changed, club moved to another server). Cached pages would only fail:
    // back to the sign-in.
    log::warn("accounts", "session fermée par le serveur : retour à la connexion");
    core_.showToast(core_._tkT("auth.sessionClosed", "La session a été fermée par le serveur. Reconnecte-toi."),
                    "warning", 5000);
    logoutApp();
    return;
  }
  if (unlocked_ || authVisible_) return;
  if (core_.flags.TROKA_FAN_DEEPLINK) {
    core_.overlay().hideSplash();
    return;
  }
  // When a kept session is likely (remembered, native, or a cached role), the auth screen waits
  // kGrace (8 s) or kGraceNative (30 s) for the user to arrive; otherwise it shows at once.
  const bool waitForUser = remembered(core_.store()) || core_.flags.TROKA_IS_NATIVE ||
                           readCachedSession(core_.store(), clubId()).role.has_value();
  if (!waitForUser) return initAuthScreen();
  core_.cancel(graceTimer_);
  graceTimer_ = core_.after(core_.flags.TROKA_IS_NATIVE ? kGraceNative : kGrace, [this] {
    graceTimer_ = 0;
    if (!unlocked_) initAuthScreen();
  });
}

// The cached timestamp is not renewed here; refreshInBackground stores a fresh one once the server
// answers.
void Accounts::restoreFromCache(const std::string& role, std::optional<int> playerId) {
  core_.currentUserRole = role;
  core_.loggedInPlayerId = playerId;
  unlockApp();
}

void Accounts::afterClubChosen(std::function<void()> then) {
  if (!core_.flags.TROKA_IS_BUNDLED) {
    // On the web the page's club comes from its address; the account's own clubs win over it,
    // so a club signs in from any browser, not only the one that accepted its invitation.
    clubs_->resolveForAccount(clubId(), [this, then](ClubPicker::Outcome outcome) {
      // manualSignIn_ turns false when the sign-in already failed or ended, so a late outcome does
      // nothing.
      if (!manualSignIn_) return;
      // On the web only kChooser and kFailed stop the sign-in; every other outcome continues with
      // then.
      if (outcome == ClubPicker::Outcome::kChooser) {
        endManualSignIn();
        authVisible_ = false;
        return;
      }
      if (outcome == ClubPicker::Outcome::kFailed) return endManualSignIn();
      then();
    });
    return;
  }
  // Bundled builds with a club already active skip the picker and continue at once.
  if (!clubs_->needed()) return then();
  clubs_->resolve([this, then](ClubPicker::Outcome outcome) {
    if (!manualSignIn_) return;
    switch (outcome) {
      case ClubPicker::Outcome::kActivated:
        return then();
      case ClubPicker::Outcome::kUnavailable:
        // kUnavailable is the only outcome shown as a form error, and it signs the account out.
        return authFailed("x.312fc145", "Erreur de configuration. Réessaie.", true);
      case ClubPicker::Outcome::kChooser:
      case ClubPicker::Outcome::kNoClub:
      case ClubPicker::Outcome::kFailed:
        endManualSignIn();
        authVisible_ = false;
        return;
    }
  });
}

void Accounts::onClubActivated() {
  Cloud* cloud = core_.cloud();
  // The activation only matters for a signed-in, still-locked account outside a manual sign-in
  // whose club is now settled.
  if (manualSignIn_ || unlocked_ || clubs_->needed() || !cloud || !cloud->currentUser()) {
    return;
  }
  readMember(Source::kDefault, [this](DocResult r) {
    if (unlocked_ || manualSignIn_) return;
    if (r && r->exists) {
      if (!adopt(r->data)) authFailed("x.4d1d6886", "Compte non reconnu.", true);
      return;
    }
    // A miss from the local cache is no verdict; a later answer or change decides.
    if (r && r->fromCache) return;  // not known yet
    showAuthView(false);
  });
}

void Accounts::readMember(Source source, std::function<void(DocResult)> done) {
  Cloud* cloud = core_.cloud();
  const auto user = cloud ? cloud->currentUser() : std::nullopt;
  // Without a user or a users key, done runs immediately with kFailedPrecondition and no read is
  // made.
  if (!user || core_.CLUB_CONFIG.usersKey.empty()) {
    return done(makeError(ErrorCode::kFailedPrecondition, "aucun compte ou aucun club"));
  }
  cloud->getDoc(core_.CLUB_CONFIG.usersKey + "/" + user->uid, source, std::move(done));
}

// Results are handled in order: an existing document is adopted, a cache miss waits, a confirmed
// server miss clears the role and refuses, and an error refreshes the token and tries once more.
void Accounts::restoreFromServer(bool retried) {
  readMember(Source::kDefault, [this, retried](DocResult r) {
    if (unlocked_ || manualSignIn_) return;
    if (r && r->exists) {
      if (!adopt(r->data)) authFailed("x.4d1d6886", "Compte non reconnu.", true);
      return;
    }
    if (r && r->fromCache) return;  // not known yet: a later change or answer decides
    // A successful server answer without the document: the account is not a member.
    if (r) {
      // The server says this account is no member of the club: it never gets in.
      clearRoleKeys(core_.store(), clubId());
      authFailed("x.4d1d6886", "Compte non reconnu.", true);
      return;
    }
    if (!retried) {
      // The token refresh's own result is ignored; the retry runs whether it worked or not.
      core_.cloud()->getIdToken(true, [this](Result<std::string>) { restoreFromServer(true); });
      return;
    }
    // After the second failure a fresh cached role still unlocks; otherwise the stale role keys
    // are dropped and the forms show.
    const CachedSession cached = readCachedSession(core_.store(), clubId());
    if (cached.role && cachedRoleFresh(cached.storedAt, core_.scheduler().now())) {
      restoreFromCache(*cached.role, cached.playerId);
      return;
    }
    clearRoleKeys(core_.store(), clubId());
    showAuthView(false);
  });
}

void Accounts::refreshInBackground() {
  readMember(Source::kDefault, [this](DocResult r) {
    if (!r) return;  // offline: the cached role holds for its 24 hours
    if (!r->exists) {
      if (r->fromCache) return;
      log::warn("accounts", "membre retiré du club : déconnexion");
      core_.showToast(core_._tkT("x.4d1d6886", "Compte non reconnu."), "error", 5000);
      logoutApp();
      return;
    }
    // The role is read for the team active now; an account without a role in that team is logged
    // out rather than moved.
    const std::string team = trokaGetActiveTeamId(core_.CLUB_CONFIG);
    const auto role = activeRole(r->data, team);
    if (!role) {
      logoutApp();
      return;
    }
    const auto player = activePlayerId(r->data, team);
    core_.currentUserRole = *role;
    core_.loggedInPlayerId = player;
    // Storing with the current time restarts the cached role's freshness window.
    storeSession(core_.store(), clubId(), *role, player, core_.scheduler().now());
  });
}

bool Accounts::adopt(const Json& memberDoc) {
  const std::string active = trokaGetActiveTeamId(core_.CLUB_CONFIG);
  // When the active team is not one the account opens, the chosen team becomes active first: for
  // active team A and a member only in team B, B is stored and applied before its role and player
  // are read.
  const auto team = teamToOpen(memberDoc, active);
  if (!team) return false;
  if (*team != active) {
    core_.store().set(activeTeamKey(clubId()), *team);
    applyStoredActiveTeam(core_.CLUB_CONFIG, core_.store());
  }
  if (memberDoc.contains("name") && memberDoc["name"].is_string()) {
    // The name is stored under the club id followed by "_my_player_name".
    core_.store().set(clubId() + "_my_player_name", memberDoc["name"].get<std::string>());
  }
  loginSuccess(*activeRole(memberDoc, *team), activePlayerId(memberDoc, *team));
  return true;
}

void Accounts::loginSuccess(const std::string& role, std::optional<int> playerId) {
  core_.currentUserRole = role;
  core_.loggedInPlayerId = playerId;
  // The role, player and time are stored before unlocking, so the next start can take the cache
  // path.
  storeSession(core_.store(), clubId(), role, playerId, core_.scheduler().now());
  // Listeners of "troka:push-refresh" are told of the new account before the app unlocks.
  core_.bus().emit("troka:push-refresh");
  unlockApp();
}

void Accounts::unlockApp() {
  // unlocked_ makes this run once per page; the later calls from adopt or the cache path return
  // here.
  if (unlocked_) return;
  unlocked_ = true;
  core_.cancel(graceTimer_);
  graceTimer_ = 0;
  manualSignIn_ = false;
  // TROKA_LOGIN_BUSY stays set through loading and is cleared only after the first paint of the
  // revealed app.
  core_.TROKA_LOGIN_BUSY = true;  // until the home is revealed
  core_.store().remove(kSkipAuthOnceKey);
  // The remember flag set here is what lets the next start wait for a kept session instead of
  // showing the welcome screen.
  core_.store().set(kRememberKey, "1");
  core_.overlay().showSplash();
  formError_.clear();
  if (guard_) guard_->arm();
  auto reveal = [this] {
    authVisible_ = false;
    core_.welcome().hide();
    core_.shell().showApp();
    core_.afterPaint([this] {
      core_.TROKA_LOGIN_BUSY = false;
      core_.overlay().hideSplash();
      core_.bus().emit("troka-auth-resolved");
    });
  };
  Cloud* cloud = core_.cloud();
  if (!cloud) return core_.sync().loadFromCloud(reveal);
  // The token is refreshed before loading team data; its result is ignored and loading runs either
  // way.
  cloud->getIdToken(true, [this, reveal](Result<std::string>) { core_.sync().loadFromCloud(reveal); });
}

void Accounts::initAuthScreen() {
  // Neither bypassed nor remembered means a first visit: any lingering signed-in user is signed
  // out while the app is locked, and the welcome screen shows.
  if (!authBypassed_ && !remembered(core_.store())) {
    if (Cloud* cloud = core_.cloud(); cloud && cloud->currentUser() && !unlocked_) cloud->signOut();
    authVisible_ = false;
    core_.welcome().show();
    core_.afterPaint([this] {
      core_.overlay().hideSplash();
      core_.bus().emit("troka-auth-resolved");
    });
    return;
  }
  showAuthView(authBypassed_);
}

void Accounts::showAuthView(bool bypassed) {
  authVisible_ = true;
  // Bypassed is sticky: once set, a later call with false keeps it.
  authBypassed_ = authBypassed_ || bypassed;
  core_.store().remove(kSkipAuthOnceKey);
  core_.welcome().hide();
  core_.afterPaint([this] {
    core_.overlay().hideSplash();
    core_.bus().emit("troka-auth-resolved");
  });
}

void Accounts::beginManualSignIn() {
  manualSignIn_ = true;
  core_.TROKA_LOGIN_BUSY = true;
  formError_.clear();
  core_.overlay().showSplash();
}

void Accounts::endManualSignIn() {
  manualSignIn_ = false;
  core_.TROKA_LOGIN_BUSY = false;
}

void Accounts::authFailed(const std::string& key, const std::string& french, bool signOut) {
  // The form error is the translation of key with the French text as fallback, and the auth view
  // replaces the welcome screen.
  if (signOut && core_.cloud()) core_.cloud()->signOut();
  endManualSignIn();
  formError_ = core_._tkT(key, french);
  authVisible_ = true;
  core_.welcome().hide();
  core_.overlay().hideSplash();
}

void Accounts::verifyCoachLogin(const std::string& email, const std::string& password) {
  // Empty fields only set the form error; no splash shows and no sign-in starts.
  if (email.empty() || password.empty()) {
    formError_ = core_._tkT("x.b3912dd8", "Veuillez remplir l'email et le mot de passe.");
    return;
  }
  Cloud* cloud = core_.cloud();
  // Without a cloud the form reports bad credentials without signing anything out.
  if (!cloud) return authFailed("alert.badCredentials", "Identifiants incorrects.", false);
  beginManualSignIn();
  // The chain is sign-in, forced token refresh, club resolution, then a server-only read of the
  // member document, so a cached document cannot let a removed member in.
  cloud->signIn(email, password, [this, cloud](Result<AuthUser> user) {
    if (!user) return authFailed("alert.badCredentials", "Identifiants incorrects.", false);
    cloud->getIdToken(true, [this](Result<std::string>) {
      afterClubChosen([this] {
        readMember(Source::kServer, [this](DocResult r) {
          // A refused read says the account is no member here, not that the server is down.
          if (!r && r.error().code == ErrorCode::kPermissionDenied)
            return authFailed("x.4d1d6886", "Compte non reconnu.", true);
          if (!r)
            return authFailed("x.f602278f", "Connexion au serveur impossible. Réessayez.", true);
          if (!r->exists) return authFailed("x.4d1d6886", "Compte non reconnu.", true);
          const Json& doc = r->data;
          // A document naming another club is refused: club id x on page y fails. Without a club
          // id, a clubKey different from the configuration's firestoreKey is refused instead.
          const std::string docClub = doc.value("clubId", "");
          if (!docClub.empty() && docClub != clubId()) {
            return authFailed("x.8153d95b", "Ce compte coach n'appartient pas à cet espace club.",
                              true);
          }
          const std::string clubKey = doc.value("clubKey", "");
          if (docClub.empty() && !clubKey.empty() && clubKey != core_.CLUB_CONFIG.firestoreKey) {
            return authFailed("x.26381fff", "Ce compte coach n'appartient pas à cette application.",
                              true);
          }
          // Passing both checks, adopt decides: no role in any team still refuses.
          if (!adopt(doc)) authFailed("x.4d1d6886", "Compte non reconnu.", true);
        });
      });
    });
  });
}

void Accounts::verifyPlayerLogin(const std::string& email, const std::string& password) {
  // Each empty field gets its own message, checked email first.
  if (email.empty()) {
    formError_ = core_._tkT("x.df5d12af", "Veuillez entrer votre adresse e-mail.");
    return;
  }
  if (password.empty()) {
    formError_ = core_._tkT("x.955eb665", "Veuillez entrer votre mot de passe.");
    return;
  }
  Cloud* cloud = core_.cloud();
  if (!cloud) return authFailed("alert.badCredentials", "Identifiants incorrects.", false);
  beginManualSignIn();
  cloud->signIn(email, password, [this, cloud](Result<AuthUser> user) {
    if (!user) return authFailed("alert.badCredentials", "Identifiants incorrects.", false);
    cloud->getIdToken(true, [this](Result<std::string>) {
      // Players go through the retrying read, since their member document may not be on the server
      // yet.
      afterClubChosen([this] { resolvePlayerSession(1); });
    });
  });
}

// A freshly invited account's member document may reach the server a moment after the account:
// up to four server reads, 750 ms apart; a failed server read falls back to the cache.
void Accounts::resolvePlayerSession(int attempt) {
  auto handle = [this, attempt](DocResult r) {
    if (!manualSignIn_) return;
    if (r && r->exists) {
      if (!adopt(r->data)) authFailed("x.4d1d6886", "Compte non reconnu.", true);
      return;
    }
    // With kServerReads at 4, attempts 1 to 3 schedule the next one after 750 ms and attempt 4's
    // miss refuses the account, about 2.25 s of waiting in all.
    if (attempt < kServerReads) {
      core_.after(kServerRetry, [this, attempt] { resolvePlayerSession(attempt + 1); });
      return;
    }
    authFailed("x.4d1d6886", "Compte non reconnu.", true);
  };
  readMember(Source::kServer, [this, handle](DocResult r) {
    // A failed server read is retried against the local cache with the same handler, so a cache
    // miss counts as one attempt too.
    if (r) return handle(std::move(r));
    readMember(Source::kCache, handle);
  });
}

void Accounts::sendPasswordReset() {
  if (staffEmail_.empty()) {
    core_.dialogs().customAlert(core_._tkT("x.f12057b1", "Entrez votre email coach d'abord."));
    return;
  }
  Cloud* cloud = core_.cloud();
  // Without a cloud the request is dropped silently.
  if (!cloud) return;
  cloud->sendPasswordReset(staffEmail_, [this](Status s) {
    if (s.ok()) {
      core_.showToast(core_._tkT("x.8004f112", "Email de réinitialisation envoyé !"), "success");
    } else if (s.error().reason == "auth/user-not-found") {
      core_.showToast(core_._tkT("x.93cb539f", "Aucun compte n'est associé à cette adresse e-mail."), "error");
    } else if (s.error().reason == "auth/invalid-email") {
      core_.showToast(core_._tkT("x.01611c7b", "Format d'e-mail invalide."), "error");
    } else {
      core_.showToast(core_._tkT("x.fc5f712b", "Erreur technique lors de l'envoi de l'e-mail."), "error");
    }
  });
}

void Accounts::logoutUser() {
  ConfirmOptions options;
  core_.dialogs().customConfirm(core_._tkT("x.4ecfd59b", "Se déconnecter ?"), [this] {
    // Confirming stops all sync listeners before the sign-out, so none of them runs against a
    // closed session.
    core_.sync().unsubscribeAllListeners();
    logoutApp();
  }, options);
}

void Accounts::logoutApp() {
  // Set before signOut so onAuthChanged sees its own sign-out and skips the "closed by the server"
  // toast.
  loggingOut_ = true;  // the sign-out below is ours
  if (guard_) guard_->disarm();
  core_.store().remove(kRememberKey);
  core_.store().remove(kActiveClubKey);
  if (Cloud* cloud = core_.cloud()) cloud->signOut();
  clearRoleKeys(core_.store(), clubId());
  clearConfigReloads(core_.store());
  core_.currentUserRole.clear();
  core_.loggedInPlayerId.reset();
  // The reload comes 100 ms later and resets the whole page state; nothing here resets unlocked_.
  core_.after(kLogoutReload, [this] { core_.command("reload"); });
}

void Accounts::trokaWelcomeDemo() {
  // demoBusy_ turns away repeated clicks while a demo sign-in is running.
  if (demoBusy_) return;
  Cloud* cloud = core_.cloud();
  const auto demo = knownClubConfig(core_.store(), "demo-review");
  if (!demo || !cloud) {
    log::error("accounts", "Config club demo introuvable");
    core_.showToast(core_._tkT("x.45194a27", "Erreur lors de l'accès à la démo. Réessayez."), "error");
    return;
  }
  demoBusy_ = true;
  // The current configuration and active club are kept so fail can restore them; the demo club
  // becomes active before signing in because readMember reads its users key.
  const ClubConfig previous = core_.CLUB_CONFIG;
  const auto previousActive = core_.store().get(kActiveClubKey);
  core_.CLUB_CONFIG = *demo;
  core_.store().set(kActiveClubKey, demo->clubId);
  core_.welcome().hide();
  beginManualSignIn();
  // fail undoes the club switch, ends the sign-in, brings the welcome screen back and maps the
  // cloud's reason to a toast.
  auto fail = [this, previous, previousActive](const Error& error) {
    core_.CLUB_CONFIG = previous;
    if (previousActive) core_.store().set(kActiveClubKey, *previousActive);
    else core_.store().remove(kActiveClubKey);
    endManualSignIn();
    demoBusy_ = false;
    core_.welcome().show();
    core_.overlay().hideSplash();
    const std::string& reason = error.reason;
    if (reason == "auth/user-not-found" || reason == "auth/wrong-password" ||
        reason == "auth/invalid-credential") {
      core_.showToast(core_._tkT("x.df21fa28", "Le compte démo n'est pas encore configuré. Réessayez plus tard."), "error");
    } else if (reason == "auth/network-request-failed") {
      core_.showToast(core_._tkT("x.cf85548e", "Pas de connexion internet. Vérifiez votre réseau."), "error");
    } else {
      core_.showToast(core_._tkT("x.45194a27", "Erreur lors de l'accès à la démo. Réessayez."), "error");
    }
  };
  cloud->signIn(core_.settings().demoEmail, core_.settings().demoPassword,
                [this, cloud, fail](Result<AuthUser> user) {
                  if (!user) return fail(user.error());
                  cloud->getIdToken(true, [this, fail](Result<std::string>) {
                    readMember(Source::kServer, [this, fail](DocResult r) {
                      // Success has no branch of its own: adopt stores the demo role and unlocks
                      // the app.
                      demoBusy_ = false;
                      if (!r || !r->exists || !adopt(r->data)) {
                        core_.cloud()->signOut();
                        return fail(r ? makeError(ErrorCode::kNotFound, "membre démo absent") : r.error());
                      }
                    });
                  });
                });
}

std::optional<std::string> Accounts::trokaSelfScopeId() const {
  // The stored "playerStatsSeeTeam" value is read under the active team's key, so each team keeps
  // its own choice.
  return selfScopeId(core_.currentUserRole, core_.loggedInPlayerId,
                     core_.store().get(trokaTeamKey(core_.CLUB_CONFIG, "playerStatsSeeTeam")));
}

std::string Accounts::modeClasses() const {
  const std::string& role = core_.currentUserRole;
  // Roles map to CSS classes: "admin" gets both admin and staff marks, "demo" also gets the player
  // mark, and any other role gets none.
  if (role == "admin") return "admin-mode staff-mode";
  if (role == "coach") return "staff-mode";
  if (role == "player") return "player-mode";
  if (role == "demo") return "demo-mode player-mode";
  return "";
}

}  // namespace troka
