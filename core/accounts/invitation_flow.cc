// The invitation link: check it with the service, create the account, join the club.

#include <algorithm>

#include "base/log.h"
#include "core/accounts/accounts.h"
#include "core/accounts/club_picker.h"
#include "core/accounts/invitation.h"
#include "core/accounts/session_keys.h"
#include "core/boot_overlay.h"
#include "core/club/club_resolution.h"
#include "core/core.h"
#include "core/welcome_screen.h"

namespace troka {

using namespace accounts;

namespace {

// Returns an empty string when the query has no such parameter.
std::string queryValue(const Core& core, const char* name) {
  auto it = core.host.query.find(name);
  return it == core.host.query.end() ? std::string() : it->second;
}

}  // namespace

// Finds the invitation from the query, or else from the stored pending one. For example, with
// "?invite=T" and no "club", the club falls back to the active club. Returns false only when no
// token exists anywhere, leaving the normal start-up in charge. Otherwise the invitation screen
// takes over and true is returned, even when the club is missing.
bool Accounts::startInvitation() {
  std::string token = queryValue(core_, "invite");
  std::string club = queryValue(core_, "club");
  if (token.empty()) {
    token = core_.store().get(kPendingInviteKey).value_or("");
    // The stored pending club is used only when the token also came from the store. A token from
    // the query never pairs with a leftover stored club.
    if (club.empty()) club = core_.store().get(kPendingInviteClubKey).value_or("");
  }
  if (token.empty()) return false;
  if (club.empty()) club = core_.store().get(kActiveClubKey).value_or("");
  inviteToken_ = token;
  inviteClub_ = club;
  // Persisting the token and club lets a reopened application resume the same invitation.
  core_.store().set(kPendingInviteKey, token);
  if (!club.empty()) core_.store().set(kPendingInviteClubKey, club);
  invite_ = InviteStage::kChecking;
  core_.welcome().hide();
  authVisible_ = false;
  // Replaces the address with the bare path, so the invite parameters leave the address bar.
  core_.command("replaceUrl", {{"url", core_.host.path}});
  // Any account already signed in on this device is signed out before the link is handled.
  if (Cloud* cloud = core_.cloud(); cloud && cloud->currentUser()) cloud->signOut();
  core_.afterPaint([this] {
    core_.overlay().hideSplash();
    core_.bus().emit("troka-auth-resolved");
  });
  if (club.empty()) {
    showInviteError({"x.69656f1a", "Lien d'invitation incomplet (club manquant)."});
    return true;
  }
  // The invited club becomes the device's active club before the check runs.
  core_.store().set(kActiveClubKey, club);
  checkInvitation();
  return true;
}

void Accounts::checkInvitation() {
  Cloud* cloud = core_.cloud();
  if (!cloud) return showInviteError({"x.30de66e3", "Erreur lors de la vérification du lien."});
  cloud->callFunction("checkInvite", {{"clubId", inviteClub_}, {"inviteToken", inviteToken_}},
                      [this](Result<Json> reply) {
                        // Covers both a failed call and a reply that is not a JSON object.
                        if (!reply || !reply->is_object()) {
                          return showInviteError({"x.30de66e3", "Erreur lors de la vérification du lien."});
                        }
                        if (auto error = inviteOpenError(reply->value("status", ""))) {
                          return showInviteError(*error);
                        }
                        inviteEmail_ = reply->value("email", "");
                        signupEmail_ = inviteEmail_;
                        // An absent role in the reply defaults to coach.
                        inviteRole_ = reply->value("role", "coach");
                        inviteError_.clear();
                        invite_ = InviteStage::kForm;
                      });
}

void Accounts::showInviteError(const Message& message) {
  // A link that cannot be used is forgotten: reopening the application must not come back here.
  core_.store().remove(kPendingInviteKey);
  core_.store().remove(kPendingInviteClubKey);
  inviteError_ = core_._tkT(message.key, message.french);
  invite_ = InviteStage::kInvalid;
}

// Unlike showInviteError, this keeps the form open (kForm) with the message and does not forget
// the pending link, so the person can correct the input and retry.
void Accounts::inviteFailed(const std::string& message) {
  inviteError_ = message;
  invite_ = InviteStage::kForm;
}

void Accounts::submitAdminSignup(const PageEvent& e) {
  // Submissions are accepted only in the kForm stage. A second click during kCreating is ignored.
  if (invite_ != InviteStage::kForm) return;
  signupEmail_ = e.arg("email");
  const std::string password = e.arg("password");
  if (auto error = signupFormError(signupEmail_, password, e.arg("confirm"))) {
    return inviteFailed(core_._tkT(error->key, error->french));
  }
  if (inviteClub_.empty()) {
    return inviteFailed(core_._tkT("x.0449e98c", "Club introuvable. Rouvrez le lien d'invitation."));
  }
  Cloud* cloud = core_.cloud();
  if (!cloud) return inviteFailed(core_._tkT("x.06f7e06e", "Erreur lors de la création du compte. Réessayez."));
  invite_ = InviteStage::kCreating;
  inviteError_.clear();
  // The password is parked here across the asynchronous re-check. It is then moved out with
  // std::exchange, which leaves the member empty.
  signupPassword_ = password;
  // The invitation may have been used or have expired since the form opened.
  cloud->callFunction(
      "checkInvite", {{"clubId", inviteClub_}, {"inviteToken", inviteToken_}},
      [this](Result<Json> reply) {
        if (!reply || !reply->is_object()) {
          return inviteFailed(core_._tkT("x.30de66e3", "Erreur lors de la vérification du lien."));
        }
        if (auto error = inviteSubmitError(reply->value("status", ""))) {
          return inviteFailed(core_._tkT(error->key, error->french));
        }
        // The re-check may update the role; if the reply has none, the role from the first check
        // is kept.
        inviteRole_ = reply->value("role", inviteRole_);
        const std::string password = std::exchange(signupPassword_, std::string());
        signUpAndJoin(password, [this] {
          // The person signs in on their own afterwards, as the success panel says.
          core_.cloud()->signOut();
          invite_ = InviteStage::kDone;
        });
      });
}

void Accounts::signUpAndJoin(const std::string& password, std::function<void()> joined) {
  core_.cloud()->signUp(signupEmail_, password, [this, joined](Result<AuthUser> user) {
    if (!user) {
      // Only an address already in use gets its own message; every other sign-up failure gets the
      // generic one.
      if (user.error().reason == "auth/email-already-in-use") {
        return inviteFailed(core_._tkT("x.21ee94de", "Cette adresse email est déjà utilisée."));
      }
      return inviteFailed(
          core_._tkT("x.06f7e06e", "Erreur lors de la création du compte. Réessayez."));
    }
    acceptCreatedAccount(joined);
  });
}

void Accounts::acceptCreatedAccount(std::function<void()> joined) {
  Cloud* cloud = core_.cloud();
  // Forces a fresh ID token, then calls acceptInvite whatever the refresh returned.
  cloud->getIdToken(true, [this, cloud, joined](Result<std::string>) {
    cloud->callFunction(
        "acceptInvite", {{"clubId", inviteClub_}, {"inviteToken", inviteToken_}},
        [this, cloud, joined](Result<Json> reply) {
          if (!reply) {
            // Nothing was joined: remove the account just made, so a retry can reuse the address.
            const std::string shown = serverMessage(
                reply.error().message,
                core_._tkT("x.e343edf6", "Échec de la création du compte. Réessayez."));
            log::warn("accounts", "acceptInvite refusé : " + reply.error().message);
            // A failed deletion is only logged; the person sees `shown` either way.
            cloud->deleteUser([this, shown](Status deleted) {
              if (!deleted.ok()) log::warn("accounts", "compte non supprimé : " + deleted.error().message);
              inviteFailed(shown);
            });
            return;
          }
          // Runs only after acceptInvite succeeds. The pending link is forgotten, the club is
          // remembered for this host, and then `joined` runs.
          core_.store().remove(kPendingInviteKey);
          core_.store().remove(kPendingInviteClubKey);
          rememberClubOnThisHost(core_, inviteClub_);
          joined();
        });
  });
}

}  // namespace troka
