// "Créer mon club" where the device's own cloud service creates clubs: the club and its
// administrator's invitation from the service, then the account as for any invitation, then the
// usual sign-in, which leads a new club's administrator through its set-up.

#include "base/strings.h"
#include "core/accounts/accounts.h"
#include "core/accounts/invitation.h"
#include "core/club/club_resolution.h"
#include "core/core.h"
#include "core/welcome_screen.h"

namespace troka {

using namespace accounts;

void Accounts::openLocalClubForm() {
  core_.welcome().hide();
  authVisible_ = false;
  localClub_ = true;
  inviteRole_ = "admin";
  inviteError_.clear();
  invite_ = InviteStage::kForm;
}

void Accounts::submitLocalClub(const PageEvent& e) {
  if (invite_ != InviteStage::kForm || !localClub_) return;
  localClubName_ = trim(e.arg("clubName"));
  signupEmail_ = trim(e.arg("email"));
  const std::string password = e.arg("password");
  if (localClubName_.empty()) {
    return inviteFailed(core_._tkT("x.84604d73", "Le nom du club est requis."));
  }
  if (auto error = signupFormError(signupEmail_, password, e.arg("confirm"))) {
    return inviteFailed(core_._tkT(error->key, error->french));
  }
  Cloud* cloud = core_.cloud();
  if (!cloud) return inviteFailed(core_._tkT("x.06f7e06e", "Erreur lors de la création du compte. Réessayez."));
  invite_ = InviteStage::kCreating;
  inviteError_.clear();
  cloud->callFunction(
      "createLocalClub", {{"name", localClubName_}, {"email", signupEmail_}},
      [this, password](Result<Json> reply) {
        if (!reply || !reply->is_object()) {
          return inviteFailed(serverMessage(
              reply ? std::string() : reply.error().message,
              core_._tkT("x.2dfd9ccc", "La création du club a échoué. Réessayez.")));
        }
        inviteClub_ = reply->value("clubId", "");
        inviteToken_ = reply->value("inviteToken", "");
        signUpAndJoin(password, [this, password] {
          invite_ = InviteStage::kNone;
          localClub_ = false;
          core_.store().set(kActiveClubKey, inviteClub_);
          verifyCoachLogin(signupEmail_, password);
        });
      });
}

}  // namespace troka
